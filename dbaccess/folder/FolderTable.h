#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/CodePage.h"
#include "ReadOnlyFile.h"
#include "dbaccess/Driver.h"

namespace dbaccess::folder {

// A table file of the folder, found for a typed name, claimed and open for
// reading, locked for the claim's kind of use.
struct TTableFile {
    std::filesystem::path path;
    std::string shownName;  // as the folder lists it
    TReadOnlyFile file;
};

// A table of a folder of local tables, which each format's table derives
// from: the files are only read, and each table reads its own.
class TFolderTable : public TDriverTable {
public:
    // `shownName` is how refusals name the table.
    explicit TFolderTable(std::string shownName) : m_name(std::move(shownName)) {}

    // The table reads its own files and shares nothing with other tables.
    const void* Sharing() const final { return this; }
    // The files are only read: both fail naming the table and leave them untouched.
    void Empty() final;
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) final;

private:
    std::string m_name;
};

// The code page of a table's text, the same rule for every format: the one a
// .cpg file beside the table names, else the alias's (`aliasCharset`), else
// `headerCharset`, the one the table's own file names or the format's default.
// Fails naming the file whose code page iconv does not know (`fileName` for
// the alias's or the header's).
TCodePage TextCodePage(const std::filesystem::path& table, const std::optional<std::string>& aliasCharset,
                       const std::string& headerCharset, const std::string& fileName);

}  // namespace dbaccess::folder
