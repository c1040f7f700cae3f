/*
 * Converts between a day count from 1 January 1970 plus milliseconds into the day and a TDateTime,
 * through std::chrono's civil calendar. The accepted range is fixed at compile time by kFirstDay
 * and kLastDay.
 */
#include "Calendar.h"

#include <chrono>

namespace dbaccess {

namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// The first and the last day the engine's dates hold.
constexpr std::int64_t kFirstDay = sys_days{year{1} / 1 / 1}.time_since_epoch().count();
constexpr std::int64_t kLastDay = sys_days{year{9999} / 12 / 31}.time_since_epoch().count();

}  // namespace

std::optional<TDateTime> DateTimeOfDay(std::int64_t dayCount, std::int64_t milliseconds) {
    // Rejects days outside years 1 to 9999 and times outside 0 up to one day, so the fields below
    // always fit.
    if (dayCount < kFirstDay || dayCount > kLastDay || milliseconds < 0 || milliseconds >= kMillisecondsPerDay) {
        return std::nullopt;
    }
    const year_month_day date{sys_days{days{dayCount}}};
    TDateTime value;
    value.year = static_cast<int>(date.year());
    value.month = static_cast<int>(static_cast<unsigned>(date.month()));
    value.day = static_cast<int>(static_cast<unsigned>(date.day()));
    // For 45296789 milliseconds: hour 12, minute 754 % 60 = 34, second 45296 % 60 = 56,
    // microsecond 789000.
    value.hour = static_cast<int>(milliseconds / 3600000);
    value.minute = static_cast<int>(milliseconds / 60000 % 60);
    value.second = static_cast<int>(milliseconds / 1000 % 60);
    value.microsecond = static_cast<int>(milliseconds % 1000 * 1000);
    return value;
}

// Does no check; the caller must pass a real date, as the header requires.
std::int64_t DayOfDate(const TDateTime& value) {
    const year_month_day date{year{value.year}, month{static_cast<unsigned>(value.month)},
                              day{static_cast<unsigned>(value.day)}};
    return sys_days{date}.time_since_epoch().count();
}

}  // namespace dbaccess
