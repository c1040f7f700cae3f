#pragma once

// What the text and the binary forms of a value share: which values go to the
// server at all and what number they stand for, so that both forms refuse the
// same values with the same texts and the server keeps the same value.

#include <cstdint>
#include <string>
#include <string_view>

#include "PgCatalog.h"
#include "dbaccess/Decimal.h"
#include "dbaccess/Variant.h"

namespace dbaccess::postgresql {

[[noreturn]] void FailValue(const char* pattern, const TPgColumn& column);

// A hexadecimal digit's value, or -1.
int HexValue(char c);

// Fails with "Valor inválido para o campo '%s'" unless the column's type takes
// values of this kind. A type without a binary form takes every kind as text.
void CheckKind(const TPgColumn& column, const TVariant& value);

// A number on its way into numeric or money, as the column will keep it.
struct TExactNumber {
    bool finite = true;
    double special = 0;  // NaN or an infinity, when not finite
    TDecimal decimal;
    // numeric's text as it came: its trailing zeros are decimal places the column shows.
    const std::string* given = nullptr;
    int displayScale = 0;  // the decimal places numeric shows for it
};
// Fails with "Valor inválido para o campo '%s'" for a value that is no number,
// and with "Valor do campo '%s' está fora de faixa" for one the column would
// round or cannot hold.
TExactNumber ExactNumber(const TPgColumn& column, const TVariant& value);

// The text the server's output gives a finite real, in the scientific form of
// std::to_chars ("-5.3109448e+07"): the fewest digits that lie strictly between
// the midpoints to its neighbours, the nearest to it among those, halves to
// even. (Exactly at a midpoint would do to read back the real, but the server
// leaves those out.) Writes at most 32 characters into `out`.
std::size_t WriteRealText(float value, char* out);
// real: fails with "Valor do campo '%s' está fora de faixa" unless the double
// is the number a real shows; every double fits double precision.
void CheckReal(const TPgColumn& column, double value);
// smallint and integer: fails with "Valor do campo '%s' está fora de faixa" beyond the type.
void CheckInteger(const TPgColumn& column, std::int64_t value);
// date, time and timestamp: the parts the column's type code keeps must be a
// day ("Valor inválido para o campo '%s'") of the years 1 to 9999 ("Valor do
// campo '%s' está fora de faixa") and a time of day.
void CheckDateTime(const TPgColumn& column, const TDateTime& value);
// A uuid's text in the forms the server reads (32 hexadecimal digits, a hyphen
// after any group of four, the whole in braces or not) into its 16 bytes;
// fails with "Valor inválido para o campo '%s'".
void ParseUuid(const TPgColumn& column, std::string_view text, std::uint8_t (&bytes)[16]);

// A value of the kind the column's integer type codes read.
void StoreInteger(const TPgColumn& column, std::int64_t value, TVariant& out);

// The binary form of AppendCopyValue.
void AppendBinaryValue(const TPgColumn& column, const TVariant& value, std::string& row);

}  // namespace dbaccess::postgresql
