#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "TableFormat.h"
#include "dbaccess/Driver.h"

namespace dbaccess::folder {

// A folder of local tables of the registry's formats: a local database, read
// only, without transactions.
class TFolderConnection : public TDriverConnection {
public:
    // `charset`: the alias's code page for tables whose own files do not name one.
    TFolderConnection(std::filesystem::path folder, std::optional<std::string> charset,
                      std::shared_ptr<const TTableFormats> formats)
        : m_folder(std::move(folder)), m_charset(std::move(charset)), m_formats(std::move(formats)) {}

    TCapabilities Capabilities() const override { return {"STANDARD", false}; }
    // Fails: the tables are only read.
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override {}
    bool InTransaction() const override { return false; }
    std::vector<std::string> TableNames() override;
    // Finds the table's file, claims it, opens and locks it (exclusive use also
    // keeps other processes out) and hands it to its format. Fails when the
    // folder has no such table ("Tabela não encontrada: '%s'"), when it is in
    // use ("Tabela em uso: '%s'"), and as the format's open fails.
    std::unique_ptr<TDriverTable> OpenTable(const std::string& tableName, TTableClaim& claim) override;

private:
    std::filesystem::path m_folder;
    std::optional<std::string> m_charset;
    std::shared_ptr<const TTableFormats> m_formats;
};

}  // namespace dbaccess::folder
