#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dbaccess/Variant.h"

// The binary field values of Visual FoxPro and dBASE 7 that are more than a
// plain number in a byte order (Binary.h), from the bytes of the record. Each
// takes exactly the bytes of its field (4 or 8, as it says).
namespace dbaccess::dbase {

// 4 bytes, big-endian with the sign bit flipped, so that they sort as bytes:
// dBASE 7's I and +.
std::int32_t SortableInt32(std::string_view bytes);
// 8 bytes of a big-endian double that sorts as bytes: a positive number with
// its sign bit flipped, a negative one with every bit flipped. dBASE 7's O.
double SortableDouble(std::string_view bytes);

// Visual FoxPro's T: the Julian day number and the milliseconds since
// midnight, 4 bytes little-endian each; a time one millisecond short of a
// whole second is that second. Nullopt when they make no date and time of the
// years 1 to 9999.
std::optional<TDateTime> JulianDateTime(std::string_view bytes);
// dBASE 7's @: a big-endian double of milliseconds since the start of the day
// before 1 January of year 1 (so day 1 is that date). Nullopt when it is not a
// whole number of milliseconds of the years 1 to 9999.
std::optional<TDateTime> Dbase7Timestamp(std::string_view bytes);

}  // namespace dbaccess::dbase
