// The reading table and the helpers that drivers share to decode their storage.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dbaccess/Ascii.h"
#include "dbaccess/Binary.h"
#include "dbaccess/Calendar.h"
#include "dbaccess/Errors.h"
#include "dbaccess/NumberText.h"
#include "dbaccess/Reading.h"

using namespace dbaccess;

namespace {

// Refusal text for a stored value the column's kind cannot take. Every expectation names the field
// 'C' because Column gives each definition that name.
constexpr const char* kBad = "Valor inválido para o campo 'C'";
// Refusal text for a value that is a number but does not fit the column, as with decimal text past
// 64 bits or with more digits than a double keeps.
constexpr const char* kRange = "Valor do campo 'C' está fora de faixa";

// A bare field definition of the given type, named C so that the texts above match what ReadStored
// throws for it.
TFieldDef Column(TFieldType type) {
    TFieldDef def;
    def.name = "C";
    def.type = type;
    return def;
}

// The value read, or the text of the refusal.
std::string Outcome(TFieldType type, const TStoredValue& stored, TVariant* value = nullptr) {
    // The caller's value is written only when ReadStored returns, so a refused read leaves it
    // untouched. The string "read" marks success because it equals no refusal text.
    TVariant out;
    try {
        ReadStored(Column(type), stored, out);
    } catch (const EDatabaseError& error) {
        return error.what();
    }
    if (value) *value = out;
    return "read";
}

}  // namespace

// Cases with a refusal expect exactly that text and ignore the value. The rest expect "read" and
// an equal variant, so the alternative must match as well: std::int32_t{7} is not std::int64_t{7}.
TEST(Reading, TurnsEachStoredValueIntoTheColumnsKindOrRefusesItNamingTheField) {
    struct TCase {
        const char* name;
        TFieldType type;
        TStoredValue stored;
        TVariant expected;  // TNull with a refusal
        const char* refusal = nullptr;
    };
    // Numbers behind some cases: -32768 is the smallest smallint and 32768 is one past its top;
    // 2^53+1 is the first integer a double cannot hold; a BCD keeps four decimal places, so text
    // "0.00015" is 1.5 units and rounds to 2, while decimal text "1.00001" is refused instead of
    // rounded; -922337203685477.5808 is the int64 minimum divided by 10^4; 2^62 units times 10^4
    // passes int64.
    const TCase cases[] = {
        {"NullIsNullInAnyColumn", ftInteger, TStoredValue::Null(), TNull{}},
        {"IntegerInRange", ftSmallint, TStoredValue::Integer(-32768), std::int32_t{-32768}},
        {"IntegerPastTheRangeIsBad", ftSmallint, TStoredValue::Integer(32768), TNull{}, kBad},
        {"WholeDoubleIsAnInteger", ftInteger, TStoredValue::Double(7.0), std::int32_t{7}},
        {"FractionIsNoInteger", ftInteger, TStoredValue::Double(7.5), TNull{}, kBad},
        {"SignedTextIsAnInteger", ftInteger, TStoredValue::Text("+12"), std::int32_t{12}},
        {"TextWithAPointIsNoInteger", ftInteger, TStoredValue::Text("1.0"), TNull{}, kBad},
        {"LargeintTextPast64BitsIsBad", ftLargeint, TStoredValue::Text("99999999999999999999"), TNull{}, kBad},
        {"LargeintDecimalPast64BitsIsOutOfRange", ftLargeint, TStoredValue::DecimalText("99999999999999999999"),
         TNull{}, kRange},
        {"IntegerBeyond53BitsIsNoExactDouble", ftFloat, TStoredValue::Integer((std::int64_t{1} << 53) + 1), TNull{},
         kBad},
        {"DecimalWithMoreDigitsThanADoubleIsOutOfRange", ftFloat, TStoredValue::DecimalText("0.12345678901234567"),
         TNull{}, kRange},
        {"DecimalThatADoubleHolds", ftFloat, TStoredValue::DecimalText("-1.25"), -1.25},
        {"IntegerIntoBcdTooLargeIsOutOfRange", ftBCD, TStoredValue::Integer(std::int64_t{1} << 62), TNull{}, kRange},
        {"BcdTextRoundsPastFourPlaces", ftBCD, TStoredValue::Text("0.00015"), TBcd{2}},
        {"BcdNumberTextTooLargeIsOutOfRange", ftBCD, TStoredValue::Text("1e30"), TNull{}, kRange},
        {"BcdWordIsBad", ftBCD, TStoredValue::Text("abc"), TNull{}, kBad},
        {"BcdDecimalIsNeverRounded", ftBCD, TStoredValue::DecimalText("1.00001"), TNull{}, kRange},
        {"BcdDecimalOfTheSmallestValue", ftBCD, TStoredValue::DecimalText("-922337203685477.5808"),
         TBcd{std::numeric_limits<std::int64_t>::min()}},
        {"BooleanWordInAnyCase", ftBoolean, TStoredValue::Text("tRuE"), true},
        {"BooleanOfOne", ftBoolean, TStoredValue::Integer(1), true},
        {"BooleanOfTwoIsBad", ftBoolean, TStoredValue::Integer(2), TNull{}, kBad},
        {"DateText", ftDate, TStoredValue::Text("2024-02-29"), TDateTime{2024, 2, 29}},
        {"NoDateText", ftDate, TStoredValue::Text("2023-02-29"), TNull{}, kBad},
        {"NumberIsNoDate", ftDate, TStoredValue::Integer(20240229), TNull{}, kBad},
        {"TextColumnTakesText", ftMemo, TStoredValue::Text("abc"), std::string("abc")},
        {"TextColumnRefusesANumber", ftString, TStoredValue::Integer(1), TNull{}, kBad},
        {"BlobTakesBytes", ftBlob, TStoredValue::Bytes(std::string_view("a\0b", 3)), TBytes{std::string("a\0b", 3)}},
        {"VariantKeepsTheStoredKind", ftVariant, TStoredValue::Integer(5), std::int64_t{5}},
    };
    // Outcome catches each refusal, so one case does not stop the later ones, and the case name
    // tags every failure.
    for (const TCase& c : cases) {
        TVariant value;
        std::string outcome = Outcome(c.type, c.stored, &value);
        if (c.refusal) {
            EXPECT_EQ(outcome, c.refusal) << c.name;
        } else {
            EXPECT_EQ(outcome, "read") << c.name;
            EXPECT_EQ(value, c.expected) << c.name;
        }
    }
}

