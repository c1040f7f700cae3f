#pragma once

#include <cstdint>
#include <optional>

#include "DateText.h"

// The proleptic Gregorian calendar as days counted from 1 January 1970, the
// count that binary date forms keep (shifted by their own epoch).
namespace dbaccess {

inline constexpr std::int64_t kMillisecondsPerDay = 86400000;

// The date of `day` with the time of day `milliseconds` after midnight;
// nullopt outside the years 1 to 9999 or for a time not within the day.
std::optional<TDateTime> DateTimeOfDay(std::int64_t day, std::int64_t milliseconds);

// The day of a date's year, month and day, which must name one (IsValidDate).
std::int64_t DayOfDate(const TDateTime& value);

}  // namespace dbaccess
