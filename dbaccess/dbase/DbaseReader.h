#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DbaseTypes.h"
#include "DbfFile.h"
#include "MemoFile.h"
#include "dbaccess/Driver.h"
#include "dbaccess/StoredValue.h"
#include "dbaccess/CodePage.h"

namespace dbaccess::dbase {

// The rows of one dBASE or FoxPro table as the engine's values: deleted
// records left out, blank values and Visual FoxPro's nulls null, text
// converted to UTF-8. System fields (_NullFlags) are not among its fields.
// Reads only; never writes.
class TDbaseReader {
public:
    // True when the table has memo fields, whose contents are in a memo file.
    static bool HasMemoFields(const TDbfFile& table);

    // `memos` is the table's memo file, needed to read memo fields (their read
    // fails without it). Fails naming the file when a field's descriptor
    // cannot be, _NullFlags is too short to hold a bit for each field that
    // needs one, or a field's name is not text of the code page.
    TDbaseReader(TDbfFile table, std::optional<TMemoFile> memos, TCodePage codePage);

    const std::vector<TFieldDef>& FieldDefs() const { return m_defs; }
    // The records the header counts, deleted ones included.
    std::uint32_t RecordCount() const { return m_table.RecordCount(); }

    // Starts reading afresh and stands on the first live record, or at the end.
    void First();
    // Moves to the next live record; at the last one it moves past the end.
    void Next();
    bool Eof() const { return m_record == nullptr; }

    // The current record's column; null at the end.
    bool IsNull(int column) const;
    // What the current record holds in the column, decoded from the file's
    // form: text converted to UTF-8, N fields as exact decimal text, binary
    // numbers and dates as theirs. Fails with "Valor inválido para o campo
    // '%s'" for bytes that are no value of the field's form, and naming the
    // memo file when a memo cannot be read. Valid until the next call.
    TStoredValue Stored(int column);

private:
    // How to read one field of the engine's: where the record holds it, and
    // its bits in _NullFlags (-1 for none).
    struct TFieldRead {
        std::size_t column;  // in the file's descriptors
        TStorage storage;
        int lengthBit = -1;  // V and Q: set when the length is in the last byte
        int nullBit = -1;
    };

    [[noreturn]] void Refuse(int column) const;
    std::string_view Bytes(int column) const;
    bool FlagSet(int bit) const;
    // A V or Q field's value; nullopt when the length it gives cannot be.
    std::optional<std::string_view> VarValue(int column) const;
    TStoredValue Text(int column, std::string_view bytes);
    TStoredValue Memo(int column, std::uint64_t block);

    TDbfFile m_table;
    std::optional<TMemoFile> m_memos;
    TCodePage m_codePage;
    std::vector<TFieldDef> m_defs;
    std::vector<TFieldRead> m_reads;  // by field
    std::size_t m_nullFlagsOffset = 0;
    const char* m_record = nullptr;
    std::string m_memoBytes;  // the last memo read
    std::string m_text;       // the last text decoded, or currency written
};

}  // namespace dbaccess::dbase
