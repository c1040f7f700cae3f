/*
 * Adapts one shared TPgSession to the driver's connection interface. Transaction calls pass
 * straight to the session, and each opened table holds the same session, so the tables and the
 * connection see one transaction.
 */
#pragma once

#include <memory>

#include "PgSession.h"
#include "dbaccess/Driver.h"

namespace dbaccess::postgresql {

class TPgConnection : public TDriverConnection {
public:
    explicit TPgConnection(std::shared_ptr<TPgSession> session) : m_session(std::move(session)) {}

    TCapabilities Capabilities() const override { return {"POSTGRESQL"}; }
    void StartTransaction() override { m_session->StartTransaction(); }
    void Commit() override { m_session->Commit(); }
    void Rollback() override { m_session->Rollback(); }
    bool InTransaction() const override { return m_session->InTransaction(); }
    std::vector<std::string> TableNames() override;
    std::unique_ptr<TDriverTable> OpenTable(const std::string& tableName, TTableClaim& claim) override;

private:
    std::shared_ptr<TPgSession> m_session;
};

}  // namespace dbaccess::postgresql
