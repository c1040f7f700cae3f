#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/Driver.h"

namespace testsupport {

// A driver's connection as it is, but for the tables it opens, which each go
// through `decorate`: the tests' stand-ins that slow or watch a real driver.
class TDecoratedConnection : public dbaccess::TDriverConnection {
public:
    using TDecorate = std::function<std::unique_ptr<dbaccess::TDriverTable>(std::unique_ptr<dbaccess::TDriverTable>)>;

    TDecoratedConnection(std::unique_ptr<dbaccess::TDriverConnection> connection, TDecorate decorate)
        : m_connection(std::move(connection)), m_decorate(std::move(decorate)) {}

    dbaccess::TCapabilities Capabilities() const override { return m_connection->Capabilities(); }
    void StartTransaction() override { m_connection->StartTransaction(); }
    void Commit() override { m_connection->Commit(); }
    void Rollback() override { m_connection->Rollback(); }
    bool InTransaction() const override { return m_connection->InTransaction(); }
    std::vector<std::string> TableNames() override { return m_connection->TableNames(); }
    std::unique_ptr<dbaccess::TDriverTable> OpenTable(const std::string& tableName,
                                                      dbaccess::TTableClaim& claim) override {
        return m_decorate(m_connection->OpenTable(tableName, claim));
    }

private:
    std::unique_ptr<dbaccess::TDriverConnection> m_connection;
    TDecorate m_decorate;
};

}  // namespace testsupport
