// The Paradox table file (.DB), little-endian outside the records.
//
// The header's fixed part:
//   Offset  Size  Meaning
//   0x00    2     Record size in bytes
//   0x02    2     Header size in bytes: the first data block starts there
//   0x04    1     File type: 0 a keyed table, 2 an unkeyed one (others are indexes)
//   0x05    1     Block size in KB (1 to 4; 8, 16 and 32 in version 7)
//   0x06    4     Records in the table
//   0x0C    2     Data blocks in the file
//   0x0E    2     The first data block of the chain (1 is the first; 0 for none)
//   0x21    2     Field count
//   0x25    4     Versions 3.0 and 3.5: the encryption code, 0 when not protected
//   0x39    1     File version: 3 (3.0), 4 (3.5), 5 to 9 (4.x), 10, 11 (5.x), 12 (7)
// Versions 4 and later add, before the field descriptors:
//   0x5C    4     The encryption code, 0 when not protected
//   0x6A    2     The code page of the table's text
// Then, from 0x58 (versions 3.0 and 3.5) or 0x78 (later):
//   2 per field   The type code and the size of each field
//   4             A pointer kept only in memory
//   4 per field   Pointers kept only in memory
//   79 or 261     The table's name, NUL-padded (261 in version 7)
//   ...           The field names, each ended by a NUL
//
// A data block starts with the number of the next block of the chain (0 after
// the last), the previous one's, and the offset of its last record from its
// first (negative when it holds none), 2 bytes each; its records follow,
// packed. Blocks are numbered from 1, the first at the header's end.

#include "ParadoxFile.h"

#include <algorithm>

#include "ParadoxMessages.h"
#include "ParadoxTypes.h"
#include "dbaccess/Binary.h"

namespace dbaccess::paradox {

namespace {

constexpr std::size_t kFixedHeader = 0x58;
constexpr std::size_t kVersion4Header = 0x78;
constexpr std::size_t kBlockHeader = 6;
constexpr int kFirstVersion = 3;
constexpr int kFirstVersion4 = 5;
constexpr int kVersion7 = 12;
constexpr std::size_t kTableNameBytes = 79;
constexpr std::size_t kVersion7TableNameBytes = 261;
constexpr unsigned char kKeyedTable = 0;
constexpr unsigned char kUnkeyedTable = 2;

std::uint32_t Le16(const std::string& bytes, std::size_t at) {
    return LoadLe<std::uint16_t>(std::string_view(bytes).substr(at, 2));
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    return LoadLe<std::uint32_t>(std::string_view(bytes).substr(at, 4));
}

}  // namespace

TParadoxFile::TParadoxFile(folder::TReadOnlyFile file) : m_file(std::move(file)) {
    ReadHeader();
    Rewind();
}

std::optional<int> TParadoxFile::CodePage() const {
    if (m_codePage == 0) return std::nullopt;
    return static_cast<int>(m_codePage);
}

void TParadoxFile::ReadHeader() {
    const std::string& name = m_file.Name();
    std::string fixed(kFixedHeader, '\0');
    if (m_file.ReadAt(0, fixed.data(), fixed.size()) < fixed.size()) {
        throw msg::Damaged(name, msg::kHeaderTruncated);
    }
    m_version = static_cast<unsigned char>(fixed[0x39]);
    auto fileType = static_cast<unsigned char>(fixed[0x04]);
    if (m_version < kFirstVersion || m_version > kVersion7 || (fileType != kKeyedTable && fileType != kUnkeyedTable)) {
        throw EDatabaseError(Format(msg::kNotParadox, {name, std::to_string(m_version)}));
    }
    m_recordSize = Le16(fixed, 0x00);
    m_headerSize = Le16(fixed, 0x02);
    auto blockCode = static_cast<unsigned char>(fixed[0x05]);
    m_recordCount = Le32(fixed, 0x06);
    m_firstBlock = Le16(fixed, 0x0E);
    std::size_t fieldCount = Le16(fixed, 0x21);

    if (blockCode == 0 || blockCode > 32) {
        throw msg::Damaged(name, Format(msg::kBlockSize, {std::to_string(blockCode)}));
    }
    m_blockSize = std::uint32_t{blockCode} * 1024;
    if (fieldCount == 0) throw msg::Damaged(name, msg::kNoFields);

    bool version4 = m_version >= kFirstVersion4;
    std::size_t descriptors = version4 ? kVersion4Header : kFixedHeader;
    if (m_headerSize < descriptors + 2 * fieldCount) throw msg::Damaged(name, msg::kHeaderSize);
    std::string header(m_headerSize, '\0');
    if (m_file.ReadAt(0, header.data(), header.size()) < header.size()) {
        throw msg::Damaged(name, msg::kHeaderTruncated);
    }
    m_encryption = version4 ? Le32(header, 0x5C) : Le32(header, 0x25);
    m_codePage = version4 ? Le16(header, 0x6A) : 0;

    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < fieldCount; ++i) {
        TPxColumn column;
        column.type = static_cast<unsigned char>(header[descriptors + 2 * i]);
        column.size = static_cast<unsigned char>(header[descriptors + 2 * i + 1]);
        TPxType mapped = MapFieldType(column.type, column.size);
        if (!mapped.valid) throw msg::Damaged(name, Format(msg::kFieldDescriptor, {std::to_string(i + 1)}));
        column.length = mapped.length;
        column.offset = static_cast<int>(offset);
        offset += static_cast<std::uint32_t>(column.length);
        m_columns.push_back(std::move(column));
    }
    if (offset != m_recordSize) throw msg::Damaged(name, msg::kRecordSize);
    if (kBlockHeader + m_recordSize > m_blockSize) throw msg::Damaged(name, msg::kRecordSize);

