/*
 * Lists tables through the catalog query and opens each one as a TPgTable sharing this
 * connection's session.
 */
#include "PgConnection.h"

#include "PgCatalog.h"
#include "PgTable.h"

namespace dbaccess::postgresql {

std::vector<std::string> TPgConnection::TableNames() {
    return VisibleTableNames(*m_session);
}

std::unique_ptr<TDriverTable> TPgConnection::OpenTable(const std::string& tableName, TTableClaim& claim) {
    return std::make_unique<TPgTable>(m_session, tableName, claim);
}

}  // namespace dbaccess::postgresql
