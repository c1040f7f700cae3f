#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PgCatalog.h"
#include "dbaccess/Variant.h"

namespace dbaccess::postgresql {

// The two forms in which a table's values travel to and from the server.
enum TPgFormat {
    pfText,    // the types' text forms: reads row by row, COPY's text format
    pfBinary,  // the types' binary send and receive forms: COPY's binary format
};

// The form of a table's rows, chosen once per table: binary when every column's
// type has a binary form the driver knows and the server (`serverVersion` as
// PQserverVersion gives it) is 14 or later, which numeric's infinities need;
// else text. The engine's plain paths (`options`) take text, so that tests
// hold the two forms to the same results.
TPgFormat TableFormat(const std::vector<TPgColumn>& columns, int serverVersion, const TEngineOptions& options);

// The first bytes of a binary COPY: its signature, no flags, no header
// extension; and its end, a row of -1 fields.
inline constexpr std::string_view kBinaryCopyHeader{"PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19};
inline constexpr std::string_view kBinaryCopyTrailer{"\377\377", 2};

// The expression that selects a column in the form StoredFromText and
// StoredFromBinary read: money as a plain number, a timestamp with time zone
// as UTC wall-clock time.
std::string SelectExpression(const TPgColumn& column);

// Appends a value, already of the column's kind, as one field of a COPY row in
// `format`: in text, \N for a null and backslash escapes for the separators; in
// binary, the value's length and bytes, -1 for a null. Both forms refuse the
// same values: "Valor inválido para o campo '%s'" for a value of another kind
// or one the type cannot read (a date that is no day, a text that is no uuid),
// "Valor do campo '%s' está fora de faixa" for a number that the column would
// round or cannot hold (numeric(p,s), money, real, smallint) and for a date
// outside the years 1 to 9999.
void AppendCopyValue(const TPgColumn& column, const TVariant& value, TPgFormat format, std::string& row);

}  // namespace dbaccess::postgresql
