#pragma once

#include <sqlite3.h>

#include <array>

#include "dbaccess/Driver.h"

namespace dbaccess::sqlite {

// Whether a column of this type code is read as text whatever SQLite stores.
bool ReadsAsText(TFieldType type);

// Reads the statement's column, not null or null, as the kind of `def`'s type
// code; fails with "Valor inválido para o campo '%s'" when the stored value
// does not convert, and "Valor do campo '%s' está fora de faixa" for a decimal
// the kind cannot hold.
void ReadValue(sqlite3_stmt* statement, int column, const TFieldDef& def, TVariant& out);

// The text of a date, time or timestamp parameter: it must outlive the step.
using TDateText = std::array<char, kDateTimeTextMax>;

// Binds `value`, already of `def`'s kind, to the statement's `parameter`; a
// date goes as text in `dateText`. Returns SQLite's result code for check().
// Fails with "Valor inválido para o campo '%s'" for a NaN and "Valor do campo
// '%s' está fora de faixa" for a decimal SQLite would store rounded.
int BindValue(sqlite3_stmt* statement, int parameter, const TFieldDef& def, const TVariant& value, TDateText& dateText);

}  // namespace dbaccess::sqlite
