#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SqliteHandle.h"
#include "SqliteValues.h"

namespace dbaccess::sqlite {

// The INSERTs of one table: a statement prepared once per set of written
// columns, kept while the table is open.
class TSqliteWriter {
public:
    TSqliteWriter(std::shared_ptr<TSqliteHandle> handle, std::string tableName, const std::vector<TFieldDef>& defs);

    // Inserts one row; fails with SQLite's text, or as BindValue does.
    void Insert(const TWrittenColumns& written, const std::vector<TVariant>& row);

private:
    struct TInsert {
        TWrittenColumns written;
        TStatement statement;
    };

    sqlite3_stmt* InsertFor(const TWrittenColumns& written);

    std::shared_ptr<TSqliteHandle> m_handle;
    std::string m_tableName;
    const std::vector<TFieldDef>& m_defs;
    std::vector<TDateText> m_dateTexts;  // bound date texts, by column
    std::vector<TInsert> m_inserts;
    TInsert* m_lastInsert = nullptr;
};

}  // namespace dbaccess::sqlite
