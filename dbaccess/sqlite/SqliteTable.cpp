/*
 * Gives the driver's table over an SQLite file: reading steps one prepared select row by row,
 * writing goes through the writer, and a copy from another open SQLite table of the same driver
 * runs inside SQLite. A read can be let go of between rows by resetting the select, which frees
 * the file's read lock, while m_position keeps the row so the next Next or Stored reads afresh up
 * to it; HoldReadWithoutRow instead keeps the lock with a schema read. A table joins the shared
 * TOpenTables once built and leaves it when destroyed, so CopyFrom finds its source by identity.
 */
#include "SqliteTable.h"

#include <sqlite3.h>

#include <algorithm>

#include "SqliteCatalog.h"
#include "SqliteCopy.h"
#include "SqliteValues.h"
#include "dbaccess/Text.h"

namespace dbaccess::sqlite {

void TOpenTables::Add(TSqliteTable& table) {
    std::lock_guard lock(m_mutex);
    m_tables.push_back(&table);
}

void TOpenTables::Remove(TSqliteTable& table) noexcept {
    std::lock_guard lock(m_mutex);
    std::erase(m_tables, &table);
}

// Matches by address, so a table of another driver, or one already destroyed and removed, gives
// null.
TSqliteTable* TOpenTables::Find(const TDriverTable& table) const {
    std::lock_guard lock(m_mutex);
    for (TSqliteTable* open : m_tables) {
        const TDriverTable* asDriverTable = open;
        if (asDriverTable == &table) return open;
    }
    return nullptr;
}

TSqliteTable::TSqliteTable(std::shared_ptr<TSqliteHandle> handle, std::shared_ptr<TOpenTables> openTables,
                           const std::string& tableName, TTableClaim& claim)
    : m_handle(std::move(handle)), m_openTables(std::move(openTables)) {
    m_name = ResolveTable(*m_handle, tableName);
    // The key joins the file's identity and the table's case key, so the same name in two files
    // makes two separate claims.
    claim.Claim(m_handle->FileIdentity() + "\n" + CaseKey(m_name), m_name);
    TSqliteColumns columns = ReadColumns(*m_handle, m_name);
    m_defs = std::move(columns.defs);
    m_select = m_handle->Prepare(columns.select);
    m_orderBy = std::move(columns.orderBy);
    m_hasDefault = std::move(columns.hasDefault);
    for (const auto& def : m_defs) m_readKinds.push_back(ReadKind(def.type));
    m_writer = std::make_unique<TSqliteWriter>(m_handle, m_name, m_defs, claim.Options());
    m_estimatedRows = StatisticsRowCount(*m_handle, m_name);
    // The first row is read here, so a new table stands on row 1, or at Eof when it is empty.
    First();
    // Registered last: if any step above throws, the table never enters the list and no pointer to
    // it is left behind.
    m_openTables->Add(*this);
}

TSqliteTable::~TSqliteTable() {
    m_openTables->Remove(*this);
}

void TSqliteTable::First() {
    LetGoOfHold();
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
        // m_position counts the rows this select has returned since First; Resume steps back to
        // it.
        ++m_position;
        return;
    }
    m_eof = true;
    // A finished read holds no lock on the file.
    sqlite3_reset(m_select.get());
    // The reset comes before check, so the lock is let go whatever rc it is given.
    check(m_handle->Db(), rc);
}

void TSqliteTable::StopReading() {
    LetGoOfHold();
    sqlite3_reset(m_select.get());
    m_released = false;
    m_eof = true;
}

void TSqliteTable::ReleaseRead() noexcept {
    // m_position is kept, so a later Next or Stored reads afresh to that row.
    LetGoOfHold();
    // A statement that stands on a row keeps the file's read lock until it is reset.
    if (m_eof || m_released) return;
    sqlite3_reset(m_select.get());
    m_released = true;
}

void TSqliteTable::HoldReadWithoutRow() {
    if (m_eof || m_released) return;
    // Prepared on first use only, then kept and reset for each later hold.
    if (!m_hold) m_hold = m_handle->Prepare("SELECT 1 FROM sqlite_schema");
    if (sqlite3_step(m_hold.get()) != SQLITE_ROW) {
        sqlite3_reset(m_hold.get());
        return;  // the row keeps holding it
    }
    // Both flags are set, so a later read still resumes by position, and LetGoOfHold ends the
    // schema read when First runs again.
    m_holding = true;
    sqlite3_reset(m_select.get());
    m_released = true;
}

void TSqliteTable::LetGoOfHold() noexcept {
    if (!m_holding) return;
    sqlite3_reset(m_hold.get());
    m_holding = false;
}

void TSqliteTable::Resume() {
    // Example: released on row 3, First stands on row 1 and two Steps bring it to row 3; rows
    // deleted since then may leave it at Eof instead. Every row up to the one saved is read again.
    const std::uint64_t row = m_position;
    First();
    while (!m_eof && m_position < row) Step();
}

TStoredValue TSqliteTable::Stored(int column) {
    if (m_released) Resume();
    if (m_eof) return TStoredValue::Null();
    // column indexes m_readKinds, built one per field def, so it must be below FieldDefs().size().
    return StoredValue(m_select.get(), column, m_readKinds[static_cast<std::size_t>(column)]);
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
    // Writing ends reading: after an Insert the table is at Eof until First is called.
    if (!m_eof) StopReading();
    m_writer->Insert(written, row);
}

TCopySource TSqliteTable::AsCopySource() const {
    // The last value is true while the source's read is still held: standing on a row of an
    // unreset select, or kept by the schema read after HoldReadWithoutRow.
    return {*m_handle, m_name, m_orderBy, m_defs, m_readKinds, !m_eof && (!m_released || m_holding)};
}

TCopyDestination TSqliteTable::AsCopyDestination() const {
    return {*m_handle, m_name, m_defs, m_hasDefault};
}

bool TSqliteTable::CanCopyFrom(const TDriverTable& source, const std::vector<TColumnPair>& pairs) const {
    const TSqliteTable* from = m_openTables->Find(source);
    return from && CanCopyInSqlite(from->AsCopySource(), AsCopyDestination(), pairs);
}

bool TSqliteTable::CopyFrom(TDriverTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) {
    TSqliteTable* from = m_openTables->Find(source);
    if (!from || !CanCopyInSqlite(from->AsCopySource(), AsCopyDestination(), pairs)) return false;
    if (!m_eof) StopReading();
    // SQLite reads the source itself: the source's row need not be held beside it.
    from->HoldReadWithoutRow();
    m_writer->Discard();
    // AsCopySource is taken again after the hold; its last value stays true either way, since a
    // hold that fails leaves the select on its row.
    return CopyInSqlite(from->AsCopySource(), AsCopyDestination(), pairs, transfer);
}

}  // namespace dbaccess::sqlite
