#include "SqliteConnection.h"

#include <sqlite3.h>

#include "SqliteCatalog.h"
#include "SqliteTable.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::sqlite {

TSqliteConnection::~TSqliteConnection() {
    if (InTransaction()) {
        sqlite3_exec(m_handle->Db(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_handle->TransactionOwner = nullptr;
        m_handle->DetachSource();
    }
}

void TSqliteConnection::StartTransaction() {
    if (m_handle->TransactionOwner) throw EDatabaseError(msg::kTransactionActive);
    // EXCLUSIVE shuts out other writers and readers for the whole copy: a reader
    // that another program keeps open would otherwise make every spill of the
    // page cache wait out the busy timeout, and the commit after it. So another
    // program's open transaction fails the start, after the busy timeout, instead.
    m_handle->ExecuteWaiting("BEGIN EXCLUSIVE");
    m_handle->TransactionOwner = this;
    m_handle->FailedWrite.clear();
    // References are checked at the commit, so a referenced table can be emptied
    // and refilled; the setting ends with the transaction.
    m_handle->Execute("PRAGMA defer_foreign_keys = ON");
}

void TSqliteConnection::Commit() {
    if (!InTransaction()) throw EDatabaseError(msg::kNoTransaction);
    if (!m_handle->FailedWrite.empty()) throw EDatabaseError(m_handle->FailedWrite);
    m_handle->CheckTransaction();
    m_handle->ExecuteWaiting("COMMIT");
    m_handle->TransactionOwner = nullptr;
    m_handle->DetachSource();
}

void TSqliteConnection::Rollback() {
    if (!InTransaction()) return;
    m_handle->TransactionOwner = nullptr;
    if (!sqlite3_get_autocommit(m_handle->Db())) m_handle->Execute("ROLLBACK");
    m_handle->DetachSource();
}

std::vector<std::string> TSqliteConnection::TableNames() {
    return sqlite::TableNames(*m_handle);
}

std::unique_ptr<TDriverTable> TSqliteConnection::OpenTable(const std::string& tableName, TTableClaim& claim) {
    return std::make_unique<TSqliteTable>(m_handle, tableName, claim);
}

}  // namespace dbaccess::sqlite
