/*
 * Adapts a MariaDB session to the driver's connection interface: each transaction call forwards to
 * the session, which is held through a shared pointer and handed to each table OpenTable creates.
 */
#pragma once

#include <memory>

#include "MariaSession.h"
#include "dbaccess/Driver.h"

namespace dbaccess::mariadb {

class TMariaConnection : public TDriverConnection {
public:
    explicit TMariaConnection(std::shared_ptr<TMariaSession> session) : m_session(std::move(session)) {}

    // Only the first field of the capabilities is given; the rest keep their defaults.
    TCapabilities Capabilities() const override { return {"MYSQL"}; }
    void StartTransaction() override { m_session->StartTransaction(); }
    void Commit() override { m_session->Commit(); }
    void Rollback() override { m_session->Rollback(); }
    bool InTransaction() const override { return m_session->InTransaction(); }
    std::vector<std::string> TableNames() override;
    std::unique_ptr<TDriverTable> OpenTable(const std::string& tableName, TTableClaim& claim) override;

private:
    std::shared_ptr<TMariaSession> m_session;
};

}  // namespace dbaccess::mariadb
