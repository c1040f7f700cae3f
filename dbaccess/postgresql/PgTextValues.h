#pragma once

#include <string>
#include <string_view>

#include "PgCatalog.h"
#include "dbaccess/StoredValue.h"
#include "dbaccess/Variant.h"

// The types' text forms, as the server writes them in a row and a text COPY
// reads them.
namespace dbaccess::postgresql {

// What the server's text form of a value stands for, for the reading table:
// numbers as their text (numeric and money as decimal text), booleans, dates
// and times, bytea's bytes decoded into `buffer`, text as it is. Fails with
// "Valor inválido para o campo '%s'" for a text that is none of its type's.
TStoredValue StoredFromText(const TPgColumn& column, std::string_view text, std::string& buffer);

// The text form of AppendCopyValue for a value that is not null.
void AppendTextValue(const TPgColumn& column, const TVariant& value, std::string& line);

}  // namespace dbaccess::postgresql
