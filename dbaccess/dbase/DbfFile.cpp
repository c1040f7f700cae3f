// The table file (.dbf) of dBASE III to 7, FoxPro 2.x and Visual FoxPro.
// Numbers are little-endian.
//
//   Offset  Size  Meaning
//   0       1     Version: names the flavour and the memo file (see kVersions)
//   1       3     Date of the last update: year since 1900, month, day
//   4       4     Number of records, the deleted ones included
//   8       2     Header size: where the first record starts
//   10      2     Record size: the deletion mark and every field
//   12      2     Reserved
//   14      1     dBASE IV: a transaction was left incomplete
//   15      1     dBASE IV and 7: 1 when the records are encrypted
//   16      12    Reserved for multi-user use
//   28      1     dBASE: a production index exists; FoxPro: index, memo and container flags
//   29      1     Language driver: names the code page of the text
//   30      2     Reserved
//   32      32*n  One descriptor per field, in record order:
//                   0   11  Name, ASCII, NUL-padded
//                   11  1   Type letter: C N F L D M, and the flavour's own
//                   12  4   Reserved; Visual FoxPro: the field's place in the record
//                   16  1   Length in bytes
//                   17  1   Decimal places; Clipper: for C, the length's high byte
//                   18  1   Visual FoxPro: flags (system, nullable, binary, autoincrement)
//                   19  13  Reserved; Visual FoxPro: the autoincrement's next value and step
//   32+32n  1     0x0D, the end of the descriptors
//   33+32n  263   Visual FoxPro only: the path of its database container, or zeros
//
// dBASE 7 puts 32 more bytes before the descriptors and makes them 48 long:
//   32      32    Language driver name ("DB437US0", "DBWINUS0")
//   64      4     Reserved
//   68      48*n  One descriptor per field:
//                   0   32  Name, NUL-padded
//                   32  1   Type letter
//                   33  1   Length in bytes
//                   34  1   Decimal places
//                   35  13  Reserved, index flag, the autoincrement's next value
//   68+48n  1     0x0D, then field properties up to the header size
//
// dBASE II and FoxBASE (version 0x02) have a header of their own, 521 bytes:
//   0       1     Version, 0x02
//   1       2     Number of records
//   3       3     Date of the last update
//   6       2     Record size
//   8       16*n  Up to 32 descriptors: name (11), type letter, length, address (2),
//                 decimal places; 0x0D after the last
//
// Each record is one byte, ' ' live or '*' deleted, then the fields' bytes in
// descriptor order. The dBASE types are text: C left-aligned and N
// right-aligned in blanks, D as YYYYMMDD, L one of TtYyFfNn?, M the number of
// the memo's first block. The binary types of Visual FoxPro and dBASE 7 are
// described with their storage in DbaseTypes.h. Visual FoxPro's system field
// _NullFlags, last in the record, holds a bit for each nullable field and one
// for each V or Q field shorter than its length. An 0x1A may follow the last
// record.
//
// Clipper writes C fields longer than 255 bytes with the decimal places byte
// as the length's high byte. Spreadsheet programs write C fields with a real
// decimal places byte, so the long reading is taken only when it, and not the
// plain one, adds up to the record size.

#include "DbfFile.h"

#include <algorithm>

#include "DbaseMessages.h"
#include "dbaccess/Binary.h"
#include "dbaccess/CodePage.h"

