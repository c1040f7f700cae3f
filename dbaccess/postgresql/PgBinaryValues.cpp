// The types' binary send and receive forms, as a binary COPY carries them:
// integers big-endian, floating-point numbers as their IEEE bits, numeric as
// base-10000 digits, dates as days and times as microseconds from 2000-01-01.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "PgValueRules.h"
#include "PgValues.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

namespace {

// numeric's sign word.
constexpr std::uint16_t kNumericPositive = 0x0000;
constexpr std::uint16_t kNumericNegative = 0x4000;
constexpr std::uint16_t kNumericNaN = 0xC000;
constexpr std::uint16_t kNumericInfinity = 0xD000;
constexpr std::uint16_t kNumericMinusInfinity = 0xF000;
constexpr int kNumericBase = 10000;

constexpr std::int64_t kMicrosecondsPerDay = 86400LL * 1000000;
// From 1970-01-01, where DaysFromCivil counts, to 2000-01-01, where the server does.
constexpr std::int64_t kServerEpochDays = 10957;

template <typename T>
void WriteBigEndian(char* out, T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<char>(bits >> (8 * (sizeof(T) - 1 - i)));
}

template <typename T>
void AppendBigEndian(std::string& row, T value) {
    char bytes[sizeof(T)];
    WriteBigEndian(bytes, value);
    row.append(bytes, sizeof bytes);
}

template <typename T>
T ReadBigEndian(const char* bytes) {
    std::make_unsigned_t<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<T>(bits);
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar, and back, counted
// in eras of 400 years that start on March 1st, so that a leap day ends its year.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    std::int64_t era = FloorDivide(year, 400);
    std::int64_t yearOfEra = year - era * 400;
    std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, TDateTime& value) {
    days += 719468;
    std::int64_t era = FloorDivide(days, 146097);
    std::int64_t dayOfEra = days - era * 146097;
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    value.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    value.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    std::int64_t year = yearOfEra + era * 400 + (value.month <= 2 ? 1 : 0);
    // Far outside the years a TDateTime takes; the caller refuses them.
    value.year = static_cast<int>(std::clamp<std::int64_t>(year, -1, 10000));
}

void SplitTimeOfDay(std::int64_t microseconds, TDateTime& value) {
    value.microsecond = static_cast<int>(microseconds % 1000000);
    std::int64_t seconds = microseconds / 1000000;
    value.second = static_cast<int>(seconds % 60);
    value.minute = static_cast<int>(seconds / 60 % 60);
    value.hour = static_cast<int>(seconds / 3600);
}

std::int64_t TimeOfDay(const TDateTime& value) {
    return ((value.hour * 60LL + value.minute) * 60 + value.second) * 1000000 + value.microsecond;
}

std::int64_t ServerDays(const TDateTime& value) {
    return DaysFromCivil(value.year, value.month, value.day) - kServerEpochDays;
}

// The text the server's numeric output gives for a numeric's binary form: every
// digit up to the value's display scale, trailing zeros included. False when
// the bytes are no numeric.
bool NumericText(std::string_view bytes, std::string& text) {
    if (bytes.size() < 8) return false;
    const char* data = bytes.data();
    const int count = ReadBigEndian<std::uint16_t>(data);
    const int weight = ReadBigEndian<std::int16_t>(data + 2);
    const std::uint16_t sign = ReadBigEndian<std::uint16_t>(data + 4);
    const int scale = ReadBigEndian<std::uint16_t>(data + 6);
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
    auto digitAt = [&](int index) {
        if (index < 0 || index >= count) return 0;
        int digit = ReadBigEndian<std::uint16_t>(data + 8 + 2 * index);
        if (digit >= kNumericBase) valid = false;
        return digit;
    };
    auto appendGroup = [&](int digit, int skipped) {
        char group[4] = {static_cast<char>('0' + digit / 1000), static_cast<char>('0' + digit / 100 % 10),
                         static_cast<char>('0' + digit / 10 % 10), static_cast<char>('0' + digit % 10)};
        text.append(group + skipped, static_cast<std::size_t>(4 - skipped));
    };
    int index = 0;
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
    if (scale > 0) {
        text += '.';
        std::size_t end = text.size() + static_cast<std::size_t>(scale);
        for (int written = 0; written < scale; written += 4, ++index) appendGroup(digitAt(index), 0);
        text.resize(end);
    }
    return valid;
}

void AppendNumeric(const TExactNumber& number, std::string& row) {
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
            float narrow = std::isnan(number) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(number);
            return AppendBigEndian(row, std::bit_cast<std::uint32_t>(narrow));
        }
        case bfFloat8:
            return AppendBigEndian(row, std::bit_cast<std::uint64_t>(Canonical(std::get<double>(value))));
        case bfNumeric:
            return AppendNumeric(ExactNumber(column, value), row);
        case bfMoney: {
            TDecimal cents = ExactNumber(column, value).decimal;
            cents.exponent += 2;
            return AppendBigEndian(row, DecimalToInteger(cents).value_or(0));
        }
        case bfText:
            row += std::get<std::string>(value);
            return;
        case bfUuid: {
            std::uint8_t bytes[16];
            ParseUuid(column, std::get<std::string>(value), bytes);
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
    if (IsNull(value)) return AppendBigEndian<std::int32_t>(row, -1);
    // The length goes first; it is known once the value is written.
    std::size_t lengthAt = row.size();
    row.append(4, '\0');
    AppendValue(column, value, row);
    WriteBigEndian(row.data() + lengthAt, static_cast<std::int32_t>(row.size() - lengthAt - 4));
}

void DecodeBinaryValue(const TPgColumn& column, std::string_view bytes, TVariant& out) {
    auto expectSize = [&](std::size_t size) {
        if (bytes.size() != size) FailValue(dbaccess::msg::kFieldBadValue, column);
    };
    // Kept between calls, so that a row's numbers reuse one buffer.
    static thread_local std::string text;
    switch (column.binaryForm) {
        case bfInt2:
            expectSize(2);
            return StoreInteger(column, ReadBigEndian<std::int16_t>(bytes.data()), out);
        case bfInt4:
            expectSize(4);
            return StoreInteger(column, ReadBigEndian<std::int32_t>(bytes.data()), out);
        case bfInt8:
            expectSize(8);
            return StoreInteger(column, ReadBigEndian<std::int64_t>(bytes.data()), out);
        case bfFloat4: {
            expectSize(4);
            // A real reads as the double of the digits the server writes for it.
            auto narrow = std::bit_cast<float>(ReadBigEndian<std::uint32_t>(bytes.data()));
            if (!std::isfinite(narrow)) {
                out = Canonical(static_cast<double>(narrow));
                return;
            }
            char shown[32];
            return DecodeValue(column, std::string_view(shown, WriteRealText(narrow, shown)), out);
        }
        case bfFloat8:
            expectSize(8);
            out = Canonical(std::bit_cast<double>(ReadBigEndian<std::uint64_t>(bytes.data())));
            return;
        case bfNumeric:
        case bfMoney:  // read as numeric
            if (!NumericText(bytes, text)) FailValue(dbaccess::msg::kFieldBadValue, column);
            return DecodeValue(column, text, out);
        case bfText:
            AssignText(out, bytes);
            return;
        case bfUuid: {
            expectSize(16);
            static constexpr char kHex[] = "0123456789abcdef";
            text.clear();
            for (std::size_t i = 0; i < 16; ++i) {
                if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
                auto byte = static_cast<unsigned char>(bytes[i]);
                text += kHex[byte >> 4];
                text += kHex[byte & 15];
            }
            AssignText(out, text);
            return;
        }
        case bfBool:
            expectSize(1);
            out = bytes[0] != 0;
            return;
        case bfDate: {
            expectSize(4);
            auto days = ReadBigEndian<std::int32_t>(bytes.data());
            TDateTime value;
            CivilFromDays(kServerEpochDays + days, value);
            // The infinities, years before Christ and beyond 9999 have no TDateTime.
            bool infinite =
                days == std::numeric_limits<std::int32_t>::min() || days == std::numeric_limits<std::int32_t>::max();
            if (infinite || value.year < 1 || value.year > 9999) FailValue(dbaccess::msg::kFieldBadValue, column);
            out = value;
            return;
        }
        case bfTime: {
            expectSize(8);
            auto microseconds = ReadBigEndian<std::int64_t>(bytes.data());
            // 24:00:00 is the server's, not a time of day.
            if (microseconds < 0 || microseconds >= kMicrosecondsPerDay) {
                FailValue(dbaccess::msg::kFieldBadValue, column);
            }
            TDateTime value;
            SplitTimeOfDay(microseconds, value);
            out = value;
            return;
        }
        case bfTimestamp:
        case bfTimestamptz: {  // read as UTC wall-clock time
            expectSize(8);
            auto microseconds = ReadBigEndian<std::int64_t>(bytes.data());
            // The infinities, years before Christ and beyond 9999 have no TDateTime.
            bool infinite = microseconds == std::numeric_limits<std::int64_t>::min() ||
                            microseconds == std::numeric_limits<std::int64_t>::max();
            if (infinite) FailValue(dbaccess::msg::kFieldBadValue, column);
            std::int64_t days = microseconds / kMicrosecondsPerDay;
            std::int64_t timeOfDay = microseconds % kMicrosecondsPerDay;
            if (timeOfDay < 0) {
                timeOfDay += kMicrosecondsPerDay;
                --days;
            }
            TDateTime value;
            CivilFromDays(kServerEpochDays + days, value);
            SplitTimeOfDay(timeOfDay, value);
            if (value.year < 1 || value.year > 9999) FailValue(dbaccess::msg::kFieldBadValue, column);
            value.utc = column.binaryForm == bfTimestamptz;
            out = value;
            return;
        }
        case bfBytea:
            AssignBytes(out, bytes);
            return;
        case bfNone:
            break;
    }
    FailValue(dbaccess::msg::kFieldBadValue, column);
}

}  // namespace dbaccess::postgresql
