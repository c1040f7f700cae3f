#include "dbaccess/Ascii.h"
#include "DbaseCatalog.h"

#include <algorithm>
#include <map>

#include "DbaseMessages.h"
#include "dbaccess/Names.h"
#include "dbaccess/TableNames.h"
#include "dbaccess/Text.h"

namespace dbaccess::dbase {

namespace {

namespace fs = std::filesystem;

// The regular files of the folder, links followed, by file name.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    std::vector<std::string> names;
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::error_code ignored;
        if (entries->is_regular_file(ignored)) names.push_back(entries->path().filename().string());
    }
    if (error) throw EDatabaseError(Format(msg::kFolderUnreadable, {ShownPath(folder), error.message()}));
    return names;
}

// Extensions are ASCII, so their case folds without the locale.
bool HasExtension(const std::string& fileName, const std::string& extension) {
    if (fileName.size() <= extension.size()) return false;
    return EqualsIgnoringAsciiCase(std::string_view(fileName).substr(fileName.size() - extension.size()), extension);
}

std::string Stem(const std::string& fileName, const std::string& extension) {
    return fileName.substr(0, fileName.size() - extension.size());
}

const std::string kTableExtension = ".dbf";

// One table of the folder: its file, and the name the list shows for it.
struct TTableFile {
    std::string fileName;
    std::string stem;
    std::string shown;
    std::string shownFile;  // the shown name with the file's extension
};

// Every table of the folder, each with a shown name of its own.
std::vector<TTableFile> TableFiles(const fs::path& folder) {
    std::vector<TTableFile> tables;
    std::map<std::string, int> stemCount;
    for (auto& fileName : FileNames(folder)) {
        if (!HasExtension(fileName, kTableExtension)) continue;
        std::string stem = Stem(fileName, kTableExtension);
        ++stemCount[stem];
        tables.push_back({std::move(fileName), std::move(stem), {}, {}});
    }
    // Two files of one stem (a.dbf and a.DBF) show their whole names.
    std::vector<std::string> raws;
    for (const auto& table : tables) raws.push_back(stemCount[table.stem] > 1 ? table.fileName : table.stem);
    auto shown = ShowNames(std::move(raws));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        tables[i].shown = std::move(shown[i].shown);
        tables[i].shownFile = tables[i].shown + tables[i].fileName.substr(tables[i].stem.size());
    }
    return tables;
}

}  // namespace

std::string ShownPath(const fs::path& path) {
    if (IsUtf8(path.native())) return path.native();
    fs::path shown;
    for (const auto& part : path) shown /= ShownText(part.native());
    return shown.native();
}

std::vector<std::string> TableNames(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (auto& table : TableFiles(folder)) keyed.emplace_back(CaseKey(table.shown), std::move(table.shown));
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    for (auto& [key, name] : keyed) names.push_back(std::move(name));
    return names;
}

std::optional<TFoundTable> FindTable(const fs::path& folder, const std::string& tableName) {
    auto tables = TableFiles(folder);
    // The stem and the file name are bytes that need not be text: matched as they are.
    std::vector<TNameCandidate> candidates;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        candidates.push_back({tables[i].shown, i});
        candidates.push_back({tables[i].shownFile, i});
        candidates.push_back({tables[i].stem, i, 0, true});
        candidates.push_back({tables[i].fileName, i, 0, true});
    }
    auto found = ResolveTableName(candidates, tableName);
    if (!found) return std::nullopt;
    return TFoundTable{folder / tables[*found].fileName, tables[*found].shown};
}

std::optional<fs::path> FindCompanion(const fs::path& table, const std::string& extension) {
    std::string stem = table.stem().string();
    std::optional<fs::path> caseMatch;
    for (const auto& fileName : FileNames(table.parent_path())) {
        if (!HasExtension(fileName, extension)) continue;
        std::string companionStem = Stem(fileName, extension);
        if (companionStem == stem) return table.parent_path() / fileName;
        if (!caseMatch && SameRawName(companionStem, stem)) caseMatch = table.parent_path() / fileName;
    }
    return caseMatch;
}

}  // namespace dbaccess::dbase
