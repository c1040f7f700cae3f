#pragma once

#include <optional>
#include <string>
#include <vector>

#include "BlobFile.h"
#include "ParadoxFile.h"
#include "ParadoxTypes.h"
#include "dbaccess/Driver.h"
#include "dbaccess/StoredValue.h"
#include "dbaccess/CodePage.h"

namespace dbaccess::paradox {

// The rows of one Paradox table as the engine's values: a field of zeros
// null, numbers from their sortable forms, text converted to UTF-8, memos and
// blobs from their leader or the memo file (a formatted memo as its bytes). Reads only; never writes.
class TParadoxReader {
public:
    // True when the table has memo or blob fields, whose values may be in a memo file.
    static bool HasBlobFields(const TParadoxFile& table);

    // The table's memo file, needed for the values that are not wholly in
    // their record; without it, `missing` is what reading one of them fails with.
    struct TBlobs {
        std::optional<TBlobFile> file;
        std::string missing;
    };

    // Fails naming the file when a field's name is not text of the code page.
    TParadoxReader(TParadoxFile table, TBlobs blobs, TCodePage codePage);

    const std::vector<TFieldDef>& FieldDefs() const { return m_defs; }
    // The records the header counts.
    std::uint32_t RecordCount() const { return m_table.RecordCount(); }

    // Starts reading afresh and stands on the first record, or at the end.
    void First();
    // Moves to the next record; at the last one it moves past the end.
    void Next();
    bool Eof() const { return m_record == nullptr; }

    // What the current record holds in the column: null for a field of zeros
    // (and at the end), else decoded from Paradox's form. Fails with "Valor
    // inválido para o campo '%s'" for bytes that are no value of the field's
    // form, and naming the memo file when a memo cannot be read. Valid until
    // the next call.
    TStoredValue Stored(int column);

private:
    [[noreturn]] void Refuse(int column) const;
    TStoredValue Text(int column, std::string_view bytes);
    TStoredValue Blob(int column, std::string_view bytes);
    TStoredValue Bcd(int column, std::string_view bytes);

    TParadoxFile m_table;
    std::optional<TBlobFile> m_blobs;
    std::string m_missingBlobs;
    TCodePage m_codePage;
    std::vector<TFieldDef> m_defs;
    std::vector<TPxStorage> m_storage;  // by field
    const char* m_record = nullptr;
    std::string m_blobBytes;  // the last memo or blob read
    std::string m_text;       // the last text decoded, or BCD written
};

}  // namespace dbaccess::paradox
