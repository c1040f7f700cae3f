#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DbaseTypes.h"
#include "MemoFile.h"
#include "dbaccess/folder/ReadOnlyFile.h"

namespace dbaccess::dbase {

// One field descriptor as the file holds it.
struct TDbfColumn {
    std::string name;  // the raw bytes, in the table's code page
    char letter = 0;   // C N F L D M, or another letter of the table's flavour
    int offset = 0;    // within the record, after the deletion mark
    int length = 0;    // Clipper's long C fields already counted in
    int decimals = 0;
    unsigned char flags = 0;  // Visual FoxPro's field flags; 0 in other flavours
};

// A memo file that may hold a table's memos: its extension and format.
struct TMemoCandidate {
    const char* extension;
    TMemoFormat format;
};

// A table file of dBASE II to 7, FoxPro 2.x or Visual FoxPro: its header,
// checked when it opens, and a forward read of its live records, a block of
// them at a time.
class TDbfFile {
public:
    // Reads the header and field descriptors; fails naming the file when it is
    // not a table of a known version, is encrypted, or is damaged (truncated, a
    // header or descriptor that cannot be, fewer records than it counts).
    explicit TDbfFile(folder::TReadOnlyFile file);

    const folder::TReadOnlyFile& File() const { return m_file; }
    const std::vector<TDbfColumn>& Columns() const { return m_columns; }
    TDbfFlavour Flavour() const { return m_flavour; }
    // The memo files the table's memos may be in, in the order to look for them.
    std::span<const TMemoCandidate> MemoFiles() const;
    // The character set the header names: dBASE 7's language driver name when
    // it names one iconv knows, else the language driver byte's code page;
    // nullopt when the header names none that is known.
    std::optional<std::string> HeaderCharset() const;
    // The records the header counts, deleted ones included.
    std::uint32_t RecordCount() const { return m_recordCount; }

    // Goes back before the first record.
    void Rewind();
    // The next record that is not deleted, its deletion mark first, or null
    // past the last. Fails naming the file on a record whose mark is neither.
    const char* NextLiveRecord();

private:
    void ReadHeader();
    // How to read the length of a C field: its length byte alone, or with
    // Clipper, the decimals byte as the high byte.
    enum TTextLengths { tlPlain, tlClipper };
    // Where the fields end within a record, with C lengths read so.
    std::uint32_t RecordEnd(TTextLengths lengths) const;
    void LoadBlock(std::uint32_t first);

    folder::TReadOnlyFile m_file;
    TDbfFlavour m_flavour = dfDbaseIII;
    unsigned char m_languageDriver = 0;
    std::string m_languageDriverName;
    std::uint32_t m_recordCount = 0;
    std::uint32_t m_headerSize = 0;
    std::uint32_t m_recordSize = 0;
    std::vector<TDbfColumn> m_columns;

    std::vector<char> m_block;       // whole records read ahead
    std::uint32_t m_blockFirst = 0;  // the number of its first record
    std::uint32_t m_blockCount = 0;  // how many it holds
    std::uint32_t m_next = 0;        // the record NextLiveRecord looks at
};

}  // namespace dbaccess::dbase
