// The memo file (.dbt) of dBASE III and IV. Numbers are little-endian.
//
// Block 0 is the header:
//   Offset  Size  Meaning
//   0       4     The next free block
//   4       4     Reserved
//   8       8     dBASE IV: the table's name, without extension
//   16      1     dBASE III: 0x03, the version
//   20      2     dBASE IV: the block size in bytes; dBASE III's is always 512
//
// A dBASE III memo starts at its block and runs, across blocks, up to 0x1A
// 0x1A. A dBASE IV memo's first block starts with FF FF 08 00 and the memo's
// length, these 8 bytes included, as 4 bytes; its text follows.
//
// A memo never runs past the file's data: not past its end, nor into a hole
// of a sparse file. What a damaged file claims is checked against that before
// anything is allocated, so memory follows the real memo, not the claim.

#include "DbtFile.h"

#include <algorithm>

#include "DbaseMessages.h"

namespace dbaccess::dbase {

namespace {

constexpr std::uint32_t kDbaseIIIBlockSize = 512;
constexpr std::size_t kBlockSizeOffset = 20;
constexpr char kDbaseIIIEnd = 0x1A;
constexpr std::size_t kDbaseIVPrefix = 8;
constexpr std::size_t kScanBytes = 8192;
constexpr std::size_t kKeptWhileScanning = 1 << 20;

std::uint32_t Le16(const char* at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(at[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(at[1])) << 8;
}

}  // namespace

TDbtFile::TDbtFile(TReadOnlyFile file, TMemoFormat format) : m_file(std::move(file)), m_format(format) {
    if (m_format != mfDbaseIV) return;
    char size[2];
    if (m_file.ReadAt(kBlockSizeOffset, size, sizeof size) < sizeof size) {
        throw msg::Damaged(m_file.Name(), msg::kHeaderTruncated);
    }
    // Writers that leave the size out mean dBASE's default.
    if (std::uint32_t blockSize = Le16(size); blockSize != 0) m_blockSize = blockSize;
}

void TDbtFile::Read(std::uint32_t block, std::string& out) const {
    std::uint64_t offset = std::uint64_t{block} * m_blockSize;
    std::uint64_t dataEnd = m_file.DataEnd(offset);
    if (block == 0 || dataEnd <= offset) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoOutOfRange, {std::to_string(block)}));
    }
    if (m_format == mfDbaseIV) {
        ReadDbaseIV(offset, dataEnd, block, out);
    } else {
        ReadDbaseIII(offset, dataEnd, block, out);
    }
}

void TDbtFile::ReadDbaseIII(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const {
    // The text is kept as it is read only up to a bound; past it the end mark is
    // looked for first and the memo read whole after, so a memo without one
    // costs a scan, never its claim in memory.
    out.clear();
    char chunk[kScanBytes];
    for (std::uint64_t at = offset; at < dataEnd;) {
        // Most memos end in their first block: read just that one first.
        std::size_t step = at == offset ? kDbaseIIIBlockSize : sizeof chunk;
        std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(step, dataEnd - at));
        std::size_t got = m_file.ReadAt(at, chunk, wanted);
        // The text cannot hold 0x1A, so the first one ends it, doubled or not.
        const char* end = std::find(chunk, chunk + got, kDbaseIIIEnd);
        bool kept = at - offset == out.size();
        if (kept && out.size() + got <= kKeptWhileScanning) out.append(chunk, static_cast<std::size_t>(end - chunk));
        if (end != chunk + got) {
            auto length = static_cast<std::size_t>(at - offset) + static_cast<std::size_t>(end - chunk);
            if (out.size() == length) return;
            out.resize(length);
            if (m_file.ReadAt(offset, out.data(), length) == length) return;
            break;
        }
        if (got < wanted) break;  // the file shrank
        at += got;
    }
    out.clear();
    throw msg::Damaged(m_file.Name(), Format(msg::kMemoUnterminated, {std::to_string(block)}));
}

void TDbtFile::ReadDbaseIV(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const {
    char prefix[kDbaseIVPrefix];
    if (dataEnd - offset < sizeof prefix || m_file.ReadAt(offset, prefix, sizeof prefix) < sizeof prefix) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoOutOfRange, {std::to_string(block)}));
    }
    if (prefix[0] != '\xFF' || prefix[1] != '\xFF' || prefix[2] != '\x08' || prefix[3] != '\x00') {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoNoSignature, {std::to_string(block)}));
    }
    std::uint32_t length = Le16(prefix + 4) | Le16(prefix + 6) << 16;
    if (length < kDbaseIVPrefix || length > dataEnd - offset) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoTooLong, {std::to_string(block)}));
    }
    out.resize(length - kDbaseIVPrefix);
    if (m_file.ReadAt(offset + kDbaseIVPrefix, out.data(), out.size()) < out.size()) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoTooLong, {std::to_string(block)}));
    }
}

}  // namespace dbaccess::dbase
