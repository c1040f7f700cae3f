#pragma once

#include <string>
#include <string_view>

#include "MariaCatalog.h"
#include "dbaccess/StoredValue.h"
#include "dbaccess/Variant.h"

namespace dbaccess::mariadb {

// The expression that selects a column in the form StoredFromText reads: FLOAT
// as the DOUBLE that holds its value, BIT as a number. TIMESTAMP comes in the
// session's zone, UTC.
std::string SelectExpression(const TMariaColumn& column);

// What the server sent as the column's text, for the reading table. Refuses
// (RefuseStored) what is no value of the engine's: the zero dates and dates
// with zero parts, a TIME outside a day, which the server keeps but no date
// and no time of day are.
TStoredValue StoredFromText(const TMariaColumn& column, std::string_view text);

// Appends a value, already of the column's kind, as an SQL literal for the
// column; the server reads `serverZone`'s wall-clock times. Refuses, sending
// nothing: "Valor inválido para o campo '%s'" for a value of another kind or
// one the type cannot read (a date that is no day), "Valor do campo '%s' está
// fora de faixa" for a number the column would round or cannot hold, a date
// outside the years 1 to 9999, and fractions of a second the column would cut.
void AppendLiteral(const TMariaColumn& column, const TVariant& value, const std::string& serverZone, std::string& sql);

// The same value as a field of a LOAD DATA file (tab-separated, backslash
// escapes, \N for a null), refused alike. Bytes go as hex and the bits as
// digits, which the statement turns into the column's value (LoadExpression);
// a time that the server must read in its own zone never goes this way.
void AppendLoadField(const TMariaColumn& column, const TVariant& value, std::string& line);
// Whether the value is a time that the server must convert from or into its
// own zone, which only an SQL literal can ask of it.
bool NeedsServerTime(const TMariaColumn& column, const TVariant& value);
// Whether a LOAD DATA field goes into the column as it is, else through
// LoadExpression of the user variable that takes it.
bool TakesLoadFieldAsIs(const TMariaColumn& column);
std::string LoadExpression(const TMariaColumn& column, std::string_view variable);
// The SQL literal of a LOAD DATA field that AppendLoadField wrote, for sending
// its row again by INSERT.
void AppendLiteralOfField(const TMariaColumn& column, std::string_view field, std::string& sql);

}  // namespace dbaccess::mariadb