namespace dbaccess::dbase {

namespace {

constexpr std::size_t kPrefixSize = 32;  // read first, whatever the layout
constexpr char kDescriptorsEnd = 0x0D;
constexpr std::size_t kBlockBytes = 64 * 1024;

// Where a layout keeps its numbers and descriptors.
struct TLayout {
    std::size_t descriptorsAt;
    std::size_t descriptorSize;
    std::size_t nameSize;
    std::size_t letterAt;  // within a descriptor, as the next three
    std::size_t lengthAt;
    std::size_t decimalsAt;
    std::size_t flagsAt;  // 0: the layout has no flags
};

constexpr TLayout kDbaseIILayout = {8, 16, 11, 11, 12, 15, 0};
constexpr TLayout kDbaseLayout = {32, 32, 11, 11, 16, 17, 0};
constexpr TLayout kVisualFoxProLayout = {32, 32, 11, 11, 16, 17, 18};
constexpr TLayout kDbase7Layout = {68, 48, 32, 32, 33, 34, 0};

constexpr std::uint32_t kDbaseIIHeaderSize = 8 + 32 * 16 + 1;
constexpr std::size_t kDbase7NameAt = 32;
constexpr std::size_t kDbase7NameSize = 32;

struct TVersionRow {
    unsigned char version;
    TDbfFlavour flavour;
    const TLayout* layout;
};

// Every version this reader knows. dBASE IV writes 0x03 too when it has no memos.
constexpr TVersionRow kVersions[] = {
    {0x02, dfDbaseIII, &kDbaseIILayout},           // dBASE II, FoxBASE
    {0x03, dfDbaseIII, &kDbaseLayout},             // without memos
    {0x83, dfDbaseIII, &kDbaseLayout},             // dBASE III memos
    {0x8B, dfDbaseIV, &kDbaseLayout},              // dBASE IV memos
    {0x04, dfDbase7, &kDbase7Layout},              // dBASE 7 without memos
    {0x8C, dfDbase7, &kDbase7Layout},              // dBASE 7 with memos
    {0xF5, dfFoxPro, &kDbaseLayout},               // FoxPro 2.x with memos
    {0xFB, dfFoxPro, &kDbaseLayout},               // FoxBASE with memos
    {0x30, dfVisualFoxPro, &kVisualFoxProLayout},  // Visual FoxPro
    {0x31, dfVisualFoxPro, &kVisualFoxProLayout},  // with an autoincrement field
    {0x32, dfVisualFoxPro, &kVisualFoxProLayout},  // with V, Q or W fields
};

constexpr TMemoCandidate kDbaseIIIMemos[] = {{".dbt", mfDbaseIII}, {".fpt", mfFoxPro}};
constexpr TMemoCandidate kDbaseIVMemos[] = {{".dbt", mfDbaseIV}};
constexpr TMemoCandidate kFoxProMemos[] = {{".fpt", mfFoxPro}};

std::uint32_t Le16(const char* at) {
    return LoadLe<std::uint16_t>({at, 2});
}

std::uint32_t Le32(const char* at) {
    return LoadLe<std::uint32_t>({at, 4});
}

std::string Hex(unsigned char byte) {
    const char* digits = "0123456789ABCDEF";
    return {'0', 'x', digits[byte >> 4], digits[byte & 0x0F]};
}

// A name field: up to its first NUL, without trailing blanks.
std::string NameOf(const char* bytes, std::size_t size) {
    std::string name(bytes, std::find(bytes, bytes + size, '\0'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

TDbfFile::TDbfFile(folder::TReadOnlyFile file) : m_file(std::move(file)) {
    ReadHeader();
}

std::span<const TMemoCandidate> TDbfFile::MemoFiles() const {
    switch (m_flavour) {
        case dfDbaseIII:
            return kDbaseIIIMemos;
        case dfDbaseIV:
        case dfDbase7:
            return kDbaseIVMemos;
        case dfFoxPro:
        case dfVisualFoxPro:
            return kFoxProMemos;
    }
    return kDbaseIIIMemos;
}

std::optional<std::string> TDbfFile::HeaderCharset() const {
    std::optional<std::string> named =
        m_languageDriverName.empty() ? std::nullopt : CharsetOfName(m_languageDriverName);
    if (named && IsKnownCharset(*named)) return named;
    if (auto codePage = CodePageOfLanguageDriver(m_languageDriver)) return CharsetOfCodePage(*codePage);
    // A name no code page is known by names none, as an unknown byte does;
    // other programs write such names ("DB0").
    return std::nullopt;
}

void TDbfFile::ReadHeader() {
    const std::string& name = m_file.Name();
    char prefix[kPrefixSize];
    if (m_file.ReadAt(0, prefix, sizeof prefix) < sizeof prefix) throw msg::Damaged(name, msg::kHeaderTruncated);

    auto version = static_cast<unsigned char>(prefix[0]);
    auto row = std::find_if(std::begin(kVersions), std::end(kVersions),
                            [version](const TVersionRow& known) { return known.version == version; });
    if (row == std::end(kVersions)) throw EDatabaseError(Format(msg::kNotDbase, {name, Hex(version)}));
    m_flavour = row->flavour;
    const TLayout& layout = *row->layout;
    if (&layout == &kDbaseIILayout) {
        m_recordCount = Le16(prefix + 1);
        m_recordSize = Le16(prefix + 6);
        m_headerSize = kDbaseIIHeaderSize;
    } else {
        bool dbase = m_flavour == dfDbaseIII || m_flavour == dfDbaseIV || m_flavour == dfDbase7;
        if (dbase && prefix[15] == 0x01) throw EDatabaseError(Format(msg::kEncrypted, {name}));
        m_recordCount = Le32(prefix + 4);
        m_headerSize = Le16(prefix + 8);
        m_recordSize = Le16(prefix + 10);
        m_languageDriver = static_cast<unsigned char>(prefix[29]);
    }

    if (m_headerSize < layout.descriptorsAt + layout.descriptorSize) throw msg::Damaged(name, msg::kHeaderSize);
    std::vector<char> header(m_headerSize);
    if (m_file.ReadAt(0, header.data(), header.size()) < header.size()) {
        throw msg::Damaged(name, msg::kHeaderTruncated);
    }
    if (m_flavour == dfDbase7) m_languageDriverName = NameOf(header.data() + kDbase7NameAt, kDbase7NameSize);

    std::size_t at = layout.descriptorsAt;
    // Some writers leave out the end mark when the descriptors fill the header.
    while (at < header.size() && header[at] != kDescriptorsEnd) {
        std::string number = std::to_string(m_columns.size() + 1);
        if (at + layout.descriptorSize > header.size()) {
            throw msg::Damaged(name, Format(msg::kFieldDescriptor, {number}));
        }
        const char* descriptor = header.data() + at;
        TDbfColumn column;
        column.name = NameOf(descriptor, layout.nameSize);
        column.letter = descriptor[layout.letterAt];
        column.length = static_cast<unsigned char>(descriptor[layout.lengthAt]);
        column.decimals = static_cast<unsigned char>(descriptor[layout.decimalsAt]);
        if (layout.flagsAt != 0) column.flags = static_cast<unsigned char>(descriptor[layout.flagsAt]);
        if (column.name.empty() || column.length == 0) {
            throw msg::Damaged(name, Format(msg::kFieldDescriptor, {number}));
        }
        m_columns.push_back(std::move(column));
        at += layout.descriptorSize;
    }
    if (m_columns.empty()) throw msg::Damaged(name, msg::kNoFields);
    if (RecordEnd(tlPlain) != m_recordSize && RecordEnd(tlClipper) == m_recordSize) {
        for (TDbfColumn& column : m_columns) {
            if (column.letter != 'C') continue;
            column.length += column.decimals * 256;
            column.decimals = 0;
        }
    }
    int offset = 1;
    for (TDbfColumn& column : m_columns) {
        column.offset = offset;
        offset += column.length;
    }
    // Padding after the last field is tolerated; a field past the record is not.
    if (static_cast<std::uint32_t>(offset) > m_recordSize) throw msg::Damaged(name, msg::kRecordSize);

    std::uint64_t end = std::uint64_t{m_headerSize} + std::uint64_t{m_recordCount} * m_recordSize;
    if (end > m_file.Size()) {
        std::uint64_t whole = (m_file.Size() - std::min<std::uint64_t>(m_file.Size(), m_headerSize)) / m_recordSize;
        throw msg::Damaged(name, Format(msg::kRecordsTruncated, {std::to_string(whole + 1)}));
    }

    std::size_t perBlock = std::max<std::size_t>(1, kBlockBytes / m_recordSize);
    m_block.resize(perBlock * m_recordSize);
}

std::uint32_t TDbfFile::RecordEnd(TTextLengths lengths) const {
    std::uint32_t end = 1;
    for (const TDbfColumn& column : m_columns) {
        end += static_cast<std::uint32_t>(column.length);
        if (lengths == tlClipper && column.letter == 'C') end += static_cast<std::uint32_t>(column.decimals) * 256;
    }
    return end;
}

void TDbfFile::Rewind() {
    m_next = 0;
}

void TDbfFile::LoadBlock(std::uint32_t first) {
    std::uint32_t perBlock = static_cast<std::uint32_t>(m_block.size() / m_recordSize);
    std::uint32_t count = std::min(perBlock, m_recordCount - first);
    std::size_t bytes = std::size_t{count} * m_recordSize;
    std::uint64_t offset = std::uint64_t{m_headerSize} + std::uint64_t{first} * m_recordSize;
    std::size_t got = m_file.ReadAt(offset, m_block.data(), bytes);
    if (got < bytes) {
        // The file shrank after it was opened.
        throw msg::Damaged(m_file.Name(),
                           Format(msg::kRecordsTruncated, {std::to_string(first + got / m_recordSize + 1)}));
    }
    m_blockFirst = first;
    m_blockCount = count;
}

const char* TDbfFile::NextLiveRecord() {
    while (m_next < m_recordCount) {
        std::uint32_t number = m_next++;
        if (number < m_blockFirst || number >= m_blockFirst + m_blockCount) LoadBlock(number);
        const char* record = m_block.data() + std::size_t{number - m_blockFirst} * m_recordSize;
        if (record[0] == ' ') return record;
        if (record[0] != '*') {
            throw msg::Damaged(m_file.Name(), Format(msg::kRecordMark, {std::to_string(number + 1)}));
        }
    }
    return nullptr;
}

}  // namespace dbaccess::dbase
