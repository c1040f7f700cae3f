/*
 * Checks the dbaccess value helpers: TBcd fixed-point numbers, arbitrary-precision decimals, and
 * ISO dates and times are parsed, rounded and formatted back. Malformed or out-of-range input must
 * give an empty optional. TBcd holds an int64 count of units at four decimal places (12.5 is
 * 125000), so its range ends at the int64 limits. Decimals keep every digit and turn into a double
 * or an int64 only when the conversion is exact. Each table-driven case streams its input text, so
 * a failing row can be identified.
 */
#include <gtest/gtest.h>

#include "dbaccess/Decimal.h"
#include "dbaccess/Variant.h"

using namespace dbaccess;

// Each row gives the units a text must parse to, with halves going to the even unit. At four
// places, 922337203685477.5807 is exactly INT64_MAX units, so one unit more overflows, while the
// negative text reaches INT64_MIN.
TEST(Bcd, ParsesDecimalTextRoundingHalvesToEven) {
    struct TCase {
        const char* text;
        // nullopt marks a text that ParseBcd must reject.
        std::optional<std::int64_t> units;
    };
    const TCase cases[] = {
        {"12.5", 125000},
        {"-0.00005", 0},  // half: to the even neighbour 0
        {"0.00015", 2},   // half: to the even neighbour 2
        {"0.000150001", 2},
        {"2.00025", 20002},
        {"2.000251", 20003},
        {"1e3", 10000000},
        {"922337203685477.5807", 9223372036854775807},
        {"922337203685477.5808", std::nullopt},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& testCase : cases) {
        auto parsed = ParseBcd(testCase.text);
        if (testCase.units) {
            // ASSERT stops this case before the empty optional would be dereferenced on the next
            // line.
            ASSERT_TRUE(parsed.has_value()) << testCase.text;
            EXPECT_EQ(parsed->units, *testCase.units) << testCase.text;
        } else {
            EXPECT_FALSE(parsed.has_value()) << testCase.text;
        }
    }
    // Four decimal places are written here even when the last digits are zero. The most negative
    // value, which has no positive int64 counterpart, still formats.
    EXPECT_EQ(FormatBcd(TBcd{-125000}), "-12.5000");
    EXPECT_EQ(FormatBcd(TBcd{std::numeric_limits<std::int64_t>::min()}), "-922337203685477.5808");
    // A double converts to units as well: 0.1 gives 1000 and 2.00005 ends at 20000. 1e300 has no
    // int64 unit count, so it is rejected.
    EXPECT_EQ(BcdFromDouble(0.1)->units, 1000);
    EXPECT_EQ(BcdFromDouble(2.00005)->units, 20000);
    EXPECT_FALSE(BcdFromDouble(1e300).has_value());
}

// RoundBcd keeps the four-place unit scale and zeroes the dropped digits, sending an exact half to
// the even neighbour. For example, 1.2350 to 2 places gives 1.24 and 1.2250 gives 1.22, and
// negatives mirror positives. Rounding to all 4 places leaves the value as it is.
TEST(Bcd, RoundsToFewerPlacesHalvesToEven) {
    EXPECT_EQ(RoundBcd(TBcd{12345}, 2).units, 12300);  // 1.2345 -> 1.23
    EXPECT_EQ(RoundBcd(TBcd{12350}, 2).units, 12400);  // 1.2350 -> 1.24
    EXPECT_EQ(RoundBcd(TBcd{12250}, 2).units, 12200);  // 1.2250 -> 1.22
    EXPECT_EQ(RoundBcd(TBcd{-12250}, 2).units, -12200);
    EXPECT_EQ(RoundBcd(TBcd{25000}, 0).units, 20000);  // 2.5 -> 2
    EXPECT_EQ(RoundBcd(TBcd{35000}, 0).units, 40000);  // 3.5 -> 4
    EXPECT_EQ(RoundBcd(TBcd{12345}, 4).units, 12345);
}

// Dates are written with four-digit years, leading zeros included. 29 February is accepted only in
// a leap year, and a date followed by a time is not a date.
TEST(DateTime, IsoFormsReadAndWriteBack) {
    auto date = ParseDate("2024-02-29");
    ASSERT_TRUE(date);
    EXPECT_EQ(FormatDate(*date), "2024-02-29");
    for (const char* edge : {"0001-01-01", "0099-10-09", "0999-12-31", "9999-12-31"}) {
        EXPECT_EQ(FormatDate(*ParseDate(edge)), edge);
    }
    EXPECT_FALSE(ParseDate("2023-02-29"));
    EXPECT_FALSE(ParseDate("2024-13-01"));
    EXPECT_FALSE(ParseDate("2024-02-29 10:00:00"));

    // Fractions of a second are stored as microseconds, so .250 becomes 250000.
    auto time = ParseTime("13:45:00.250");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->microsecond, 250000);
    EXPECT_EQ(FormatTime(*time), "13:45:00.250");
    // Seconds may be left out on input; they are written back as :00. Hour 24 is out of range.
    EXPECT_EQ(FormatTime(*ParseTime("23:59")), "23:59:00");
    EXPECT_FALSE(ParseTime("24:00:00"));

    // A timestamp accepts T between date and time but is written with a space. A date alone reads
    // as midnight, and a trailing zone letter is rejected.
    auto stamp = ParseDateTime("2024-02-29T13:45:00.123456");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(FormatDateTime(*stamp), "2024-02-29 13:45:00.123456");
    EXPECT_EQ(FormatDateTime(*ParseDateTime("2024-02-29")), "2024-02-29 00:00:00");
    EXPECT_FALSE(ParseDateTime("2024-02-29 13:45:00Z"));
}

