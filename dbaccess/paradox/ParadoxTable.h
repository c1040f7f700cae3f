#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ParadoxReader.h"
#include "dbaccess/folder/FolderTable.h"

namespace dbaccess::paradox {

// A Paradox table of a folder, open for reading.
class TParadoxTable : public folder::TFolderTable {
public:
    // The text's code page follows folder::TextCodePage, the header's being
    // the code page it names, else DOS 437. Fails naming the file when it is
    // damaged or its code page unknown, and with
    // ENoRights when it is protected and no password of the session opens it.
    TParadoxTable(folder::TTableFile table, const std::optional<std::string>& aliasCharset);

    const std::vector<TFieldDef>& FieldDefs() const override { return m_reader->FieldDefs(); }
    void First() override { m_reader->First(); }
    void Next() override { m_reader->Next(); }
    bool Eof() const override { return m_reader->Eof(); }
    TStoredValue Stored(int column) override { return m_reader->Stored(column); }
    // The header's record count.
    std::optional<std::int64_t> EstimatedRowCount() const override;

private:
    std::optional<TParadoxReader> m_reader;
};

}  // namespace dbaccess::paradox
