#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "FieldType.h"

namespace dbaccess {

// A date, a time of day, or both; which parts count depends on the field's
// type code (ftDate, ftTime, ftDateTime).
struct TDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, microsecond = 0;
    // An instant, its parts UTC's (a PostgreSQL timestamptz), rather than a time
    // as a clock on the wall shows it; a database that keeps no zone writes the parts.
    bool utc = false;
    friend bool operator==(const TDateTime&, const TDateTime&) = default;
};

// ISO 8601 forms, as SQL databases read them: "2024-02-29", "13:45:00",
// "2024-02-29 13:45:00"; fractions of a second are written only when present.
std::string FormatDate(const TDateTime& value);
// The same forms written into `out`, which holds at least kDateTimeTextMax
// characters; returns how many were written.
inline constexpr std::size_t kDateTimeTextMax = 40;
std::size_t WriteDate(const TDateTime& value, char* out);
std::size_t WriteTime(const TDateTime& value, char* out);
std::size_t WriteDateTime(const TDateTime& value, char* out);
std::string FormatTime(const TDateTime& value);
std::string FormatDateTime(const TDateTime& value);
// Parse the forms above (a "T" may stand for the blank, the seconds and their
// fraction may be left out); nullopt when the text is not such a value.
std::optional<TDateTime> ParseDate(std::string_view text);
std::optional<TDateTime> ParseTime(std::string_view text);
std::optional<TDateTime> ParseDateTime(std::string_view text);

// Whether the date parts name a day of the Gregorian calendar (of any year),
// and whether the time parts name a time of day (hours 0 to 23).
bool IsValidDate(const TDateTime& value);
bool IsValidTime(const TDateTime& value);

// The forms above by a field's type code (ftDate, ftTime, else ftDateTime),
// for every driver that keeps dates as text.
std::optional<TDateTime> ParseDateText(TFieldType type, std::string_view text);
std::size_t WriteDateText(TFieldType type, const TDateTime& value, char* out);

}  // namespace dbaccess
