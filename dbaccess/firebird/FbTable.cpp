/*
 * Turns one table of a Firebird database into the driver's table interface over a session shared
 * with the connection and other tables. The constructor resolves the relation, claims it and, when
 * the claim is exclusive, reserves it in the session's copy transactions. It then reads the
 * columns and a row estimate and builds a reader over a key-ordered SELECT and a writer of
 * inserts, both on the same session. Operations that reread or delete call the writer's Finish
 * before restarting the reader. Empty and CopyFrom behave differently depending on whether the
 * session has a copy's transaction active.
 */
#include "FbTable.h"

#include <algorithm>

#include "FbKeyRuns.h"
#include "FbServerCopy.h"
#include "dbaccess/Text.h"

namespace dbaccess::firebird {

namespace {

// Lists every column in the order of m_columns, so the reader's field i belongs to column i, which
// Stored relies on. It then orders by the key columns sorted by keyPosition; a keyPosition of 0
// means the column is not in the key. For example, columns A (key 2), B (0) and C (key 1) give
// SELECT A, B, C FROM T ORDER BY C, A, all quoted. A table without a key gets no ORDER BY.
std::string SelectQuery(const std::string& relation, const std::vector<TFbColumn>& columns) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += QuoteIdentifier(columns[i].def.name);
    }
    sql += " FROM " + QuoteIdentifier(relation);
    std::vector<const TFbColumn*> key;
    for (const auto& column : columns) {
        if (column.keyPosition > 0) key.push_back(&column);
    }
    std::sort(key.begin(), key.end(),
              [](const TFbColumn* a, const TFbColumn* b) { return a->keyPosition < b->keyPosition; });
    for (std::size_t i = 0; i < key.size(); ++i) {
        sql += i == 0 ? " ORDER BY " : ", ";
        sql += QuoteIdentifier(key[i]->def.name);
    }
    return sql;
}

}  // namespace

TFbTable::TFbTable(std::shared_ptr<TFbSession> session, const std::string& tableName, TTableClaim& claim,
                   const TCodePage* noneCodePage)
    : m_session(std::move(session)), m_relation(FindTable(*m_session, tableName)), m_noneCodePage(noneCodePage) {
    // The claim key joins the database key and the relation with a newline, so the same relation
    // name in two databases makes two different keys.
    claim.Claim(m_session->DatabaseKey() + "\n" + m_relation, m_relation);
    if (claim.Exclusive()) {
        // The claim's lock stands for this process; the reservation of the
        // copy's transactions for every other connection.
        m_session->Reserve(m_relation, m_relation);
        // Set only after Reserve returns, so the destructor unreserves only what this table
        // reserved.
        m_reserved = true;
    }
    m_columns = ReadColumns(*m_session, m_relation);
    // m_defs mirrors m_columns index for index.
    for (const auto& column : m_columns) m_defs.push_back(column.def);
    m_estimatedRows = EstimatedRows(*m_session, m_relation);
    m_reader = std::make_unique<TFbReader>(m_session, SelectQuery(m_relation, m_columns), m_relation);
    m_writer =
        std::make_unique<TFbWriter>(m_session, m_relation, m_relation, m_columns, claim.Options(), m_noneCodePage);
}

TFbTable::~TFbTable() {
    if (m_reserved) m_session->Unreserve(m_relation);
}

// The writer is finished before the reader restarts, the same order Empty keeps.
void TFbTable::First() {
    m_writer->Finish();
    m_reader->Restart();
}

TStoredValue TFbTable::Stored(int column) {
    // Past the last row, every column reads as null.
    if (m_reader->Eof()) return TStoredValue::Null();
    // The column number indexes m_columns and the reader's fields alike without a range check,
    // which works because SelectQuery keeps the two in the same order.
    const auto index = static_cast<std::size_t>(column);
    return StoredOf(m_columns[index], m_reader->Fields()[index], m_reader->Row(), m_reader->Blobs(), m_noneCodePage,
                    m_decoded);
}

void TFbTable::Empty() {
    m_writer->Finish();
    m_reader->Restart();
    const std::string sql = "DELETE FROM " + QuoteIdentifier(m_relation);
    // Without the copy's transaction, the DELETE runs and commits in a transaction of its own.
    if (!m_session->InTransaction()) return m_session->ExecuteAlone(sql, m_relation);
    const TFbColumn* key = IntegerKey(m_columns);
    // When IntegerKey finds no integer key, a single DELETE runs in the copy's transaction.
    if (!key) return m_session->Execute(m_session->Transaction(), sql, m_relation);
    // The server says nothing while it deletes: a large table goes in runs of
    // its key, so that no statement meets the silence limit. Every row has a
    // key, and the copy's reservation keeps other connections from adding any.
    ForEachKeyRun(*m_session, m_relation, *key, [&](const std::string& condition, std::int64_t) {
        // Each run deletes only the rows its key condition selects, and the callback returns true
        // to go on to the next run.
        m_session->Execute(m_session->Transaction(), sql + " WHERE " + condition, m_relation);
        return true;
    });
}

bool TFbTable::CanCopyFrom(const TDriverTable& source, const std::vector<TColumnPair>& pairs) const {
    // Only another TFbTable can be copied inside the server; any other driver table gives false.
    const auto* from = dynamic_cast<const TFbTable*>(&source);
    return from && CanCopyInServer(*from, *this, pairs);
}

bool TFbTable::CopyFrom(TDriverTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) {
    auto* from = dynamic_cast<TFbTable*>(&source);
    // Returns false without touching the writer unless the source is a TFbTable, a copy's
    // transaction is active and the server copy is possible.
    if (!from || !m_session->InTransaction() || !CanCopyInServer(*from, *this, pairs)) return false;
    m_writer->Finish();
    return CopyInServer(*from, *this, pairs, transfer);
}

void TFbTable::Insert(const TWrittenColumns& written, std::vector<TVariant>& row) {
    m_writer->Insert(written, row);
}

}  // namespace dbaccess::firebird
