#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FolderTable.h"

namespace dbaccess::folder {

// One format of local tables, as the folder's registry holds it: the folder
// lists, resolves, claims and locks its table files, and the format reads them.
struct TTableFormat {
    // Opens a table file the folder found and locked as the format's table.
    // `aliasCharset` is the alias's code page (LANGDRIVER), for TextCodePage.
    // Fails naming the file when it is not a table of the format or is damaged,
    // or when a companion it needs (a memo file) is missing.
    using TOpen =
        std::function<std::unique_ptr<TFolderTable>(TTableFile table, const std::optional<std::string>& aliasCharset)>;

    // The extensions of its table files (".dbf"), matched in any case; its
    // companions (memo files, a .cpg) are the format's to find, with FindCompanion.
    std::vector<std::string> extensions;
    TOpen open;
};

// The formats of a folder, in the order that decides which table a name
// without extension opens when files of two formats share it.
using TTableFormats = std::vector<TTableFormat>;

}  // namespace dbaccess::folder
