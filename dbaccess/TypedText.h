#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "FieldType.h"
#include "Variant.h"

namespace dbaccess {

// The ISO 8601 text of a field's value whose type code is ftDate, ftTime or
// ftDateTime, as SQL databases read and write them; every driver that keeps
// dates as text goes through these.

// ParseDate, ParseTime or ParseDateTime, by `type`.
std::optional<TDateTime> ParseDateText(TFieldType type, std::string_view text);
// WriteDate, WriteTime or WriteDateTime, by `type`, into `out` of at least
// kDateTimeTextMax characters; returns how many were written.
std::size_t WriteDateText(TFieldType type, const TDateTime& value, char* out);

}  // namespace dbaccess