// With exactDecimals set, decimal text that a double or the four-place fixed point would alter
// comes back as the text itself. Text that the kind represents exactly still converts: -12.5 is
// 125000 ten-thousandths, negated.
TEST(Reading, AColumnThatKeepsAnyDecimalKeepsItsTextWhereTheKindWouldChangeIt) {
    struct TCase {
        const char* name;
        TFieldType type;
        const char* decimal;
        TVariant expected;  // TNull with a refusal
        const char* refusal = nullptr;
    };
    const TCase cases[] = {
        {"FloatColumnKeepsEveryDigitAndTrailingZero", ftFloat, "1.50", std::string("1.50")},
        {"FloatColumnKeepsWhatNoDoubleHolds", ftCurrency, "0.12345678901234567", std::string("0.12345678901234567")},
        {"NotANumberIsADouble", ftFloat, "NaN", std::numeric_limits<double>::quiet_NaN()},
        {"MinusInfinityIsADouble", ftFloat, "-Infinity", -std::numeric_limits<double>::infinity()},
        {"BcdWithinTheFixedPoint", ftBCD, "-12.5", TBcd{-125000}},
        {"BcdBeyondTheFixedPointKeepsTheText", ftBCD, "12345678901234567890.25", std::string("12345678901234567890.25")},
        {"BcdNotANumberIsBad", ftBCD, "NaN", TNull{}, kBad},
        {"IntegerColumnStillTakesOnlyWholeNumbers", ftInteger, "1.5", TNull{}, kBad},
    };
    // The flag is set on a fresh definition for each case. ReadStored is called directly here
    // because Outcome builds its definition without the flag.
    for (const TCase& c : cases) {
        TFieldDef def = Column(c.type);
        def.exactDecimals = true;
        TVariant value;
        std::string outcome = "read";
        try {
            ReadStored(def, TStoredValue::DecimalText(c.decimal), value);
        } catch (const EDatabaseError& error) {
            outcome = error.what();
        }
        if (c.refusal) {
            EXPECT_EQ(outcome, c.refusal) << c.name;
        } else if (auto* number = std::get_if<double>(&c.expected); number && std::isnan(*number)) {
            EXPECT_TRUE(std::holds_alternative<double>(value) && std::isnan(std::get<double>(value))) << c.name;
        } else {
            EXPECT_EQ(outcome, "read") << c.name;
            EXPECT_EQ(value, c.expected) << c.name;
        }
    }
    // Without the flag, the same text is a number the double must hold.
    EXPECT_EQ(Outcome(ftFloat, TStoredValue::DecimalText("1.50")), "read");
    // Without the flag, these seventeen significant digits are more than a double keeps, so the
    // read is out of range instead of returning the text.
    EXPECT_EQ(Outcome(ftFloat, TStoredValue::DecimalText("0.12345678901234567")), kRange);
}

// TextIn makes the stored value refer to the driver's string. Reading exchanges it with the string
// the variant already held, which the second check shows by finding the older text in the driver's
// buffer. Both texts are longer than a short string holds in place.
TEST(Reading, TextInADriversBufferChangesHandsWithTheValuesBuffer) {
    std::string buffer = "a text long enough to live on the heap, not in the string";
    TVariant out = std::string("an older text, also long enough to live on the heap");
    ReadStored(Column(ftMemo), TStoredValue::TextIn(buffer), out);
    EXPECT_EQ(std::get<std::string>(out), "a text long enough to live on the heap, not in the string");
    EXPECT_EQ(buffer, "an older text, also long enough to live on the heap");
}

