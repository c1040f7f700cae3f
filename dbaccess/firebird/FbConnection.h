#pragma once

#include <memory>

#include "FbSession.h"
#include "dbaccess/Driver.h"
#include "dbaccess/CodePage.h"

namespace dbaccess::firebird {

class TFbConnection : public TDriverConnection {
public:
    // Text of character set NONE is read and written in `noneCodePage`, when not null.
    TFbConnection(std::shared_ptr<TFbSession> session, std::unique_ptr<TCodePage> noneCodePage)
        : m_noneCodePage(std::move(noneCodePage)), m_session(std::move(session)) {}

    TCapabilities Capabilities() const override { return {"FIREBIRD"}; }
    void StartTransaction() override { m_session->StartTransaction(); }
    void Commit() override { m_session->Commit(); }
    void Rollback() override { m_session->Rollback(); }
    bool InTransaction() const override { return m_session->InTransaction(); }
    std::vector<std::string> TableNames() override;
    std::unique_ptr<TDriverTable> OpenTable(const std::string& tableName, TTableClaim& claim) override;

private:
    // Before the session, which the tables outlive the connection with.
    std::unique_ptr<TCodePage> m_noneCodePage;
    std::shared_ptr<TFbSession> m_session;
};

}  // namespace dbaccess::firebird
