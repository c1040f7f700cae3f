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

// real: fails with "Valor do campo '%s' está fora de faixa" unless the double
// is the number a real shows; every double fits double precision.
void CheckReal(const TPgColumn& column, double value);
// smallint and integer: fails with "Valor do campo '%s' está fora de faixa" beyond the type.
void CheckInteger(const TPgColumn& column, std::int64_t value);
// date, time and timestamp: the parts the column's type code keeps must be a
// day ("Valor inválido para o campo '%s'") of the years 1 to 9999 ("Valor do
// campo '%s' está fora de faixa") and a time of day.
void CheckDateTime(const TPgColumn& column, const TDateTime& value);
// uuid: the 16 bytes of a text in a form the server reads (ParseUuid); fails
// with "Valor inválido para o campo '%s'" for any other text.
void CheckUuid(const TPgColumn& column, std::string_view text, std::uint8_t (&bytes)[16]);

}  // namespace dbaccess::postgresql
