/*
 * Opens a server table for the engine. The constructor resolves the table and claims it in this
 * process. When the claim is exclusive it also takes a server-wide lock. It then reads the columns
 * and the row estimate, chooses one row format, and builds a reader over a key-ordered SELECT and
 * a writer. Reader and writer share one session, so First finishes writing before reading again,
 * and Empty and Insert stop the read before they write.
 */
#include "PgTable.h"

#include <libpq-fe.h>

#include <algorithm>

#include "PgBinaryValues.h"
#include "PgTextValues.h"
#include "PgValues.h"

namespace dbaccess::postgresql {

namespace {

// Key columns are those with a keyPosition above 0, sorted by it: a with position 2 and b with 1
// give "ORDER BY b, a"; with no key column the query has no ORDER BY.
std::string SelectQuery(const TPgTableRef& table, const std::vector<TPgColumn>& columns) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += SelectExpression(columns[i]);
    }
    sql += " FROM " + table.QualifiedName();
    std::vector<const TPgColumn*> key;
    for (const auto& column : columns) {
        if (column.keyPosition > 0) key.push_back(&column);
    }
    std::sort(key.begin(), key.end(),
              [](const TPgColumn* a, const TPgColumn* b) { return a->keyPosition < b->keyPosition; });
    for (std::size_t i = 0; i < key.size(); ++i) {
        sql += i == 0 ? " ORDER BY " : ", ";
        sql += QuoteIdentifier(key[i]->def.name);
    }
    return sql;
}

}  // namespace

TPgTable::TPgTable(std::shared_ptr<TPgSession> session, const std::string& tableName, TTableClaim& claim)
    : m_session(std::move(session)), m_table(ResolveTable(*m_session, tableName)) {
    // Server key, schema and name joined by newlines form the claim's key, so the same name on
    // another server is another claim.
    claim.Claim(m_session->ServerKey() + "\n" + m_table.schema + "\n" + m_table.name, m_table.displayName);
    if (claim.Exclusive()) {
        // The claim's lock stands for this process; this one for every copy of the program.
        m_serverLock = TPgTableLock::Acquire(m_session, m_table.oid, m_table.displayName);
    }
    m_columns = ReadColumns(*m_session, m_table);
    for (const auto& column : m_columns) m_defs.push_back(column.def);
    m_estimatedRows = EstimatedRows(*m_session, m_table);
    // Decided once here, and both the reader and the writer receive it.
    m_format = TableFormat(m_columns, PQserverVersion(m_session->Conn()), claim.Options());
    m_reader = std::make_unique<TPgReader>(m_session, SelectQuery(m_table, m_columns), m_table.displayName,
                                           m_columns.size(), m_format);
    // A table with insert rules is written by statements rather than a copy stream.
    m_writer =
        std::make_unique<TPgWriter>(m_session, m_table, m_columns, m_format,
                                    HasInsertRules(*m_session, m_table) ? TPgWriter::wyStatements : TPgWriter::wyCopy);
}

void TPgTable::First() {
    // The writer is finished first, because a copy still open on the shared connection would hold
    // it.
    m_writer->Finish();
    m_reader->Restart();
}

TStoredValue TPgTable::Stored(int column) {
    // Nulls are answered before decoding; decoded bytes land in m_decoded.
    if (m_reader->IsNull(column)) return TStoredValue::Null();
    const TPgColumn& def = m_columns[static_cast<std::size_t>(column)];
    if (m_format == pfBinary) return StoredFromBinary(def, m_reader->Value(column), m_decoded);
    return StoredFromText(def, m_reader->Value(column), m_decoded);
}

void TPgTable::Empty() {
    m_writer->Finish();
    m_reader->Stop();
    // Other sessions still read; the session's lock_timeout bounds the wait.
    if (m_session->InTransaction()) {
        m_session->Exec("LOCK TABLE " + m_table.QualifiedName() + " IN EXCLUSIVE MODE", {}, m_table.displayName);
    }
    m_session->Exec("DELETE FROM " + m_table.QualifiedName(), {}, m_table.displayName);
    // Runs only after the DELETE has succeeded.
    m_writer->RestartNumbering();
}

void TPgTable::Insert(const TWrittenColumns& written, std::vector<TVariant>& row) {
    // The read is stopped before any row goes out on the same session.
    m_reader->Stop();
    m_writer->Insert(written, row);
}

}  // namespace dbaccess::postgresql
