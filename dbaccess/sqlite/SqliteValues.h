#pragma once

#include <sqlite3.h>

#include <array>

#include "dbaccess/Driver.h"
#include "dbaccess/Reading.h"
#include "dbaccess/StoredValue.h"

namespace dbaccess::sqlite {

// What the statement's column, or an argument of a function of ours, holds
// on the current row, in the form a column of read kind `kind` reads it
// (ReadStored of Reading.h turns it into the column's kind); it stays valid
// until the statement moves or the function returns.
TStoredValue StoredValue(sqlite3_stmt* statement, int column, TReadKind kind);
TStoredValue StoredValue(sqlite3_value* value, TReadKind kind);

// The text of a date, time or timestamp parameter: it must outlive the step.
using TDateText = std::array<char, kDateTimeTextMax>;

// Fails with "Valor inválido para o campo '%s'" for a NaN and "Valor do campo
// '%s' está fora de faixa" for a decimal SQLite would store rounded: values
// that BindValue would otherwise bind changed.
void CheckStorable(const TFieldDef& def, const TVariant& value);

// Binds `value`, already of `def`'s kind and checked by CheckStorable, to the
// statement's `parameter`; a date goes as text in `dateText`, which must outlive
// the step. Returns SQLite's result code for check().
int BindValue(sqlite3_stmt* statement, int parameter, const TFieldDef& def, const TVariant& value, TDateText& dateText);
// The same as the result of a function of ours; `value` and `dateText` must
// stay as they are until SQLite has stored the row.
void ResultValue(sqlite3_context* context, const TFieldDef& def, const TVariant& value, TDateText& dateText);

}  // namespace dbaccess::sqlite
