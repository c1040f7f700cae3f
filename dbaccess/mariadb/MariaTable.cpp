/*
 * Opens a server table for reading and writing over one shared session. The constructor claims the
 * table in the process, locks it on the server when the claim is exclusive, and reads the columns
 * and table info that the reader's SELECT and the writer are built from. Because both share the
 * connection, each switch ends the other side first: First finishes pending writes, and Empty and
 * Insert stop the reader.
 */
#include "MariaTable.h"

#include <algorithm>

#include "MariaMessages.h"
#include "MariaValues.h"
#include "dbaccess/Errors.h"

namespace dbaccess::mariadb {

namespace {

// Columns with keyPosition above zero order the rows by that position: keys 2, 0, 1 on columns a,
// b, c give ORDER BY c, a. With no key columns, no ORDER BY is added.
std::string SelectQuery(const TMariaTableRef& table, const std::vector<TMariaColumn>& columns) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += SelectExpression(columns[i]);
    }
    sql += " FROM " + table.QualifiedName();
    std::vector<const TMariaColumn*> key;
    for (const auto& column : columns) {
        if (column.keyPosition > 0) key.push_back(&column);
    }
    std::sort(key.begin(), key.end(),
              [](const TMariaColumn* a, const TMariaColumn* b) { return a->keyPosition < b->keyPosition; });
    for (std::size_t i = 0; i < key.size(); ++i) {
        sql += i == 0 ? " ORDER BY " : ", ";
        sql += QuoteName(key[i]->def.name);
    }
    return sql;
}

}  // namespace

TMariaTable::TMariaTable(std::shared_ptr<TMariaSession> session, const std::string& tableName, TTableClaim& claim)
    : m_session(std::move(session)), m_table(ResolveTable(*m_session, tableName)) {
    // The key carries the server's key, so tables of one name on two servers are claimed apart.
    claim.Claim(m_session->ServerKey() + "\n" + m_table.name, m_table.name);
    if (claim.Exclusive()) {
        // The claim's lock stands for this process; this one for every copy of the program.
        m_serverLock = TMariaTableLock::Acquire(m_session, m_table.name, m_table.name);
    }
    m_columns = ReadColumns(*m_session, m_table);
    for (const auto& column : m_columns) m_defs.push_back(column.def);
    m_info = ReadTableInfo(*m_session, m_table);
    m_reader = std::make_unique<TMariaReader>(m_session, SelectQuery(m_table, m_columns), m_table.name);
    m_writer = std::make_unique<TMariaWriter>(m_session, m_table, m_columns, claim.Options());
}

void TMariaTable::First() {
    m_writer->Finish();
    m_reader->Restart();
}

TStoredValue TMariaTable::Stored(int column) {
    if (m_reader->Eof() || m_reader->IsNull(column)) return TStoredValue::Null();
    return StoredFromText(m_columns[static_cast<std::size_t>(column)], m_reader->Value(column));
}

void TMariaTable::CheckTransactional() const {
    if (!m_info.transactional) {
        throw EDatabaseError(Format(msg::kNotTransactional, {m_table.name, m_info.engine}));
    }
}

void TMariaTable::Empty() {
    CheckTransactional();
    m_writer->Finish();
    m_reader->Stop();
    // The writer is finished and the reader stopped before the DELETE, which runs on the same
    // session.
    m_session->Exec("DELETE FROM " + m_table.QualifiedName(), m_table.name);
    m_writer->RestartNumbering();
}

void TMariaTable::Insert(const TWrittenColumns& written, std::vector<TVariant>& row) {
    CheckTransactional();
    m_reader->Stop();
    m_writer->Insert(written, row);
}

}  // namespace dbaccess::mariadb
