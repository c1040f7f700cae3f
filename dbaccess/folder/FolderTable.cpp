/*
 * Refuses every write to folder tables, and picks the code page of a table's text by the shared
 * rule, reading a .cpg beside the table when there is one.
 */
#include "FolderTable.h"

#include "FolderCatalog.h"
#include "FolderMessages.h"

namespace dbaccess::folder {

namespace {

constexpr std::size_t kCpgMaxBytes = 256;  // a .cpg holds one short name

}  // namespace

void TFolderTable::Empty() {
    throw EDatabaseError(Format(msg::kReadOnly, {m_name}));
}

void TFolderTable::Insert(const TWrittenColumns&, std::vector<TVariant>&) {
    throw EDatabaseError(Format(msg::kReadOnly, {m_name}));
}

TCodePage TextCodePage(const std::filesystem::path& table, const std::optional<std::string>& aliasCharset,
                       const std::string& headerCharset, const std::string& fileName) {
    if (auto cpgPath = FindCompanion(table, ".cpg")) {
        TReadOnlyFile cpg = TReadOnlyFile::Open(*cpgPath, ShownPath(*cpgPath));
        // Only the first 256 bytes are read; the resize trims the buffer to the count read, so a
        // shorter file leaves no trailing zeros.
        std::string text(kCpgMaxBytes, '\0');
        text.resize(cpg.ReadAt(0, text.data(), text.size()));
        if (auto charset = CharsetOfName(text)) return TCodePage(*charset, cpg.Name());
    }
    return TCodePage(aliasCharset.value_or(headerCharset), fileName);
}

}  // namespace dbaccess::folder
