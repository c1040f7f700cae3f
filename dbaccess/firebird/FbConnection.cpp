/*
 * Lists the user tables through the catalog and opens each as a TFbTable that shares the session
 * and borrows the NONE code page.
 */
#include "FbConnection.h"

#include "FbCatalog.h"
#include "FbTable.h"

namespace dbaccess::firebird {

std::vector<std::string> TFbConnection::TableNames() {
    return UserTableNames(*m_session);
}

std::unique_ptr<TDriverTable> TFbConnection::OpenTable(const std::string& tableName, TTableClaim& claim) {
    return std::make_unique<TFbTable>(m_session, tableName, claim, m_noneCodePage.get());
}

}  // namespace dbaccess::firebird
