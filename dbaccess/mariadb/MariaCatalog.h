#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MariaSession.h"
#include "MariaTypes.h"
#include "dbaccess/Driver.h"

namespace dbaccess::mariadb {

// A table of the connection's database, as the driver addresses it.
struct TMariaTableRef {
    std::string name;
    // `name`, quoted for SQL.
    std::string QualifiedName() const { return QuoteName(name); }
};

// One column of a table, with what reading and writing it needs to know.
struct TMariaColumn {
    TFieldDef def;
    TMariaType type;
    // Whether a row that does not write it gets something other than null.
    bool hasDefault = false;
    // Its place in the primary key, from 1; 0 outside it.
    int keyPosition = 0;
};

// What the server tells of a table beyond its columns.
struct TMariaTableInfo {
    std::string engine;
    // Whether its storage engine rolls back: InnoDB does, MyISAM, Aria, MEMORY and CSV do not.
    bool transactional = true;
    // The row count the engine keeps at hand (InnoDB's is an estimate).
    std::optional<std::int64_t> estimatedRows;
};

// The base tables of the database (no views), in name order: names that
// ResolveTable accepts.
std::vector<std::string> BaseTableNames(TMariaSession& session);

// The table that the typed name names by the core's rules: the same text,
// then ignoring case. Fails with "Tabela não encontrada: '%s'".
TMariaTableRef ResolveTable(TMariaSession& session, const std::string& typedName);

// The table's columns in their order, mapped to type codes; a table that
// another session holds fails with "Tabela em uso: '%s'".
std::vector<TMariaColumn> ReadColumns(TMariaSession& session, const TMariaTableRef& table);

TMariaTableInfo ReadTableInfo(TMariaSession& session, const TMariaTableRef& table);

}  // namespace dbaccess::mariadb
