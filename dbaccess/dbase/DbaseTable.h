#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DbaseReader.h"
#include "dbaccess/folder/FolderTable.h"

namespace dbaccess::dbase {

// A dBASE or FoxPro table of a folder, open for reading.
class TDbaseTable : public folder::TFolderTable {
public:
    // The text's code page follows folder::TextCodePage, the header's being
    // dBASE 7's language driver name, else the language driver byte's, else
    // Windows 1252. Fails naming the file when it is damaged, its memo file is
    // missing or its code page unknown.
    TDbaseTable(folder::TTableFile table, const std::optional<std::string>& aliasCharset);

    const std::vector<TFieldDef>& FieldDefs() const override { return m_reader->FieldDefs(); }
    void First() override { m_reader->First(); }
    void Next() override { m_reader->Next(); }
    bool Eof() const override { return m_reader->Eof(); }
    TStoredValue Stored(int column) override { return m_reader->Stored(column); }
    // The header's record count, deleted records included.
    std::optional<std::int64_t> EstimatedRowCount() const override;

private:
    std::optional<TDbaseReader> m_reader;
};

}  // namespace dbaccess::dbase