// Decimal text in, plain text out: every digit kept, whatever its length.
TEST(Decimal, ReadsAndWritesDecimalTextExactly) {
    struct TCase {
        const char* text;
        const char* plain;  // null when the text is not a decimal number
    };
    // Sign, leading zeros, trailing zeros and negative zero are normalised away, and exponents are
    // expanded into plain digits. Twenty-digit values survive beyond int64 and double precision.
    // Non-numbers, partial forms, a trailing blank and an exponent too large to expand all fail.
    const TCase cases[] = {
        {"12345678901234567890", "12345678901234567890"},
        {"0.12345678901234567890", "0.1234567890123456789"},
        {"-92233720368547758.08", "-92233720368547758.08"},
        {"1.50", "1.5"},
        {"+.5", "0.5"},
        {"7.", "7"},
        {"-0.000", "0"},
        {"1e-10", "0.0000000001"},
        {"-1.5E3", "-1500"},
        {"00120", "120"},
        {"NaN", nullptr},
        {"Infinity", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"1e", nullptr},
        {"1.2.3", nullptr},
        {"1 ", nullptr},
        {"1e999999999", nullptr},
    };
    for (const auto& c : cases) {
        auto decimal = ParseDecimal(c.text);
        // A null expected text means the parse must fail; the loop skips formatting for such a
        // case.
        if (!c.plain) {
            EXPECT_FALSE(decimal.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(decimal.has_value()) << c.text;
        EXPECT_EQ(FormatDecimal(*decimal), c.plain) << c.text;
    }
}

TEST(Decimal, RoundsHalvesToEven) {
    struct TCase {
        const char* text;
        int places;
        const char* rounded;
    };
    const TCase cases[] = {
        {"1.25", 1, "1.2"},       {"1.35", 1, "1.4"},    {"1.2500001", 1, "1.3"}, {"-1.25", 1, "-1.2"},
        {"9.99", 1, "10"},        {"0.5", 0, "0"},       {"1.5", 0, "2"},         {"0.05", 0, "0"},
        {"0.0007", 2, "0"},       {"1234", -2, "1200"},  {"1250", -2, "1200"},    {"1350", -2, "1400"},
        {"99999.5", 0, "100000"}, {"1.234", 4, "1.234"}, {"-0.4", 0, "0"},
    };
    for (const auto& c : cases) {
        // Every text here is a valid decimal, so the parse result is dereferenced without a check.
        EXPECT_EQ(FormatDecimal(RoundDecimal(*ParseDecimal(c.text), c.places)), c.rounded)
            << c.text << " to " << c.places;
    }
}

// A double stands for the number its shortest text gives; only a number that
// is such a text converts.
TEST(Decimal, ConvertsToADoubleOrAnIntegerOnlyExactly) {
    struct TCase {
        const char* text;
        std::optional<double> number;
    };
    // 2^53 converts, but 2^53+1 and any text with more significant digits than a double keeps do
    // not. Magnitudes beyond the double range fail instead of becoming infinity or zero.
    const TCase cases[] = {
        {"0.1", 0.1},
        {"1234.500000", 1234.5},
        {"1e-300", 1e-300},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"9007199254740992", 9007199254740992.0},
        {"9007199254740993", std::nullopt},
        {"90071992547409.93", std::nullopt},
        {"0.12345678901234567890", std::nullopt},
        {"1e400", std::nullopt},
        {"1e-400", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalToDouble(*ParseDecimal(c.text)), c.number) << c.text;
    }
    // DecimalToInteger reaches both int64 limits and accepts an exponent that makes the value
    // whole (92233720368547758.07e2 is INT64_MAX). It refuses anything past the range or with a
    // fractional part.
    EXPECT_EQ(DecimalToInteger(*ParseDecimal("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(DecimalToInteger(*ParseDecimal("9223372036854775807")), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(DecimalToInteger(*ParseDecimal("92233720368547758.07e2")), std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(DecimalToInteger(*ParseDecimal("9223372036854775808")));
    EXPECT_FALSE(DecimalToInteger(*ParseDecimal("12345678901234567890")));
    EXPECT_FALSE(DecimalToInteger(*ParseDecimal("1.5")));
}
