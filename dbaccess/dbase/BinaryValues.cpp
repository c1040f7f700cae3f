#include "BinaryValues.h"

#include <bit>
#include <cmath>

#include "dbaccess/Binary.h"
#include "dbaccess/Calendar.h"

namespace dbaccess::dbase {

namespace {

constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << 63;
constexpr std::int64_t kJulianDayOf1970 = 2440588;
constexpr std::int64_t kDbase7DayOf1970 = 719163;  // dBASE 7 counts 0001-01-01 as day 1

}  // namespace

std::int32_t SortableInt32(std::string_view bytes) {
    return static_cast<std::int32_t>(LoadBe<std::uint32_t>(bytes) ^ 0x80000000u);
}

double SortableDouble(std::string_view bytes) {
    auto bits = LoadBe<std::uint64_t>(bytes);
    bits = (bits & kDoubleSign) != 0 ? bits ^ kDoubleSign : ~bits;
    return std::bit_cast<double>(bits);
}

std::optional<TDateTime> JulianDateTime(std::string_view bytes) {
    std::int64_t julianDay = LoadLe<std::int32_t>(bytes.substr(0, 4));
    std::int64_t milliseconds = LoadLe<std::int32_t>(bytes.substr(4, 4));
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
    double value = std::bit_cast<double>(LoadBe<std::uint64_t>(bytes) & ~kDoubleSign);
    if (!std::isfinite(value) || value != std::floor(value) || value > 1e15) return std::nullopt;
    auto milliseconds = static_cast<std::int64_t>(value);
    return DateTimeOfDay(milliseconds / kMillisecondsPerDay - kDbase7DayOf1970, milliseconds % kMillisecondsPerDay);
}

}  // namespace dbaccess::dbase
