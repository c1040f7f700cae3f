/*
 * Decodes the byte-sortable big-endian forms by undoing the bit flips that make them sort, and
 * turns millisecond timestamps into date-times.
 */
#include "SortableValues.h"

#include <bit>
#include <cmath>

#include "dbaccess/Binary.h"
#include "dbaccess/Calendar.h"

namespace dbaccess::folder {

namespace {

constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << 63;

}  // namespace

std::int16_t SortableInt16(std::string_view bytes) {
    // Flipping the sign bit back maps the blank 0x0000 to -32768 and 0x8000 to 0.
    return static_cast<std::int16_t>(LoadBe<std::uint16_t>(bytes) ^ 0x8000u);
}

std::int32_t SortableInt32(std::string_view bytes) {
    return static_cast<std::int32_t>(LoadBe<std::uint32_t>(bytes) ^ 0x80000000u);
}

double SortableDouble(std::string_view bytes) {
    auto bits = LoadBe<std::uint64_t>(bytes);
    // A set sign bit marks a positive number stored with only that bit flipped; a clear one marks
    // a negative number stored with every bit flipped.
    bits = (bits & kDoubleSign) != 0 ? bits ^ kDoubleSign : ~bits;
    return std::bit_cast<double>(bits);
}

std::optional<TDateTime> MillisecondTimestamp(std::string_view bytes) {
    double value = std::bit_cast<double>(LoadBe<std::uint64_t>(bytes) & ~kDoubleSign);
    if (!std::isfinite(value) || value != std::floor(value) || value > 1e15) return std::nullopt;
    auto milliseconds = static_cast<std::int64_t>(value);
    return DateTimeOfDay(milliseconds / kMillisecondsPerDay - kDayOneOf1970, milliseconds % kMillisecondsPerDay);
}

}  // namespace dbaccess::folder
