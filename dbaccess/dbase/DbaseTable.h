#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "DbaseReader.h"
#include "dbaccess/Driver.h"
#include "dbaccess/ExclusiveUse.h"

namespace dbaccess::dbase {

// A dBASE or FoxPro table of a folder, open for reading. Exclusive use locks the file
// against a second open in other processes (the claim's lock keeps this one
// out); the lock goes when the table does.
class TDbaseTable : public TDriverTable {
public:
    // The text's code page is the one a .cpg file beside the table names, else
    // `aliasCharset`, else the one the table's header names (dBASE 7's
    // language driver name, the language driver byte), else Windows 1252. Fails when the folder has no such table
    // ("Tabela não encontrada: '%s'"), when it is in use ("Tabela em uso: '%s'"), and naming the file when it is
    // damaged, its memo file is missing or its code page unknown.
    TDbaseTable(const std::filesystem::path& folder, const std::string& tableName, TTableClaim& claim,
                const std::optional<std::string>& aliasCharset);

    const std::vector<TFieldDef>& FieldDefs() const override { return m_reader->FieldDefs(); }
    // The table reads its own files and shares nothing with other tables.
    const void* Sharing() const override { return this; }
    void First() override { m_reader->First(); }
    void Next() override { m_reader->Next(); }
    bool Eof() const override { return m_reader->Eof(); }
    TStoredValue Stored(int column) override { return m_reader->Stored(column); }
    // The header's record count, deleted records included.
    std::optional<std::int64_t> EstimatedRowCount() const override;
    // The files are only read: both fail and leave them untouched.
    void Empty() override;
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override;

private:
    std::string m_name;
    std::optional<TDbaseReader> m_reader;
};

}  // namespace dbaccess::dbase
