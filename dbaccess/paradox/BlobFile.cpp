// The Paradox memo file (.MB), little-endian, in blocks of multiples of 4 KB.
// The first block is the header. Every block starts with its type (0 the
// header, 2 one value, 3 up to 64 small values, 4 free) and its size in 4 KB
// units, 2 bytes.
//
// A block of one value (type 2):
//   Offset  Size  Meaning
//   0x00    1     2
//   0x01    2     The block's size in 4 KB units
//   0x03    4     The value's length
//   0x07    2     A modification number
//   0x09          The value
//
// A suballocated block (type 3) is 4 KB: 12 bytes of header, then 64 entries
// of 5 bytes, entry i at 12 + 5 * i:
//   0x00    1     The value's offset within the block, in 16-byte units (0: deleted)
//   0x01    1     Its length in 16-byte units, rounded up
//   0x02    2     A modification number
//   0x04    1     The bytes used in its last 16-byte unit, 1 to 16 (0: deleted)
//
// A record points at a value by the block's offset in the file with the
// entry's index as its low byte, 0xFF for a block of one value.

#include "BlobFile.h"

#include "ParadoxMessages.h"
#include "dbaccess/Binary.h"

namespace dbaccess::paradox {

namespace {

constexpr std::uint64_t kHeaderBlock = 4096;
constexpr std::uint32_t kSingleIndex = 0xFF;
constexpr char kSingleBlock = 2;
constexpr char kSuballocatedBlock = 3;
constexpr std::size_t kSingleHeader = 9;
constexpr std::size_t kSuballocatedHeader = 12;
constexpr std::size_t kEntrySize = 5;
constexpr std::uint32_t kEntries = 64;
constexpr std::uint64_t kUnit = 16;
constexpr std::uint64_t kSuballocatedSize = 4096;

}  // namespace

void TBlobFile::Read(std::uint32_t pointer, std::uint32_t length, std::string& out) const {
    const std::string& name = m_file.Name();
    const std::string where = std::to_string(pointer);
    std::uint32_t index = pointer & 0xFF;
    std::uint64_t block = pointer & ~std::uint32_t{0xFF};
    std::uint64_t dataEnd = m_file.DataEnd(block);
    if (block < kHeaderBlock || dataEnd <= block) throw msg::Damaged(name, Format(msg::kBlobOutOfRange, {where}));

    std::uint64_t start = 0;
    if (index == kSingleIndex) {
        char header[kSingleHeader];
        if (dataEnd - block < sizeof header || m_file.ReadAt(block, header, sizeof header) < sizeof header) {
            throw msg::Damaged(name, Format(msg::kBlobOutOfRange, {where}));
        }
        if (header[0] != kSingleBlock) throw msg::Damaged(name, Format(msg::kBlobBlockType, {where}));
        if (LoadLe<std::uint32_t>({header + 3, 4}) != length) {
            throw msg::Damaged(name, Format(msg::kBlobLength, {where}));
        }
        start = block + kSingleHeader;
    } else {
        char header[kSuballocatedHeader + kEntries * kEntrySize];
        if (index >= kEntries || dataEnd - block < sizeof header ||
            m_file.ReadAt(block, header, sizeof header) < sizeof header) {
            throw msg::Damaged(name, Format(msg::kBlobOutOfRange, {where}));
        }
        if (header[0] != kSuballocatedBlock) throw msg::Damaged(name, Format(msg::kBlobBlockType, {where}));
        const auto* entry = reinterpret_cast<const unsigned char*>(header + kSuballocatedHeader + index * kEntrySize);
        std::uint64_t units = entry[1];
        std::uint64_t lastUnit = entry[4];
        // A deleted entry, or one whose bytes are not the record's length.
        if (entry[0] == 0 || units == 0 || lastUnit == 0 || lastUnit > kUnit ||
            (units - 1) * kUnit + lastUnit != length) {
            throw msg::Damaged(name, Format(msg::kBlobLength, {where}));
        }
        std::uint64_t offset = entry[0] * kUnit;
        if (offset + length > kSuballocatedSize) throw msg::Damaged(name, Format(msg::kBlobOutOfRange, {where}));
        start = block + offset;
    }
    // Checked against the file's data before anything is allocated.
    if (m_file.DataEnd(start) < start + length) throw msg::Damaged(name, Format(msg::kBlobOutOfRange, {where}));
    out.resize(length);
    if (m_file.ReadAt(start, out.data(), out.size()) < out.size()) {
        throw msg::Damaged(name, Format(msg::kBlobOutOfRange, {where}));
    }
}

}  // namespace dbaccess::paradox
