#include "DbaseTable.h"

#include "DbaseCatalog.h"
#include "DbaseMessages.h"
#include "dbaccess/Messages.h"

namespace dbaccess::dbase {

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultCodePage = 1252;
constexpr std::size_t kCpgMaxBytes = 256;  // a .cpg holds one short name

// What every connection to the table shares: its file's canonical path.
std::string Identity(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return (error ? fs::absolute(path, error) : canonical).string();
}

// The .cpg beside the table wins over the alias's code page, which wins over
// the code page the table's header names.
TCodePage CodePageOf(const fs::path& tablePath, const TDbfFile& table, const std::optional<std::string>& aliasCharset) {
    if (auto cpgPath = FindCompanion(tablePath, ".cpg")) {
        TReadOnlyFile cpg = TReadOnlyFile::Open(*cpgPath, ShownPath(*cpgPath));
        std::string text(kCpgMaxBytes, '\0');
        text.resize(cpg.ReadAt(0, text.data(), text.size()));
        if (auto charset = CharsetOfName(text)) return TCodePage(*charset, cpg.Name());
    }
    if (aliasCharset) return TCodePage(*aliasCharset, table.File().Name());
    return TCodePage(table.HeaderCharset().value_or(CharsetOfCodePage(kDefaultCodePage)), table.File().Name());
}

std::optional<TMemoFile> MemosOf(const fs::path& tablePath, const TDbfFile& table) {
    if (!TDbaseReader::HasMemoFields(table)) return std::nullopt;
    for (const TMemoCandidate& candidate : table.MemoFiles()) {
        if (auto memoPath = FindCompanion(tablePath, candidate.extension)) {
            return TMemoFile(TReadOnlyFile::Open(*memoPath, ShownPath(*memoPath)), candidate.format);
        }
    }
    fs::path expected = tablePath;
    expected.replace_extension(table.MemoFiles().front().extension);
    throw EDatabaseError(Format(msg::kMemoMissing, {ShownPath(expected), ShownPath(tablePath)}));
}

}  // namespace

TDbaseTable::TDbaseTable(const fs::path& folder, const std::string& tableName, TTableClaim& claim,
                         const std::optional<std::string>& aliasCharset) {
    auto found = FindTable(folder, tableName);
    if (!found) throw EDatabaseError(Format(dbaccess::msg::kTableNotFound, {tableName}));
    const fs::path& path = found->path;
    m_name = found->shownName;
    claim.Claim(Identity(path), m_name);

    TReadOnlyFile file = TReadOnlyFile::Open(path, ShownPath(path));
    if (!file.TryLock(claim.Exclusive() ? flExclusive : flShared)) {
        throw EDatabaseError(Format(dbaccess::msg::kTableInUse, {m_name}));
    }
    TDbfFile table(std::move(file));
    TCodePage codePage = CodePageOf(path, table, aliasCharset);
    std::optional<TMemoFile> memos = MemosOf(path, table);
    m_reader.emplace(std::move(table), std::move(memos), std::move(codePage));
}

std::optional<std::int64_t> TDbaseTable::EstimatedRowCount() const {
    if (m_reader->RecordCount() == 0) return std::nullopt;
    return m_reader->RecordCount();
}

void TDbaseTable::Empty() {
    throw EDatabaseError(Format(msg::kReadOnly, {m_name}));
}

void TDbaseTable::Insert(const TWrittenColumns&, std::vector<TVariant>&) {
    throw EDatabaseError(Format(msg::kReadOnly, {m_name}));
}

}  // namespace dbaccess::dbase
