#include "SqliteWriter.h"

namespace dbaccess::sqlite {

TSqliteWriter::TSqliteWriter(std::shared_ptr<TSqliteHandle> handle, std::string tableName,
                             const std::vector<TFieldDef>& defs)
    : m_handle(std::move(handle)), m_tableName(std::move(tableName)), m_defs(defs), m_dateTexts(defs.size()) {}

sqlite3_stmt* TSqliteWriter::InsertFor(const TWrittenColumns& written) {
    if (m_lastInsert && m_lastInsert->written == written) return m_lastInsert->statement.get();
    for (auto& insert : m_inserts) {
        if (insert.written == written) {
            m_lastInsert = &insert;
            return insert.statement.get();
        }
    }
    std::string columns;
    std::string values;
    for (std::size_t i = 0; i < written.ColumnCount(); ++i) {
        if (!written.Contains(i)) continue;
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += QuoteIdentifier(m_defs[i].name);
        values += "?";
    }
    std::string sql = "INSERT INTO " + QuoteIdentifier(m_tableName) +
                      (columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + values + ")");
    m_inserts.push_back({written, m_handle->Prepare(sql)});
    m_lastInsert = &m_inserts.back();
    return m_lastInsert->statement.get();
}

void TSqliteWriter::Insert(const TWrittenColumns& written, const std::vector<TVariant>& row) {
    sqlite3_stmt* statement = InsertFor(written);
    int parameter = 0;
    for (std::size_t i = 0; i < written.ColumnCount(); ++i) {
        if (!written.Contains(i)) continue;
        check(m_handle->Db(), BindValue(statement, ++parameter, m_defs[i], row[i], m_dateTexts[i]));
    }
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    check(m_handle->Db(), rc);
}

}  // namespace dbaccess::sqlite
