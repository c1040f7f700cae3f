#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dbaccess/Variant.h"
#include "dbaccess/folder/SortableValues.h"

// The binary field values of Visual FoxPro and dBASE 7 that are more than a
// plain number in a byte order (Binary.h), from the bytes of the record. Each
// takes exactly the bytes of its field (4 or 8, as it says).
namespace dbaccess::dbase {

// The sortable forms that dBASE 7 shares with Paradox.
using folder::SortableDouble;
using folder::SortableInt32;

// Visual FoxPro's T: the Julian day number and the milliseconds since
// midnight, 4 bytes little-endian each; a time one millisecond short of a
// whole second is that second. Nullopt when they make no date and time of the
// years 1 to 9999.
std::optional<TDateTime> JulianDateTime(std::string_view bytes);
// dBASE 7's @, the timestamp it shares with Paradox.
inline std::optional<TDateTime> Dbase7Timestamp(std::string_view bytes) {
    return folder::MillisecondTimestamp(bytes);
}

}  // namespace dbaccess::dbase
