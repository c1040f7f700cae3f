/*
 * Connects a folder to its table formats. Transactions are refused outright. OpenTable runs a
 * fixed sequence: resolve the name to a file, claim it by identity, open it, lock it as the
 * claim's kind, then pass it to the matching format's open.
 */
#include "FolderConnection.h"

#include "FolderCatalog.h"
#include "FolderMessages.h"
#include "dbaccess/ExclusiveUse.h"
#include "dbaccess/Messages.h"

namespace dbaccess::folder {

namespace {

namespace fs = std::filesystem;

// What every connection to the table shares: its file's canonical path.
std::string Identity(const fs::path& path) {
    // The canonical form makes a symlink or a relative spelling yield the same identity as the
    // real file; when it cannot be resolved, the absolute path stands in.
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return (error ? fs::absolute(path, error) : canonical).string();
}

}  // namespace

void TFolderConnection::StartTransaction() {
    throw EDatabaseError(msg::kNoTransactions);
}

void TFolderConnection::Commit() {
    throw EDatabaseError(dbaccess::msg::kNoTransaction);
}

std::vector<std::string> TFolderConnection::TableNames() {
    return folder::TableNames(m_folder, *m_formats);
}

std::unique_ptr<TDriverTable> TFolderConnection::OpenTable(const std::string& tableName, TTableClaim& claim) {
    auto found = FindTable(m_folder, *m_formats, tableName);
    if (!found) throw EDatabaseError(Format(dbaccess::msg::kTableNotFound, {tableName}));
    // The claim is keyed by the canonical path, so two typed names for one file count as one
    // table.
    claim.Claim(Identity(found->path), found->shownName);

    TReadOnlyFile file = TReadOnlyFile::Open(found->path, ShownPath(found->path));
    if (!file.TryLock(claim.Exclusive() ? flExclusive : flShared)) {
        throw EDatabaseError(Format(dbaccess::msg::kTableInUse, {found->shownName}));
    }
    // found->format is an index into m_formats, so it picks the format whose extension matched.
    const TTableFormat& format = (*m_formats)[found->format];
    return format.open(TTableFile{std::move(found->path), std::move(found->shownName), std::move(file)}, m_charset);
}

}  // namespace dbaccess::folder
