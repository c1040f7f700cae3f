#include "BinaryValues.h"

#include <bit>
#include <cmath>

namespace dbaccess::dbase {

namespace {

constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << 63;
constexpr std::int64_t kMillisecondsPerDay = 86400000;
// Days since 1 January 1970 of the first and the last day the engine's dates hold.
constexpr std::int64_t kFirstDay = -719162;  // 0001-01-01
constexpr std::int64_t kLastDay = 2932896;   // 9999-12-31
constexpr std::int64_t kJulianDayOf1970 = 2440588;
constexpr std::int64_t kDbase7DayOf1970 = 719163;  // dBASE 7 counts 0001-01-01 as day 1

std::uint64_t Uint64Le(std::string_view bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

std::uint64_t Uint64Be(std::string_view bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The proleptic Gregorian date of a day counted from 1 January 1970, with
// the time of day `milliseconds`; nullopt outside the years 1 to 9999.
std::optional<TDateTime> DateTimeOfDay(std::int64_t day, std::int64_t milliseconds) {
    if (day < kFirstDay || day > kLastDay || milliseconds < 0 || milliseconds >= kMillisecondsPerDay) {
        return std::nullopt;
    }
    // Counted in eras of 400 years from 1 March of year 0, the leap day last.
    std::int64_t shifted = day + 719468;
    std::int64_t era = shifted / 146097;  // never negative in the range above
    std::int64_t dayOfEra = shifted - era * 146097;
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    TDateTime value;
    value.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    value.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    value.year = static_cast<int>(yearOfEra + era * 400 + (value.month <= 2 ? 1 : 0));
    value.hour = static_cast<int>(milliseconds / 3600000);
    value.minute = static_cast<int>(milliseconds / 60000 % 60);
    value.second = static_cast<int>(milliseconds / 1000 % 60);
    value.microsecond = static_cast<int>(milliseconds % 1000 * 1000);
    return value;
}

}  // namespace

std::uint32_t Uint32Le(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

std::int32_t Int32Le(std::string_view bytes) {
    return static_cast<std::int32_t>(Uint32Le(bytes));
}

std::int64_t Int64Le(std::string_view bytes) {
    return static_cast<std::int64_t>(Uint64Le(bytes));
}

double DoubleLe(std::string_view bytes) {
    return std::bit_cast<double>(Uint64Le(bytes));
}

std::int32_t SortableInt32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(value ^ 0x80000000u);
}

double SortableDouble(std::string_view bytes) {
    std::uint64_t bits = Uint64Be(bytes);
    bits = (bits & kDoubleSign) != 0 ? bits ^ kDoubleSign : ~bits;
    return std::bit_cast<double>(bits);
}

std::optional<TDateTime> JulianDateTime(std::string_view bytes) {
    std::int64_t julianDay = Int32Le(bytes.substr(0, 4));
    std::int64_t milliseconds = Int32Le(bytes.substr(4, 4));
    // Visual FoxPro keeps whole seconds, but writes some of them from a double
    // of days a millisecond short (13:35:38.999 for 13:35:39) and rounds them
    // back when it reads: so does this.
    if (milliseconds % 1000 == 999) {
        milliseconds += 1;
        if (milliseconds == kMillisecondsPerDay) {
            milliseconds = 0;
            ++julianDay;
        }
    }
    return DateTimeOfDay(julianDay - kJulianDayOf1970, milliseconds);
}

std::optional<TDateTime> Dbase7Timestamp(std::string_view bytes) {
    // dBASE 7 writes the plain double; its sortable form (the sign bit flipped)
    // is read too. Either way the value is positive, so the two cannot meet.
    std::uint64_t bits = Uint64Be(bytes) & ~kDoubleSign;
    double value = std::bit_cast<double>(bits);
    if (!std::isfinite(value) || value != std::floor(value) || value > 1e15) return std::nullopt;
    auto milliseconds = static_cast<std::int64_t>(value);
    return DateTimeOfDay(milliseconds / kMillisecondsPerDay - kDbase7DayOf1970, milliseconds % kMillisecondsPerDay);
}

}  // namespace dbaccess::dbase
