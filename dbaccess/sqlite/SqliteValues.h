#pragma once

#include <sqlite3.h>

#include <array>

#include "dbaccess/Driver.h"

namespace dbaccess::sqlite {

// Whether a column of this type code is read as text whatever SQLite stores.
bool ReadsAsText(TFieldType type);

// Reads the statement's column, not null or null, as the kind of `def`'s type
// code, or as SQLite's text of it where `asText` (ReadsAsText of the type);
// fails with "Valor inválido para o campo '%s'" when the stored value does not
// convert, and "Valor do campo '%s' está fora de faixa" for a decimal the kind
// cannot hold.
void ReadValue(sqlite3_stmt* statement, int column, const TFieldDef& def, bool asText, TVariant& out);
// The same for an argument of a function of ours.
void ReadValue(sqlite3_value* value, const TFieldDef& def, bool asText, TVariant& out);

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
