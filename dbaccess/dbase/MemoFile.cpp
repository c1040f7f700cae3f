// The memo files of dBASE (.dbt) and FoxPro (.fpt).
//
// A .dbt is little-endian. Block 0 is the header:
//   Offset  Size  Meaning
//   0       4     The next free block
//   4       4     Reserved
//   8       8     dBASE IV: the table's name, without extension
//   16      1     dBASE III: 0x03, the version
//   20      2     dBASE IV and 7: the block size in bytes; dBASE III's is always 512
//
// A dBASE III memo starts at its block and runs, across blocks, up to 0x1A
// 0x1A. A dBASE IV memo's first block starts with FF FF 08 00 and the memo's
// length, these 8 bytes included, as 4 bytes; its text follows.
//
// A .fpt is big-endian. Its header takes the first 512 bytes:
//   0       4     The next free block
//   4       2     Reserved
//   6       2     The block size in bytes (64 unless the program was told otherwise)
// A memo's first block starts with its type (0 a picture, 1 text, 2 an OLE
// object) and its length, 4 bytes each; its bytes follow.
//
// A memo never runs past the file's data: not past its end, nor into a hole
// of a sparse file. What a damaged file claims is checked against that before
// anything is allocated, so memory follows the real memo, not the claim.

#include "MemoFile.h"

#include <algorithm>

#include "DbaseMessages.h"
#include "dbaccess/Binary.h"

namespace dbaccess::dbase {

namespace {

constexpr std::uint32_t kDbaseIIIBlockSize = 512;
constexpr std::size_t kBlockSizeOffset = 20;
constexpr char kDbaseIIIEnd = 0x1A;
constexpr std::size_t kDbaseIVPrefix = 8;
constexpr std::size_t kScanBytes = 8192;
constexpr std::size_t kKeptWhileScanning = 1 << 20;

constexpr std::uint64_t kFoxProHeaderSize = 512;
constexpr std::size_t kFoxProBlockSizeOffset = 6;
constexpr std::size_t kFoxProPrefix = 8;
constexpr std::uint32_t kFoxProLastType = 2;  // 0 picture, 1 text, 2 object

std::uint32_t Le16(const char* at) {
    return LoadLe<std::uint16_t>({at, 2});
}

std::uint32_t Be16(const char* at) {
    return LoadBe<std::uint16_t>({at, 2});
}

std::uint32_t Be32(const char* at) {
    return LoadBe<std::uint32_t>({at, 4});
}

}  // namespace

TMemoFile::TMemoFile(folder::TReadOnlyFile file, TMemoFormat format) : m_file(std::move(file)), m_format(format) {
    if (m_format == mfDbaseIII) return;
    char size[2];
    std::size_t at = m_format == mfFoxPro ? kFoxProBlockSizeOffset : kBlockSizeOffset;
    if (m_file.ReadAt(at, size, sizeof size) < sizeof size) throw msg::Damaged(m_file.Name(), msg::kHeaderTruncated);
    if (m_format == mfFoxPro) {
        // No default to fall back on: FoxPro's depends on how the file was made.
        m_blockSize = Be16(size);
        if (m_blockSize == 0) throw msg::Damaged(m_file.Name(), msg::kMemoBlockSize);
        return;
    }
    // Writers that leave the size out mean dBASE's default.
    if (std::uint32_t blockSize = Le16(size); blockSize != 0) m_blockSize = blockSize;
}

void TMemoFile::Read(std::uint32_t block, std::string& out) const {
    std::uint64_t offset = std::uint64_t{block} * m_blockSize;
    std::uint64_t dataEnd = m_file.DataEnd(offset);
    bool inHeader = m_format == mfFoxPro ? offset < kFoxProHeaderSize : block == 0;
    if (inHeader || dataEnd <= offset) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoOutOfRange, {std::to_string(block)}));
    }
    switch (m_format) {
        case mfDbaseIII:
            return ReadDbaseIII(offset, dataEnd, block, out);
        case mfDbaseIV:
            return ReadDbaseIV(offset, dataEnd, block, out);
        case mfFoxPro:
            return ReadFoxPro(offset, dataEnd, block, out);
    }
}

void TMemoFile::ReadDbaseIII(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const {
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

void TMemoFile::ReadDbaseIV(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const {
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
    ReadBody(offset + kDbaseIVPrefix, length - kDbaseIVPrefix, block, out);
}

void TMemoFile::ReadFoxPro(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const {
    char prefix[kFoxProPrefix];
    if (dataEnd - offset < sizeof prefix || m_file.ReadAt(offset, prefix, sizeof prefix) < sizeof prefix) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoOutOfRange, {std::to_string(block)}));
    }
    if (Be32(prefix) > kFoxProLastType) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoNoFoxProSignature, {std::to_string(block)}));
    }
    std::uint32_t length = Be32(prefix + 4);
    if (length > dataEnd - offset - kFoxProPrefix) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoTooLong, {std::to_string(block)}));
    }
    ReadBody(offset + kFoxProPrefix, length, block, out);
}

void TMemoFile::ReadBody(std::uint64_t offset, std::uint32_t length, std::uint32_t block, std::string& out) const {
    out.resize(length);
    if (m_file.ReadAt(offset, out.data(), out.size()) < out.size()) {
        throw msg::Damaged(m_file.Name(), Format(msg::kMemoTooLong, {std::to_string(block)}));
    }
}

}  // namespace dbaccess::dbase