    std::size_t tableName = m_version >= kVersion7 ? kVersion7TableNameBytes : kTableNameBytes;
    ReadFieldNames(header, descriptors + 2 * fieldCount + 4 + 4 * fieldCount + tableName);

    // Blocks whole or in part: the last one may be cut after its last record.
    std::uint64_t dataBytes = m_file.Size() > m_headerSize ? m_file.Size() - m_headerSize : 0;
    m_blocksInFile =
        static_cast<std::uint32_t>(std::min<std::uint64_t>((dataBytes + m_blockSize - 1) / m_blockSize, 0xFFFF));
    m_block.resize(m_blockSize);
}

void TParadoxFile::ReadFieldNames(const std::string& header, std::size_t at) {
    for (TPxColumn& column : m_columns) {
        std::size_t end = at < header.size() ? header.find('\0', at) : std::string::npos;
        if (end == std::string::npos) throw msg::Damaged(m_file.Name(), msg::kFieldNames);
        column.name = header.substr(at, end - at);
        at = end + 1;
    }
}

void TParadoxFile::Rewind() {
    m_nextBlock = m_firstBlock;
    m_recordsInBlock = m_nextInBlock = 0;
    m_blocksRead = 0;
}

void TParadoxFile::LoadBlock(std::uint32_t number) {
    const std::string& name = m_file.Name();
    std::uint64_t offset = m_headerSize + std::uint64_t{number - 1} * m_blockSize;
    if (number == 0 || offset + kBlockHeader > m_file.Size()) {
        throw msg::Damaged(name, Format(msg::kBlockOutOfRange, {std::to_string(number)}));
    }
    // A chain longer than the file's blocks visits one of them twice.
    if (++m_blocksRead > m_blocksInFile) throw msg::Damaged(name, Format(msg::kBlockLoop, {std::to_string(number)}));
    // The last block may end after its last record, where the file ends.
    std::size_t got = m_file.ReadAt(offset, m_block.data(), m_block.size());
    if (got < kBlockHeader) throw msg::Damaged(name, Format(msg::kBlockOutOfRange, {std::to_string(number)}));
    std::string_view block(m_block.data(), got);
    m_nextBlock = LoadLe<std::uint16_t>(block.substr(0, 2));
    auto lastRecord = LoadLe<std::int16_t>(block.substr(4, 2));
    m_nextInBlock = 0;
    m_recordsInBlock = 0;
    if (lastRecord < 0) return;
    auto last = static_cast<std::uint32_t>(lastRecord);
    if (last % m_recordSize != 0 || kBlockHeader + last + m_recordSize > m_blockSize) {
        throw msg::Damaged(name, Format(msg::kBlockRecords, {std::to_string(number)}));
    }
    if (kBlockHeader + last + m_recordSize > got) {
        throw msg::Damaged(name, Format(msg::kBlockOutOfRange, {std::to_string(number)}));
    }
    m_recordsInBlock = last / m_recordSize + 1;
}

const char* TParadoxFile::NextRecord() {
    while (m_nextInBlock >= m_recordsInBlock) {
        if (m_nextBlock == 0) return nullptr;
        LoadBlock(m_nextBlock);
    }
    return m_block.data() + kBlockHeader + std::size_t{m_nextInBlock++} * m_recordSize;
}

}  // namespace dbaccess::paradox
