/*
 * Runs one SQLite connection's transactions and catalog calls on a handle it shares, which records
 * which connection owns the open transaction; each table it opens gets the same handle and the
 * driver's open tables.
 */
#include "SqliteConnection.h"

#include "SqliteCatalog.h"
#include "SqliteTable.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::sqlite {

// Only a transaction this connection owns is rolled back here, and a failure is swallowed so that
// the destructor does not throw.
TSqliteConnection::~TSqliteConnection() {
    if (!InTransaction()) return;
    try {
        m_handle->RollbackTransaction();
    } catch (const std::exception&) {
        // Closing the file ends the transaction all the same.
    }
}

void TSqliteConnection::StartTransaction() {
    m_handle->BeginTransaction(this);
}

void TSqliteConnection::Commit() {
    if (!InTransaction()) throw EDatabaseError(msg::kNoTransaction);
    m_handle->CommitTransaction();
}

void TSqliteConnection::Rollback() {
    if (InTransaction()) m_handle->RollbackTransaction();
}

std::vector<std::string> TSqliteConnection::TableNames() {
    return sqlite::TableNames(*m_handle);
}

std::unique_ptr<TDriverTable> TSqliteConnection::OpenTable(const std::string& tableName, TTableClaim& claim) {
    return std::make_unique<TSqliteTable>(m_handle, m_openTables, tableName, claim);
}

}  // namespace dbaccess::sqlite
