#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/folder/ReadOnlyFile.h"

namespace dbaccess::paradox {

// One field descriptor as the header holds it.
struct TPxColumn {
    std::string name;  // the raw bytes, in the table's code page
    unsigned char type = 0;
    int size = 0;    // as the descriptor gives it (a BCD field's decimal places)
    int length = 0;  // bytes in the record
    int offset = 0;  // within the record
};

// A Paradox table file (.DB) of versions 3.0 to 7: its header, checked when it
// opens, and a forward read of its records along the chain of data blocks,
// a block at a time.
class TParadoxFile {
public:
    // Reads the header and the field descriptors and names; fails naming the
    // file when it is not a Paradox table of a known version or is damaged.
    explicit TParadoxFile(folder::TReadOnlyFile file);

    const folder::TReadOnlyFile& File() const { return m_file; }
    const std::vector<TPxColumn>& Columns() const { return m_columns; }
    // The file version byte: 3 (3.0), 4 (3.5), 5 to 9 (4.x), 10 and 11 (5.x), 12 (7).
    int Version() const { return m_version; }
    // The DOS or Windows code page the header names (versions 4 and later);
    // nullopt when it names none.
    std::optional<int> CodePage() const;
    // The records the header counts.
    std::uint32_t RecordCount() const { return m_recordCount; }
    // The header's encryption code: the checksum of the table's password, 0
    // for a table that is not protected.
    std::uint32_t EncryptionCode() const { return m_encryption; }

    // Goes back before the first record.
    void Rewind();
    // The next record, or null past the last. Fails naming the file when a
    // block of the chain lies outside it, the chain loops, or a block claims
    // records it cannot hold.
    const char* NextRecord();

private:
    void ReadHeader();
    void ReadFieldNames(const std::string& header, std::size_t at);
    void LoadBlock(std::uint32_t number);

    folder::TReadOnlyFile m_file;
    int m_version = 0;
    std::uint32_t m_recordSize = 0;
    std::uint32_t m_headerSize = 0;
    std::uint32_t m_blockSize = 0;
    std::uint32_t m_recordCount = 0;
    std::uint32_t m_firstBlock = 0;
    std::uint32_t m_blocksInFile = 0;
    std::uint32_t m_codePage = 0;
    std::uint32_t m_encryption = 0;
    std::vector<TPxColumn> m_columns;

    std::vector<char> m_block;            // the current data block
    std::uint32_t m_recordsInBlock = 0;   // its records
    std::uint32_t m_nextInBlock = 0;      // the record NextRecord gives next
    std::uint32_t m_nextBlock = 0;        // the chain's next block, 0 after the last
    std::uint32_t m_blocksRead = 0;       // since Rewind, to stop a chain that loops
};

}  // namespace dbaccess::paradox
