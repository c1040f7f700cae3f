#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TableFormat.h"

namespace dbaccess::folder {

// The tables of a folder: the stems of its files with an extension of one of
// the formats (in any case), ordered by name without regard to case. A stem
// that is not UTF-8 shows as its Windows-1252 reading, made distinct from the
// other names when it reads like one of them; two files of one stem (a.dbf and
// a.DBF, or files of two formats) show their whole names. Fails naming the
// folder when it cannot be read.
std::vector<std::string> TableNames(const std::filesystem::path& folder, const TTableFormats& formats);

// A path as messages show it: each part that is not UTF-8 as its Windows-1252 reading.
std::string ShownPath(const std::filesystem::path& path);

struct TFoundTable {
    std::filesystem::path path;
    std::string shownName;  // as TableNames lists it
    std::size_t format;     // its index in the formats
};

// The file of the table `tableName`, given as TableNames lists it or as its
// file's stem, with or without the extension, resolved by the core's rules
// (the file's own bytes only exactly; between two files that match alike, the
// one of the earlier format); nullopt when there is none. Only files the
// folder lists can match, so a name never reaches outside it.
std::optional<TFoundTable> FindTable(const std::filesystem::path& folder, const TTableFormats& formats,
                                     const std::string& tableName);

// The file beside `table` with the same stem and the extension `extension`
// (".dbt", ".cpg"): the same bytes first, else both in any case; nullopt when
// there is none.
std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& table, const std::string& extension);

}  // namespace dbaccess::folder
