/*
 * Lists base tables through the shared session, and opens a table by passing the session, the
 * typed name and the claim to TMariaTable.
 */
#include "MariaConnection.h"

#include "MariaCatalog.h"
#include "MariaTable.h"

namespace dbaccess::mariadb {

std::vector<std::string> TMariaConnection::TableNames() {
    return BaseTableNames(*m_session);
}

std::unique_ptr<TDriverTable> TMariaConnection::OpenTable(const std::string& tableName, TTableClaim& claim) {
    return std::make_unique<TMariaTable>(m_session, tableName, claim);
}

}  // namespace dbaccess::mariadb
