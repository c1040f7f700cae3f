/*
 * Serves a folder of dBASE tables as a read-only connection. Listing and opening tables go to the
 * catalog and table code, and starting or committing a transaction always throws.
 */
#include "DbaseConnection.h"

#include "DbaseCatalog.h"
#include "DbaseMessages.h"
#include "DbaseTable.h"
#include "dbaccess/Messages.h"

namespace dbaccess::dbase {

void TDbaseConnection::StartTransaction() {
    throw EDatabaseError(msg::kNoTransactions);
}

void TDbaseConnection::Commit() {
    throw EDatabaseError(dbaccess::msg::kNoTransaction);
}

std::vector<std::string> TDbaseConnection::TableNames() {
    return dbase::TableNames(m_folder);
}

std::unique_ptr<TDriverTable> TDbaseConnection::OpenTable(const std::string& tableName, TTableClaim& claim) {
    return std::make_unique<TDbaseTable>(m_folder, tableName, claim, m_charset);
}

}  // namespace dbaccess::dbase
