#include "SqliteTable.h"

#include <sqlite3.h>

#include "SqliteCatalog.h"
#include "SqliteCopy.h"
#include "SqliteValues.h"
#include "dbaccess/Text.h"

namespace dbaccess::sqlite {

TSqliteTable::TSqliteTable(std::shared_ptr<TSqliteHandle> handle, const std::string& tableName, TTableClaim& claim)
    : m_handle(std::move(handle)) {
    m_name = ResolveTable(*m_handle, tableName);
    claim.Claim(m_handle->FileIdentity() + "\n" + CaseKey(m_name), m_name);
    TSqliteColumns columns = ReadColumns(*m_handle, m_name);
    m_defs = std::move(columns.defs);
    m_select = m_handle->Prepare(columns.select);
    m_orderBy = std::move(columns.orderBy);
    m_hasDefault = std::move(columns.hasDefault);
    for (const auto& def : m_defs) m_textColumns.push_back(ReadsAsText(def.type));
    m_writer = std::make_unique<TSqliteWriter>(m_handle, m_name, m_defs);
    m_estimatedRows = StatisticsRowCount(*m_handle, m_name);
    First();
}

void TSqliteTable::First() {
    sqlite3_reset(m_select.get());
    m_released = false;
    m_position = 0;
    Step();
}

void TSqliteTable::Next() {
    if (m_released) Resume();
    if (!m_eof) Step();
}

void TSqliteTable::Step() {
    int rc = sqlite3_step(m_select.get());
    if (rc == SQLITE_ROW) {
        m_eof = false;
        ++m_position;
        return;
    }
    m_eof = true;
    // A finished read holds no lock on the file.
    sqlite3_reset(m_select.get());
    check(m_handle->Db(), rc);
}

void TSqliteTable::StopReading() {
    sqlite3_reset(m_select.get());
    m_released = false;
    m_eof = true;
}

void TSqliteTable::ReleaseRead() noexcept {
    // A statement that stands on a row keeps the file's read lock until it is reset.
    if (m_eof || m_released) return;
    sqlite3_reset(m_select.get());
    m_released = true;
}

void TSqliteTable::Resume() {
    const std::uint64_t row = m_position;
    First();
    while (!m_eof && m_position < row) Step();
}

void TSqliteTable::Read(int column, TVariant& out) {
    if (m_released) Resume();
    if (m_eof) {
        out = TNull{};
        return;
    }
    auto index = static_cast<std::size_t>(column);
    ReadValue(m_select.get(), column, m_defs[index], m_textColumns[index] != 0, out);
}

void TSqliteTable::Empty() {
    StopReading();
    m_writer->Discard();
    m_handle->CheckTransaction();
    // SQLite empties a whole table in one step of its program, seconds for
    // millions of rows.
    m_handle->ExecuteWaiting("DELETE FROM " + QuoteIdentifier(m_name));
}

void TSqliteTable::Insert(const TWrittenColumns& written, std::vector<TVariant>& row) {
    if (!m_eof) StopReading();
    m_writer->Insert(written, row);
}

bool TSqliteTable::CanCopyFrom(const TDriverTable& source, const std::vector<TColumnPair>& pairs) const {
    const auto* from = dynamic_cast<const TSqliteTable*>(&source);
    return from && CanCopyInSqlite(*from, *this, pairs);
}

bool TSqliteTable::CopyFrom(TDriverTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) {
    auto* from = dynamic_cast<TSqliteTable*>(&source);
    if (!from || !CanCopyInSqlite(*from, *this, pairs)) return false;
    if (!m_eof) StopReading();
    m_writer->Discard();
    return CopyInSqlite(*from, *this, pairs, transfer);
}

}  // namespace dbaccess::sqlite
