#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SqliteHandle.h"
#include "dbaccess/Driver.h"

namespace dbaccess::sqlite {

// The ordinary tables of the file (none of SQLite's own), in name order.
std::vector<std::string> TableNames(TSqliteHandle& handle);

// The name of the table that `typedName` names, resolved by the core's rules;
// fails with "Tabela não encontrada: '%s'".
std::string ResolveTable(TSqliteHandle& handle, const std::string& typedName);

// What reading a table needs: its columns and the SELECT of its rows.
struct TSqliteColumns {
    std::vector<TFieldDef> defs;
    // Every column, in primary key order.
    std::string select;
    // The select's ORDER BY clause, with a space before it; empty for none.
    std::string orderBy;
    // By column: whether the table fills it when a row does not write it.
    std::vector<char> hasDefault;
};

// The columns of the table `tableName` (as ResolveTable gives it), mapped to
// type codes; fails with "Tabela não encontrada: '%s'" when it has none.
TSqliteColumns ReadColumns(TSqliteHandle& handle, const std::string& tableName);

// The table's row count that the last ANALYZE left in sqlite_stat1; nullopt
// when ANALYZE never ran on it or found it empty. Never fails: an estimate is
// not worth a failed open.
std::optional<std::int64_t> StatisticsRowCount(TSqliteHandle& handle, const std::string& tableName);

}  // namespace dbaccess::sqlite
