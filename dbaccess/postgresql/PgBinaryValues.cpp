/*
 * Encodes engine values into the per-field binary form of a PostgreSQL binary COPY and decodes
 * received fields back into stored values. Writing goes through AppendBinaryValue. It reserves a
 * 4-byte length, lets AppendValue check the value against the column and append the bytes chosen
 * by column.binaryForm, and then fills in the length. Reading goes through StoredFromBinary, which
 * insists on each fixed-size form's exact byte count and writes numeric and uuid text into the
 * caller's buffer. Dates shift by kServerEpochDays between the 1970-based days of Calendar.h and
 * the server's 2000-based count.
 */
#include "PgBinaryValues.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "PgHexText.h"
#include "PgRealText.h"
#include "PgValueRules.h"
#include "dbaccess/Binary.h"
#include "dbaccess/Calendar.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Reading.h"

namespace dbaccess::postgresql {

namespace {

// numeric's sign word.
constexpr std::uint16_t kNumericPositive = 0x0000;
constexpr std::uint16_t kNumericNegative = 0x4000;
constexpr std::uint16_t kNumericNaN = 0xC000;
constexpr std::uint16_t kNumericInfinity = 0xD000;
constexpr std::uint16_t kNumericMinusInfinity = 0xF000;
// Each base-10000 digit word holds four decimal digits, 0 to 9999.
constexpr int kNumericBase = 10000;

constexpr std::int64_t kMicrosecondsPerDay = 86400LL * 1000000;
// From 1970-01-01, where Calendar.h counts, to 2000-01-01, where the server does.
constexpr std::int64_t kServerEpochDays = 10957;

// Writes T's bytes in network order through a local buffer of exactly sizeof(T).
template <typename T>
void AppendBigEndian(std::string& row, T value) {
    char bytes[sizeof(T)];
    StoreBe(value, bytes);
    row.append(bytes, sizeof bytes);
}

// Rounds toward minus infinity for the positive divisors every call passes: -1 / 4 gives 0, which
// becomes -1, while -4 / 4 stays -1.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// Example: 01:02:03.000004 gives ((1*60+2)*60+3)*1000000+4 = 3723000004.
std::int64_t TimeOfDay(const TDateTime& value) {
    return ((value.hour * 60LL + value.minute) * 60 + value.second) * 1000000 + value.microsecond;
}

// 2000-01-01 gives 0, and earlier dates go negative.
std::int64_t ServerDays(const TDateTime& value) {
    return DayOfDate(value) - kServerEpochDays;
}

// Expects 0 up to a day's microseconds minus one, which both callers ensure first; 3723000004
// comes back as 01:02:03.000004.
void SetTimeOfDay(std::int64_t microseconds, TDateTime& value) {
    value.microsecond = static_cast<int>(microseconds % 1000000);
    std::int64_t seconds = microseconds / 1000000;
    value.second = static_cast<int>(seconds % 60);
    value.minute = static_cast<int>(seconds / 60 % 60);
    value.hour = static_cast<int>(seconds / 3600);
}

// The text the server's numeric output gives for a numeric's binary form: every
// digit up to the value's display scale, trailing zeros included. False when
// the bytes are no numeric.
bool NumericText(std::string_view bytes, std::string& text) {
    // The header is four big-endian 16-bit words: digit count, weight (the power of 10000 of the
    // first digit word), sign and display scale; the digit words must fill the rest exactly.
    if (bytes.size() < 8) return false;
    const int count = LoadBe<std::uint16_t>(bytes);
    const int weight = LoadBe<std::int16_t>(bytes.substr(2));
    const std::uint16_t sign = LoadBe<std::uint16_t>(bytes.substr(4));
    const int scale = LoadBe<std::uint16_t>(bytes.substr(6));
    if (bytes.size() != 8 + 2 * static_cast<std::size_t>(count)) return false;
    text.clear();
    switch (sign) {
        case kNumericNaN:
            text = "NaN";
            return true;
        case kNumericInfinity:
            text = "Infinity";
            return true;
        case kNumericMinusInfinity:
            text = "-Infinity";
            return true;
        case kNumericNegative:
            text += '-';
            break;
        case kNumericPositive:
            break;
        default:
            return false;
    }
    bool valid = true;
    // Indexes outside the stored words read as 0, supplying the zeros the format leaves unstored;
    // a word of 10000 or more is still appended but makes the result false.
    auto digitAt = [&](int index) {
        if (index < 0 || index >= count) return 0;
        int digit = LoadBe<std::uint16_t>(bytes.substr(8 + 2 * static_cast<std::size_t>(index)));
        if (digit >= kNumericBase) valid = false;
        return digit;
    };
    auto appendGroup = [&](int digit, int skipped) {
        char group[4] = {static_cast<char>('0' + digit / 1000), static_cast<char>('0' + digit / 100 % 10),
                         static_cast<char>('0' + digit / 10 % 10), static_cast<char>('0' + digit % 10)};
        text.append(group + skipped, static_cast<std::size_t>(4 - skipped));
    };
    int index = 0;
    // A negative weight means no integer part: the text starts with 0, and index goes negative so
    // the leading fraction groups read as zeros; weight -2 starts at index -1, one group of zeros.
    if (weight < 0) {
        index = weight + 1;
        text += '0';
    } else {
        for (; index <= weight; ++index) {
            int digit = digitAt(index);
            // The first group without its leading zeros, but with at least one digit.
            int skipped = index > 0 ? 0 : digit >= 1000 ? 0 : digit >= 100 ? 1 : digit >= 10 ? 2 : 3;
            appendGroup(digit, skipped);
        }
    }
    // Whole groups are written and then cut back to exactly scale places. Example: words 12 and
    // 3400, weight 0 and scale 2 give 12, then 12.3400, cut to 12.34.
    if (scale > 0) {
        text += '.';
        std::size_t end = text.size() + static_cast<std::size_t>(scale);
        for (int written = 0; written < scale; written += 4, ++index) appendGroup(digitAt(index), 0);
        text.resize(end);
    }
    return valid;
}

void AppendNumeric(const TExactNumber& number, std::string& row) {
    // A non-finite value has no digit words, only the header with its special sign and a zero
    // scale.
    if (!number.finite) {
        std::uint16_t sign = std::isnan(number.special) ? kNumericNaN
                             : number.special > 0       ? kNumericInfinity
                                                        : kNumericMinusInfinity;
        AppendBigEndian<std::uint16_t>(row, 0);
        AppendBigEndian<std::int16_t>(row, 0);
        AppendBigEndian<std::uint16_t>(row, sign);
        AppendBigEndian<std::uint16_t>(row, 0);
        return;
    }
    const TDecimal& value = number.decimal;
    const int length = static_cast<int>(value.digits.size());
    // The first digit's power of ten, and the base-10000 digit it falls in.
    const int top = value.Magnitude() - 1;
    // A zero with no digits is written as no groups and weight 0.
    const int weight = length == 0 ? 0 : static_cast<int>(FloorDivide(top, 4));
    const int lead = 4 * weight + 3 - top;  // zeros before the first digit in its group
    const int groups = length == 0 ? 0 : (lead + length + 3) / 4;
    AppendBigEndian<std::uint16_t>(row, static_cast<std::uint16_t>(groups));
    AppendBigEndian<std::int16_t>(row, static_cast<std::int16_t>(weight));
    AppendBigEndian<std::uint16_t>(row, value.negative ? kNumericNegative : kNumericPositive);
    AppendBigEndian<std::uint16_t>(row, static_cast<std::uint16_t>(number.displayScale));
    for (int group = 0; group < groups; ++group) {
        int digit = 0;
        for (int i = 4 * group - lead; i < 4 * group - lead + 4; ++i) {
            digit = digit * 10 + (i >= 0 && i < length ? value.digits[static_cast<std::size_t>(i)] - '0' : 0);
        }
        AppendBigEndian<std::uint16_t>(row, static_cast<std::uint16_t>(digit));
    }
}

std::int64_t IntegerOf(const TVariant& value) {
    if (auto* small = std::get_if<std::int32_t>(&value)) return *small;
    return std::get<std::int64_t>(value);
}

// The one NaN the server's own input makes, whatever bits a NaN came with.
double Canonical(double value) {
    return std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value;
}

void AppendValue(const TPgColumn& column, const TVariant& value, std::string& row) {
    CheckKind(column, value);
    switch (column.binaryForm) {
        case bfInt2:
        case bfInt4:
        case bfInt8: {
            std::int64_t number = IntegerOf(value);
            CheckInteger(column, number);
            if (column.binaryForm == bfInt2) return AppendBigEndian(row, static_cast<std::int16_t>(number));
            if (column.binaryForm == bfInt4) return AppendBigEndian(row, static_cast<std::int32_t>(number));
            return AppendBigEndian(row, number);
        }
        case bfFloat4: {
            double number = std::get<double>(value);
            CheckReal(column, number);
            // NaN is replaced before narrowing, so every NaN goes out as the one quiet NaN.
            float narrow = std::isnan(number) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(number);
            return AppendBigEndian(row, std::bit_cast<std::uint32_t>(narrow));
        }
        case bfFloat8:
            return AppendBigEndian(row, std::bit_cast<std::uint64_t>(Canonical(std::get<double>(value))));
        case bfNumeric:
            return AppendNumeric(ExactNumber(column, value), row);
        case bfMoney: {
            // Money's binary form is a count of cents: raising the exponent by two turns 12.34
            // into 1234.
            TDecimal cents = ExactNumber(column, value).decimal;
            cents.exponent += 2;
            return AppendBigEndian(row, DecimalToInteger(cents).value_or(0));
        }
        case bfText:
            row += std::get<std::string>(value);
            return;
        case bfUuid: {
            std::uint8_t bytes[16];
            CheckUuid(column, std::get<std::string>(value), bytes);
            row.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
            return;
        }
        case bfBool:
            row += std::get<bool>(value) ? '\1' : '\0';
            return;
        case bfDate:
        case bfTime:
        case bfTimestamp:
        case bfTimestamptz: {
            const TDateTime& moment = std::get<TDateTime>(value);
            CheckDateTime(column, moment);
            // The form follows the field type, not binaryForm: a date is 32-bit days from
            // 2000-01-01, and a time is 64-bit microseconds since midnight.
            if (column.def.type == ftDate) return AppendBigEndian(row, static_cast<std::int32_t>(ServerDays(moment)));
            if (column.def.type == ftTime) return AppendBigEndian(row, TimeOfDay(moment));
            // timestamptz counts from midnight UTC, which the time here is (the writer
            // sends other pairs of zone and column through the server's own cast).
            return AppendBigEndian(row, ServerDays(moment) * kMicrosecondsPerDay + TimeOfDay(moment));
        }
        case bfBytea:
            row += std::get<TBytes>(value).data;
            return;
        case bfNone:
            break;
    }
    FailValue(dbaccess::msg::kFieldBadValue, column);
}

}  // namespace

void AppendBinaryValue(const TPgColumn& column, const TVariant& value, std::string& row) {
    // A null is just the length -1, with no bytes after it.
    if (IsNull(value)) return AppendBigEndian<std::int32_t>(row, -1);
    // The length goes first; it is known once the value is written.
    std::size_t lengthAt = row.size();
    row.append(4, '\0');
    AppendValue(column, value, row);
    // Example: int4 7 becomes 00 00 00 04 then 00 00 00 07; the length counts only the value's
    // bytes, not its own four.
    StoreBe(static_cast<std::int32_t>(row.size() - lengthAt - 4), row.data() + lengthAt);
}

// The view points into `value`, so it lasts only as long as that variant does.
std::optional<std::string_view> BinaryBytesAsTheyStand(const TPgColumn& column, const TVariant& value) {
    if ((column.binaryForm != bfText && column.binaryForm != bfBytea) || IsNull(value)) return std::nullopt;
    CheckKind(column, value);
    if (const auto* text = std::get_if<std::string>(&value)) return std::string_view(*text);
    if (const auto* bytes = std::get_if<TBytes>(&value)) return std::string_view(bytes->data);
    return std::nullopt;
}

TStoredValue StoredFromBinary(const TPgColumn& column, std::string_view bytes, std::string& buffer) {
    auto expectSize = [&](std::size_t size) {
        // Each fixed-size form must have exactly its size, and any other count refuses the value
        // before it is loaded.
        if (bytes.size() != size) RefuseStored(column.def);
    };
    switch (column.binaryForm) {
        case bfInt2:
            expectSize(2);
            return TStoredValue::Integer(LoadBe<std::int16_t>(bytes));
        case bfInt4:
            expectSize(4);
            return TStoredValue::Integer(LoadBe<std::int32_t>(bytes));
        case bfInt8:
            expectSize(8);
            return TStoredValue::Integer(LoadBe<std::int64_t>(bytes));
        case bfFloat4: {
            expectSize(4);
            auto narrow = LoadBe<float>(bytes);
            // A finite real goes through the server's text: the digits WriteRealText writes are
            // parsed as a double, so a real of 0.1 reads as 0.1 rather than the wider value the
            // float's bits hold.
            if (!std::isfinite(narrow)) return TStoredValue::Double(Canonical(static_cast<double>(narrow)));
            // The double of the digits the server writes for the real.
            char shown[32];
            double value = 0;
            std::from_chars(shown, shown + WriteRealText(narrow, shown), value);
            return TStoredValue::Double(value);
        }
        case bfFloat8:
            expectSize(8);
            return TStoredValue::Double(Canonical(LoadBe<double>(bytes)));
        case bfNumeric:
        case bfMoney:  // read as numeric
            if (!NumericText(bytes, buffer)) RefuseStored(column.def);
            return TStoredValue::DecimalText(buffer);
        case bfText:
            return TStoredValue::Text(bytes);
        case bfUuid:
            expectSize(16);
            WriteUuidText(bytes, buffer);
            return TStoredValue::TextIn(buffer);
        case bfBool:
            expectSize(1);
            // Any nonzero byte is true.
            return TStoredValue::Boolean(bytes[0] != 0);
        case bfDate: {  // the infinities are far outside the dates the engine has
            expectSize(4);
            auto value = DateTimeOfDay(kServerEpochDays + LoadBe<std::int32_t>(bytes), 0);
            if (!value) RefuseStored(column.def);
            return TStoredValue::DateTime(*value);
        }
        case bfTime: {
            expectSize(8);
            auto microseconds = LoadBe<std::int64_t>(bytes);
            // 24:00:00 is the server's, not a time of day.
            if (microseconds < 0 || microseconds >= kMicrosecondsPerDay) RefuseStored(column.def);
            TDateTime value;
            SetTimeOfDay(microseconds, value);
            return TStoredValue::DateTime(value);
        }
        case bfTimestamp:
        case bfTimestamptz: {  // read as UTC wall-clock time
            expectSize(8);
            auto microseconds = LoadBe<std::int64_t>(bytes);
            // Floor division keeps the time of day non-negative before 2000: -1 microsecond is day
            // -1 plus 86399999999 microseconds, 1999-12-31 23:59:59.999999.
            std::int64_t days = FloorDivide(microseconds, kMicrosecondsPerDay);
            // The infinities, years before Christ and beyond 9999 have no TDateTime.
            auto value = DateTimeOfDay(kServerEpochDays + days, 0);
            if (!value) RefuseStored(column.def);
            SetTimeOfDay(microseconds - days * kMicrosecondsPerDay, *value);
            // Only timestamptz is marked UTC; a timestamp keeps its wall-clock time unmarked.
            value->utc = column.binaryForm == bfTimestamptz;
            return TStoredValue::DateTime(*value);
        }
        case bfBytea:
            return TStoredValue::Bytes(bytes);
        case bfNone:
            break;
    }
    RefuseStored(column.def);
}

}  // namespace dbaccess::postgresql
