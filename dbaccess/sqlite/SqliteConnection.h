/*
 * Declares the driver connection for an SQLite file. It holds a handle shared with its tables, and
 * InTransaction asks that handle whether this connection's own address owns the transaction, so
 * the answer is for this connection alone even when others use the same handle.
 */
#pragma once

#include <memory>

#include "SqliteHandle.h"
#include "SqliteTable.h"
#include "dbaccess/Driver.h"

namespace dbaccess::sqlite {

class TSqliteConnection : public TDriverConnection {
public:
    // `openTables` are the driver's, which every table of this connection joins.
    TSqliteConnection(std::shared_ptr<TSqliteHandle> handle, std::shared_ptr<TOpenTables> openTables)
        : m_handle(std::move(handle)), m_openTables(std::move(openTables)) {}
    ~TSqliteConnection() override;

    TCapabilities Capabilities() const override { return {"SQLITE"}; }
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return m_handle->OwnsTransaction(this); }
    std::vector<std::string> TableNames() override;
    std::unique_ptr<TDriverTable> OpenTable(const std::string& tableName, TTableClaim& claim) override;

private:
    std::shared_ptr<TSqliteHandle> m_handle;
    std::shared_ptr<TOpenTables> m_openTables;
};

}  // namespace dbaccess::sqlite
