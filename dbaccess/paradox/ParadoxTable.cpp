#include "ParadoxTable.h"

#include "ParadoxMessages.h"
#include "dbaccess/folder/FolderCatalog.h"

namespace dbaccess::paradox {

namespace {

namespace fs = std::filesystem;

// Paradox's own default, its "ascii" language driver: the DOS code page of
// the United States.
constexpr int kDefaultCodePage = 437;

// A missing memo file fails only the values that need it: a short memo lives
// wholly in its record.
TParadoxReader::TBlobs BlobsOf(const fs::path& tablePath, const TParadoxFile& table) {
    if (!TParadoxReader::HasBlobFields(table)) return {};
    if (auto blobPath = folder::FindCompanion(tablePath, ".mb")) {
        return {TBlobFile(folder::TReadOnlyFile::Open(*blobPath, folder::ShownPath(*blobPath))), {}};
    }
    fs::path expected = tablePath;
    expected.replace_extension(".MB");
    return {std::nullopt,
            Format(msg::kBlobFileMissing, {folder::ShownPath(expected), folder::ShownPath(tablePath)})};
}

}  // namespace

TParadoxTable::TParadoxTable(folder::TTableFile table, const std::optional<std::string>& aliasCharset)
    : TFolderTable(table.shownName) {
    TParadoxFile db(std::move(table.file));
    if (db.EncryptionCode() != 0) throw ENoRights(Format(msg::kProtected, {table.shownName}));
    TCodePage codePage = folder::TextCodePage(
        table.path, aliasCharset, CharsetOfCodePage(db.CodePage().value_or(kDefaultCodePage)),
        db.File().Name());
    TParadoxReader::TBlobs blobs = BlobsOf(table.path, db);
    m_reader.emplace(std::move(db), std::move(blobs), std::move(codePage));
}

std::optional<std::int64_t> TParadoxTable::EstimatedRowCount() const {
    if (m_reader->RecordCount() == 0) return std::nullopt;
    return m_reader->RecordCount();
}

}  // namespace dbaccess::paradox
