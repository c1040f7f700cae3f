#include "BinaryValues.h"

#include "dbaccess/Binary.h"
#include "dbaccess/Calendar.h"

namespace dbaccess::dbase {

namespace {

constexpr std::int64_t kJulianDayOf1970 = 2440588;

}  // namespace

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

}  // namespace dbaccess::dbase
