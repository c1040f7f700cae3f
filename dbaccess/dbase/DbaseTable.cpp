/*
 * Opens a folder's dBASE or FoxPro table for reading. The constructor parses the .dbf header,
 * settles the text code page and finds the memo file when the table has memo fields. It then hands
 * all three to a TDbaseReader, through which every row call passes.
 */
#include "DbaseTable.h"

#include "DbaseMessages.h"
#include "dbaccess/folder/FolderCatalog.h"

namespace dbaccess::dbase {

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultCodePage = 1252;

// Tries the flavour's memo extensions in order and takes the first companion found. When none
// exists, the error names the path with the first candidate's extension.
std::optional<TMemoFile> MemosOf(const fs::path& tablePath, const TDbfFile& table) {
    if (!TDbaseReader::HasMemoFields(table)) return std::nullopt;
    for (const TMemoCandidate& candidate : table.MemoFiles()) {
        if (auto memoPath = folder::FindCompanion(tablePath, candidate.extension)) {
            return TMemoFile(folder::TReadOnlyFile::Open(*memoPath, folder::ShownPath(*memoPath)), candidate.format);
        }
    }
    fs::path expected = tablePath;
    expected.replace_extension(table.MemoFiles().front().extension);
    throw EDatabaseError(Format(msg::kMemoMissing, {folder::ShownPath(expected), folder::ShownPath(tablePath)}));
}

}  // namespace

TDbaseTable::TDbaseTable(folder::TTableFile table, const std::optional<std::string>& aliasCharset)
    : TFolderTable(std::move(table.shownName)) {
    TDbfFile dbf(std::move(table.file));
    TCodePage codePage = folder::TextCodePage(
        table.path, aliasCharset, dbf.HeaderCharset().value_or(CharsetOfCodePage(kDefaultCodePage)),
        dbf.File().Name());
    std::optional<TMemoFile> memos = MemosOf(table.path, dbf);
    m_reader.emplace(std::move(dbf), std::move(memos), std::move(codePage));
}

std::optional<std::int64_t> TDbaseTable::EstimatedRowCount() const {
    // A header count of 0 gives no estimate (nullopt) rather than 0.
    if (m_reader->RecordCount() == 0) return std::nullopt;
    return m_reader->RecordCount();
}

}  // namespace dbaccess::dbase
