#include "FolderCatalog.h"

#include <algorithm>
#include <map>

#include "FolderMessages.h"
#include "dbaccess/Ascii.h"
#include "dbaccess/CodePage.h"
#include "dbaccess/Names.h"
#include "dbaccess/TableNames.h"
#include "dbaccess/Text.h"

namespace dbaccess::folder {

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

// One table of the folder: its file, its format, and the name the list shows for it.
struct TListedFile {
    std::string fileName;
    std::string stem;
    std::size_t format;
    std::string shown;
    std::string shownFile;  // the shown name with the file's extension
};

// The format whose extension the file name has, with that extension.
std::optional<std::pair<std::size_t, const std::string*>> FormatOf(const std::string& fileName,
                                                                   const TTableFormats& formats) {
    for (std::size_t format = 0; format < formats.size(); ++format) {
        for (const auto& extension : formats[format].extensions) {
            if (HasExtension(fileName, extension)) return std::make_pair(format, &extension);
        }
    }
    return std::nullopt;
}

// Every table of the folder, each with a shown name of its own, the files of
// an earlier format first.
std::vector<TListedFile> TableFiles(const fs::path& folder, const TTableFormats& formats) {
    std::vector<TListedFile> tables;
    std::map<std::string, int> stemCount;
    for (auto& fileName : FileNames(folder)) {
        auto format = FormatOf(fileName, formats);
        if (!format) continue;
        std::string stem = Stem(fileName, *format->second);
        ++stemCount[stem];
        tables.push_back({std::move(fileName), std::move(stem), format->first, {}, {}});
    }
    std::stable_sort(tables.begin(), tables.end(),
                     [](const TListedFile& a, const TListedFile& b) { return a.format < b.format; });
    // Two files of one stem (a.dbf and a.DBF, a.db and a.dbf) show their whole names.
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

std::vector<std::string> TableNames(const fs::path& folder, const TTableFormats& formats) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (auto& table : TableFiles(folder, formats)) keyed.emplace_back(CaseKey(table.shown), std::move(table.shown));
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    for (auto& [key, name] : keyed) names.push_back(std::move(name));
    return names;
}

std::optional<TFoundTable> FindTable(const fs::path& folder, const TTableFormats& formats,
                                     const std::string& tableName) {
    auto tables = TableFiles(folder, formats);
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
    const TListedFile& table = tables[*found];
    return TFoundTable{folder / table.fileName, table.shown, table.format};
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

}  // namespace dbaccess::folder
