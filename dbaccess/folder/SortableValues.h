#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dbaccess/DateText.h"

// The binary forms that sort as bytes, shared by the formats of Borland's
// engine (dBASE 7 and Paradox): big-endian numbers whose sign bit is flipped,
// so that a field of zeros, their blank, is below every value. Each takes
// exactly the bytes of its field (2, 4 or 8, as it says).
namespace dbaccess::folder {

// Days counted from 1 January of year 1 as day 1, the count these formats keep
// for dates: the day of 1 January 1970 in it.
inline constexpr std::int64_t kDayOneOf1970 = 719163;

// 2 bytes, big-endian with the sign bit flipped: Paradox's short.
std::int16_t SortableInt16(std::string_view bytes);
// 4 bytes, big-endian with the sign bit flipped: dBASE 7's I and +,
// Paradox's long, autoincrement, date and time.
std::int32_t SortableInt32(std::string_view bytes);
// 8 bytes of a big-endian double that sorts as bytes: a positive number with
// its sign bit flipped, a negative one with every bit flipped. dBASE 7's O,
// Paradox's number and currency.
double SortableDouble(std::string_view bytes);

// dBASE 7's and Paradox's timestamp: a big-endian double of milliseconds since
// the start of the day before 1 January of year 1 (so day 1 is that date). The
// sortable form (its sign bit flipped) and the plain double read alike: either
// way the value is positive. Nullopt when it is not a whole number of
// milliseconds of the years 1 to 9999.
std::optional<TDateTime> MillisecondTimestamp(std::string_view bytes);

}  // namespace dbaccess::folder
