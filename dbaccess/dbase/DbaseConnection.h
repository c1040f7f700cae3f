#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "dbaccess/Driver.h"

namespace dbaccess::dbase {

// A folder of dBASE tables: a local database, read only, without transactions.
class TDbaseConnection : public TDriverConnection {
public:
    // `charset`: the alias's code page for tables whose own files do not name one.
    TDbaseConnection(std::filesystem::path folder, std::optional<std::string> charset)
        : m_folder(std::move(folder)), m_charset(std::move(charset)) {}

    TCapabilities Capabilities() const override { return {"STANDARD", false}; }
    // Fails: the tables are only read.
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override {}
    bool InTransaction() const override { return false; }
    std::vector<std::string> TableNames() override;
    std::unique_ptr<TDriverTable> OpenTable(const std::string& tableName, TTableClaim& claim) override;

private:
    std::filesystem::path m_folder;
    std::optional<std::string> m_charset;
};

}  // namespace dbaccess::dbase
