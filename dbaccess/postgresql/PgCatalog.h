#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PgSession.h"
#include "PgTypes.h"
#include "dbaccess/Driver.h"

namespace dbaccess::postgresql {

// A table the server has, as the driver addresses it.
struct TPgTableRef {
    std::string oid;
    std::string schema;
    std::string name;
    // The name shown in messages: without the schema when the search path finds it so.
    std::string displayName;
    // "schema"."name", quoted for SQL.
    std::string QualifiedName() const;
};

// One column of a table, with what reading and writing it needs to know.
struct TPgColumn {
    TFieldDef def;
    // The base type's name in pg_catalog, past any domain; empty for a type of another schema.
    std::string typeName;
    // Whether a row that does not write it gets something other than null.
    bool hasDefault = false;
    // Its place in the primary key, from 1; 0 outside it.
    int keyPosition = 0;
    // numeric(p,s): the digits and decimal places it keeps; 0, 0 when unbounded.
    int precision = 0;
    int scale = 0;
    TPgBinaryForm binaryForm = bfNone;
};

// The ordinary tables the search path finds, in name order: names that
// ResolveTable accepts.
std::vector<std::string> VisibleTableNames(TPgSession& session);

// The table that the typed name names by the core's rules: a table on the
// search path by its name first, then any table by "schema.name".
// Fails with "Tabela não encontrada: '%s'".
TPgTableRef ResolveTable(TPgSession& session, const std::string& typedName);

// The table's columns in their order, mapped to type codes.
std::vector<TPgColumn> ReadColumns(TPgSession& session, const TPgTableRef& table);

// Whether the table has rules that act on an INSERT, which COPY does not run.
bool HasInsertRules(TPgSession& session, const TPgTableRef& table);

// The planner's estimate of the table's rows: the count the last VACUUM or
// ANALYZE left, scaled to the table's size now; nullopt when the server keeps
// none (never analyzed) or it is not above 0.
std::optional<std::int64_t> EstimatedRows(TPgSession& session, const TPgTableRef& table);

}  // namespace dbaccess::postgresql