// LoadLe takes the first byte as the lowest and LoadBe takes it as the highest, so bytes 01 02
// read as 0x0201 and 0x0102. The last byte 0x88 has its top bit set, so the little-endian signed
// 64-bit load is negative.
TEST(BinaryHelpers, ReadNumbersInEitherByteOrder) {
    const std::string bytes("\x01\x02\x03\x04\x05\x06\x07\x88", 8);
    EXPECT_EQ(LoadLe<std::uint16_t>(bytes), 0x0201u);
    EXPECT_EQ(LoadBe<std::uint16_t>(bytes), 0x0102u);
    EXPECT_EQ(LoadLe<std::uint32_t>(bytes), 0x04030201u);
    EXPECT_EQ(LoadBe<std::uint32_t>(bytes), 0x01020304u);
    EXPECT_EQ(LoadLe<std::int64_t>(bytes), static_cast<std::int64_t>(0x8807060504030201u));
    EXPECT_EQ(LoadBe<std::int32_t>(std::string("\xff\xff\xff\xfe", 4)), -2);
    EXPECT_EQ(LoadLe<double>(std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8)), 1.0);
    EXPECT_EQ(LoadBe<double>(std::string("\xc0\x00\x00\x00\x00\x00\x00\x00", 8)), -2.0);
    // StoreBe writes the big-endian bytes into the buffer, and loading them back must give the
    // same signed value.
    char out[8];
    StoreBe(std::int64_t{-2}, out);
    EXPECT_EQ(LoadBe<std::int64_t>({out, 8}), -2);
}

// Day 0 is 1970-01-01. For 11016: 1970 to 1999 take 10957 days, January adds 31, and 28 more reach
// the 29th. Days outside years 1 to 9999 give no date, and each valid date must map back to its
// day.
TEST(BinaryHelpers, CalendarCountsDaysFrom1970ForYearsOneTo9999) {
    struct TCase {
        const char* name;
        std::int64_t day;
        std::optional<TDateTime> date;
    };
    const TCase cases[] = {
        {"Epoch", 0, TDateTime{1970, 1, 1}},
        {"DayBefore", -1, TDateTime{1969, 12, 31}},
        {"LeapDay", 11016, TDateTime{2000, 2, 29}},
        {"FirstDay", -719162, TDateTime{1, 1, 1}},
        {"LastDay", 2932896, TDateTime{9999, 12, 31}},
        {"BeforeYearOne", -719163, std::nullopt},
        {"AfterYear9999", 2932897, std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(DateTimeOfDay(c.day, 0), c.date) << c.name;
        if (c.date) {
            EXPECT_EQ(DayOfDate(*c.date), c.day) << c.name;
        }
    }
    // 45296789 ms is 43200000 (12 h) + 2040000 (34 min) + 56000 (56 s) + 789, and the last field
    // holds 789000, the milliseconds times 1000. A time of exactly one day gives no value.
    EXPECT_EQ(DateTimeOfDay(0, 45296789), (TDateTime{1970, 1, 1, 12, 34, 56, 789000}));
    EXPECT_FALSE(DateTimeOfDay(0, kMillisecondsPerDay));
}

// Only A to Z and a to z change case, and the UTF-8 bytes of ç, ã, Ç and Ã pass through untouched.
// That is why "Ção" and "çÃO" differ; text of a different length does not match either.
TEST(BinaryHelpers, AsciiCaseFoldsOnlyAsciiLetters) {
    EXPECT_EQ(AsciiUppercase("abz_ção"), "ABZ_çãO");
    EXPECT_EQ(AsciiLowercase("ABZ_ÇÃO"), "abz_ÇÃo");
    EXPECT_TRUE(EqualsIgnoringAsciiCase("_NullFlags", "_nullflags"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("Ção", "çÃO"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("abc", "abcd"));
}

// The text may start with + or - and must then have only digits: no blanks, point, exponent or hex
// prefix. Empty or sign-only text gives nothing, and so does one past the type's maximum, as 2^63
// for int64 or 2^31 for int32.
TEST(BinaryHelpers, TextToAnExactIntegerTakesASignAndDigitsOnly) {
    struct TCase {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const TCase cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 1", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const TCase& c : cases) EXPECT_EQ(ParseWholeNumber<std::int64_t>(c.text), c.value) << c.text;
    EXPECT_EQ(ParseWholeNumber<std::int32_t>("2147483648"), std::nullopt);
    // IsWholeNumberText checks only the form, so twenty digits pass although no int64 holds them.
    // DecimalTextToDouble refuses the word inf and accepts a sign before a bare fraction.
    EXPECT_TRUE(IsWholeNumberText("-99999999999999999999"));
    EXPECT_FALSE(IsWholeNumberText("1e5"));
    EXPECT_FALSE(DecimalTextToDouble("inf"));
    EXPECT_EQ(DecimalTextToDouble("+.5"), 0.5);
}
