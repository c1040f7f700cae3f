/*
 * Builds dBASE-family tables and their memo files in memory, for tests to read back or save.
 * TDbfWriter picks a layout from the version byte, fixes the field list in its constructor
 * (appending Visual FoxPro's _NullFlags field when any bit is needed) and encodes each record as
 * soon as Add or AddDeleted is called; Bytes then joins header, descriptors, the 0x0D terminator,
 * zero padding up to HeaderSize, the records and a final 0x1A. TDbtWriter grows a memo file a
 * whole block at a time and returns each memo's first block as text, for a record's memo field.
 * ReadFileBytes and WriteFileBytes throw std::runtime_error when the file cannot be used.
 */
#include "DbfWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace testsupport {

namespace {

// Zeros after a Visual FoxPro header's terminator, counted into HeaderSize.
constexpr std::size_t kBacklinkSize = 263;
// dBASE II's whole header, descriptors and terminator included, zero-padded to this size.
constexpr std::size_t kDbaseIIHeaderSize = 521;
// Bytes before the first dBASE 7 descriptor; the language driver name is written into them at 32.
constexpr std::size_t kDbase7Prefix = 68;

// Writes value's low 16 bits at at, low byte first; the two bytes must already exist.
void PutLe16(std::string& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutLe32(std::string& bytes, std::size_t at, std::size_t value) {
    PutLe16(bytes, at, value & 0xFFFF);
    PutLe16(bytes, at + 2, (value >> 16) & 0xFFFF);
}

// Le(0x0102, 4) gives the bytes 02 01 00 00; Be below gives 00 00 01 02.
std::string Le(std::uint64_t value, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

std::string Be(std::uint64_t value, int size) {
    std::string bytes;
    for (int i = size - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

void PutBe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes.replace(at, 4, Be(value, 4));
}

// A decimal of up to four places as a count of ten-thousandths: "-1.5" is -15000.
std::int64_t TenThousandths(const std::string& text) {
    bool negative = text.starts_with('-');
    std::string digits = negative || text.starts_with('+') ? text.substr(1) : text;
    auto point = digits.find('.');
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    std::string whole = digits.substr(0, point);
    if (fraction.size() > 4) throw std::logic_error("more than four places: " + text);
    // "-1.5" gives whole "1" and fraction "5000", so the digits read 15000.
    fraction.resize(4, '0');
    std::int64_t units = 0;
    for (char c : whole + fraction) units = units * 10 - (c - '0');  // negative, so the minimum fits
    return negative ? units : -units;
}

struct TWhen {
    int year, month, day;
    std::int64_t milliseconds;  // of the day
};

// "YYYY-MM-DD HH:MM:SS.mmm", the time optional.
TWhen ParseWhen(const std::string& text) {
    // Fields are read at fixed positions, so dates need leading zeros: "2024-02-29", not
    // "2024-2-29".
    TWhen when{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)), 0};
    if (text.size() >= 19) {
        // "13:45:07" gives (13 × 3600 + 45 × 60 + 7) × 1000 = 49507000.
        when.milliseconds = (std::stoi(text.substr(11, 2)) * 3600 + std::stoi(text.substr(14, 2)) * 60 +
                             std::stoi(text.substr(17, 2))) *
                            1000LL;
        // The digits after the point are added as a whole count of milliseconds, so ".999" adds
        // 999.
        if (text.size() > 20) when.milliseconds += std::stoi(text.substr(20));
    }
    return when;
}

// The Julian day number of a Gregorian date (Fliegel and Van Flandern).
std::int64_t JulianDay(const TWhen& when) {
    // C++ division truncates toward zero, which the formula relies on: for 2000-01-01, (m - 14) /
    // 12 is -1 and the result is 2451545.
    std::int64_t y = when.year, m = when.month, d = when.day;
    return (1461 * (y + 4800 + (m - 14) / 12)) / 4 + (367 * (m - 2 - 12 * ((m - 14) / 12))) / 12 -
           (3 * ((y + 4900 + (m - 14) / 12) / 100)) / 4 + d - 32075;
}

std::uint64_t DoubleBits(const std::string& text) {
    return std::bit_cast<std::uint64_t>(std::stod(text));
}

// A value of a binary field as the record holds it, or nullopt for a text field.
std::optional<std::string> BinaryValue(unsigned char version, const TDbfField& field, const std::string& value) {
    // Only these version bytes give binary fields; with any other every value is written as text.
    bool visualFoxPro = version >= 0x30 && version <= 0x32;
    bool dbase7 = version == 0x04 || version == 0x8C;
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    auto encode = [&]() -> std::optional<std::string> {
        char type = field.type;
        if (visualFoxPro) {
            // Visual FoxPro memo fields of length 4 hold their block number as a 4-byte
            // little-endian integer rather than as text.
            if (type == 'I' || ((type == 'M' || type == 'G' || type == 'P' || type == 'W') && field.length == 4)) {
                return Le(static_cast<std::uint32_t>(std::stoll(value)), 4);
            }
            if (type == 'B') return Le(DoubleBits(value), 8);
            // "-1234.5678" is stored as -12345678 in two's complement, little-endian.
            if (type == 'Y') return Le(static_cast<std::uint64_t>(TenThousandths(value)), 8);
            if (type == 'T') {
                TWhen when = ParseWhen(value);
                // "2000-01-01" is written as day 2451545 and 0 milliseconds.
                return Le(static_cast<std::uint64_t>(JulianDay(when)), 4) + Le(when.milliseconds, 4);
            }
        }
        if (dbase7) {
            // Flipping the top bit makes the big-endian bytes sort like the numbers: -7 becomes
            // 0x7FFFFFF9 and 1 becomes 0x80000001.
            if (type == 'I' || type == '+') return Be(static_cast<std::uint32_t>(std::stoll(value)) ^ 0x80000000u, 4);
            if (type == 'O') {
                std::uint64_t bits = DoubleBits(value);
                // A positive double gets its sign bit set and a negative one has every bit
                // inverted, so here too byte order follows numeric order.
                return Be((bits & kSign) != 0 ? ~bits : bits ^ kSign, 8);
            }
            if (type == '@') {
                TWhen when = ParseWhen(value);
                // Day 1 is 1 January of year 1, whose Julian day is 1721426.
                double milliseconds = static_cast<double>((JulianDay(when) - 1721425) * 86400000 + when.milliseconds);
                return Be(std::bit_cast<std::uint64_t>(milliseconds), 8);
            }
        }
        return std::nullopt;
    };
    if (!value.empty()) return encode();
    // A blank binary field is zeros.
    auto zero = [&] { return std::string(static_cast<std::size_t>(field.length), '\0'); };
    // The same types encode handles: binary ones get field.length zero bytes, the rest nullopt, to
    // be space-padded as text.
    bool binary = visualFoxPro ? std::string("IBYT").find(field.type) != std::string::npos ||
                                     (std::string("MGPW").find(field.type) != std::string::npos && field.length == 4)
                               : dbase7 && std::string("I+O@").find(field.type) != std::string::npos;
    return binary ? std::optional<std::string>(zero()) : std::nullopt;
}

}  // namespace

TDbfWriter::TDbfWriter(std::vector<TDbfField> fields, unsigned char version, unsigned char languageDriver)
    : m_fields(std::move(fields)), m_version(version), m_languageDriver(languageDriver) {
    // 0x04 and 0x8C share the dBASE 7 layout; any version outside those listed here, such as 0x03,
    // 0x83 or 0xF5, gets the plain layout.
    if (version == 0x02)
        m_layout = lyDbaseII;
    else if (version == 0x04 || version == 0x8C)
        m_layout = lyDbase7;
    else if (version >= 0x30 && version <= 0x32)
        m_layout = lyVisualFoxPro;
    else
        m_layout = lyDbase;
    // Visual FoxPro's bits: one for each V and Q field, then one for each nullable field.
    int bits = 0;
    for (const auto& field : m_fields) {
        bool variable = m_layout == lyVisualFoxPro && (field.type == 'V' || field.type == 'Q');
        // Both vectors get one entry per declared field, -1 for no bit; their size later tells
        // AddRecord how many values a record takes.
        m_lengthBits.push_back(variable ? bits++ : -1);
        m_nullBits.push_back(m_layout == lyVisualFoxPro && (field.flags & kVfpNullable) ? bits++ : -1);
    }
    // A nullable C then a nullable V take bits 0, 1 and 2 (the V's length bit before its null
    // bit), so _NullFlags is one byte; nine bits would make it two.
    if (bits > 0) m_fields.push_back({"_NullFlags", '0', (bits + 7) / 8, 0, 0x05});
    for (const auto& field : m_fields) m_recordSize += static_cast<std::size_t>(field.length);
}

// Only the dBASE 7 layout writes the name; Bytes ignores it elsewhere.
TDbfWriter& TDbfWriter::LanguageDriverName(std::string name) {
    m_languageDriverName = std::move(name);
    return *this;
}

TDbfWriter& TDbfWriter::Add(const std::vector<std::string>& values, const std::set<int>& nulls) {
    AddRecord(' ', values, nulls);
    return *this;
}

TDbfWriter& TDbfWriter::AddDeleted(const std::vector<std::string>& values) {
    AddRecord('*', values, {});
    return *this;
}

void TDbfWriter::AddRecord(char mark, const std::vector<std::string>& values, const std::set<int>& nulls) {
    std::size_t given = m_lengthBits.size();
    if (values.size() != given) throw std::logic_error("one value per field");
    // Empty unless _NullFlags was appended; then it has that field's length and closes the record,
    // where _NullFlags, the last field, sits.
    std::string flags(given < m_fields.size() ? static_cast<std::size_t>(m_fields.back().length) : 0, '\0');
    auto setBit = [&flags](int bit) { flags[static_cast<std::size_t>(bit / 8)] |= static_cast<char>(1 << (bit % 8)); };
    std::string record(1, mark);
    for (std::size_t i = 0; i < given; ++i) {
        const auto& field = m_fields[i];
        auto length = static_cast<std::size_t>(field.length);
        bool null = nulls.count(static_cast<int>(i)) > 0;
        if (null) {
            // Naming a field without a null bit throws std::logic_error.
            if (m_nullBits[i] < 0) throw std::logic_error("field " + field.name + " is not nullable");
            setBit(m_nullBits[i]);
        }
        // A null is encoded as a blank: zero bytes for binary fields, padding otherwise.
        std::string value = null ? "" : values[i];
        if (auto binary = BinaryValue(m_version, field, value)) {
            record += *binary;
            continue;
        }
        if (m_lengthBits[i] >= 0 && value.size() < length) {
            // Shorter than the field: padded, its length in the last byte.
            setBit(m_lengthBits[i]);
            // "ab" in a V of 6 becomes "ab", three spaces and the byte 2; a Q pads with zero
            // bytes. A value as long as the field gets no length bit and is written whole below.
            std::string stored = value + std::string(length - value.size(), field.type == 'Q' ? '\0' : ' ');
            stored.back() = static_cast<char>(value.size());
            record += stored;
            continue;
        }
        // Longer values are cut to the field's length; N and F are right-aligned, so "12" in an N
        // of 5 is "   12".
        value = value.substr(0, length);
        std::string padding(length - value.size(), ' ');
        bool rightAligned = field.type == 'N' || field.type == 'F';
        record += rightAligned ? padding + value : value + padding;
    }
    record += flags;
    m_records.push_back(std::move(record));
}

// The third field's descriptor starts at 40 in dBASE II, 164 in dBASE 7 and 96 otherwise.
std::size_t TDbfWriter::DescriptorOffset(int field) const {
    auto index = static_cast<std::size_t>(field);
    switch (m_layout) {
        case lyDbaseII:
            return 8 + 16 * index;
        case lyDbase7:
            return kDbase7Prefix + 48 * index;
        default:
            return 32 + 32 * index;
    }
}

std::size_t TDbfWriter::HeaderSize() const {
    // 521 bytes hold at most 32 descriptors: 8 + 16 × 32 + 1 = 521.
    if (m_layout == lyDbaseII) return kDbaseIIHeaderSize;
    // The offset one past the last descriptor is where 0x0D goes, hence + 1: six plain fields give
    // 32 + 192 + 1 = 225.
    std::size_t end = DescriptorOffset(static_cast<int>(m_fields.size())) + 1;
    return m_layout == lyVisualFoxPro ? end + kBacklinkSize : end;
}

std::size_t TDbfWriter::RecordOffset(int record) const {
    return HeaderSize() + static_cast<std::size_t>(record) * m_recordSize;
}

std::size_t TDbfWriter::FieldOffset(int field) const {
    // Byte 0 of a record is the deletion mark.
    std::size_t offset = 1;
    for (int i = 0; i < field; ++i) offset += static_cast<std::size_t>(m_fields[static_cast<std::size_t>(i)].length);
    return offset;
}

std::string TDbfWriter::Descriptor(const TDbfField& field, std::size_t offset) const {
    // Clipper's way to a C field longer than 255: the high byte in the decimals' place.
    int decimals = field.type == 'C' && field.length > 255 ? field.length >> 8 : field.decimals;
    if (m_layout == lyDbaseII) {
        std::string descriptor(16, '\0');
        // Longer names are cut to 11 bytes here and in the plain layout, to 31 in dBASE 7; unused
        // bytes stay zero.
        descriptor.replace(0, std::min<std::size_t>(field.name.size(), 11), field.name.substr(0, 11));
        descriptor[11] = field.type;
        descriptor[12] = static_cast<char>(field.length);
        descriptor[15] = static_cast<char>(decimals);
        return descriptor;
    }
    if (m_layout == lyDbase7) {
        std::string descriptor(48, '\0');
        descriptor.replace(0, std::min<std::size_t>(field.name.size(), 31), field.name.substr(0, 31));
        descriptor[32] = field.type;
        descriptor[33] = static_cast<char>(field.length);
        descriptor[34] = static_cast<char>(decimals);
        return descriptor;
    }
    std::string descriptor(32, '\0');
    descriptor.replace(0, std::min<std::size_t>(field.name.size(), 11), field.name.substr(0, 11));
    descriptor[11] = field.type;
    descriptor[16] = static_cast<char>(field.length & 0xFF);
    descriptor[17] = static_cast<char>(decimals);
    if (m_layout == lyVisualFoxPro) {
        // The field's offset within the record, starting at 1 for the first field, passed in from
        // Bytes's running sum.
        PutLe32(descriptor, 12, offset);
        descriptor[18] = static_cast<char>(field.flags);
        // Tested with ==, so every bit of kVfpAutoInc must be set in flags.
        if ((field.flags & kVfpAutoInc) == kVfpAutoInc) descriptor[23] = 1;  // the step
    }
    return descriptor;
}

std::string TDbfWriter::Bytes() const {
    std::string bytes;
    if (m_layout == lyDbaseII) {
        bytes.assign(8, '\0');
        bytes[0] = static_cast<char>(m_version);
        // dBASE II keeps the record count in 16 bits, the other layouts in 32.
        PutLe16(bytes, 1, m_records.size());
        bytes[3] = 5;  // 17 May 1984
        bytes[4] = 17;
        bytes[5] = 84;
        PutLe16(bytes, 6, m_recordSize);
    } else {
        bytes.assign(m_layout == lyDbase7 ? kDbase7Prefix : 32, '\0');
        bytes[0] = static_cast<char>(m_version);
        bytes[1] = 124;  // 2024-05-17
        bytes[2] = 5;
        bytes[3] = 17;
        PutLe32(bytes, 4, m_records.size());
        PutLe16(bytes, kHeaderSizeOffset, HeaderSize());
        PutLe16(bytes, kRecordSizeOffset, m_recordSize);
        bytes[29] = static_cast<char>(m_languageDriver);
        if (m_layout == lyDbase7) bytes.replace(32, m_languageDriverName.size(), m_languageDriverName);
    }
    std::size_t offset = 1;
    for (const auto& field : m_fields) {
        bytes += Descriptor(field, offset);
        offset += static_cast<std::size_t>(field.length);
    }
    bytes += '\x0D';
    // The zero padding supplies the Visual FoxPro bytes after the terminator and the rest of dBASE
    // II's 521.
    bytes.resize(HeaderSize(), '\0');
    for (const auto& record : m_records) bytes += record;
    bytes += '\x1A';
    return bytes;
}

void TDbfWriter::Save(const std::filesystem::path& path) const {
    WriteFileBytes(path, Bytes());
}

TDbtWriter::TDbtWriter(TFormat format, int blockSize)
    : m_format(format), m_blockSize(static_cast<std::size_t>(blockSize)) {
    switch (m_format) {
        case fmDbaseIII:
            // A dBASE III header is a single block.
            m_bytes.assign(m_blockSize, '\0');
            m_bytes[16] = 0x03;
            break;
        case fmDbaseIV:
            m_bytes.assign(m_blockSize, '\0');
            PutLe16(m_bytes, 20, m_blockSize);
            break;
        case fmFoxPro:
            // A 512-byte header, then whole blocks.
            m_bytes.assign((512 + m_blockSize - 1) / m_blockSize * m_blockSize, '\0');
            m_bytes.replace(6, 2, Be(m_blockSize, 2));
            break;
    }
}

std::string TDbtWriter::Add(std::string_view text) {
    return Append(text, 1);
}

std::string TDbtWriter::AddBinary(std::string_view bytes) {
    return Append(bytes, 2);
}

std::string TDbtWriter::Append(std::string_view contents, int foxProType) {
    // m_bytes always holds whole blocks, so its size over the block size is the first free block.
    std::size_t block = m_bytes.size() / m_blockSize;
    std::string memo;
    switch (m_format) {
        case fmDbaseIII:
            // A dBASE III memo ends with two 0x1A bytes and stores no length.
            memo = std::string(contents) + "\x1A\x1A";
            break;
        case fmDbaseIV:
            memo = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0');
            // The length counts the 8 header bytes: 16 bytes of text record 24.
            PutLe32(memo, 4, contents.size() + 8);
            memo += contents;
            break;
        case fmFoxPro:
            // Type 1 comes from Add and 2 from AddBinary; here the length leaves out the 8 header
            // bytes.
            memo = Be(static_cast<std::uint64_t>(foxProType), 4) + Be(contents.size(), 4);
            memo += contents;
            break;
    }
    // Padding to whole blocks keeps the invariant above: 24 bytes in 64-byte blocks take one
    // block.
    memo.resize((memo.size() + m_blockSize - 1) / m_blockSize * m_blockSize, '\0');
    m_bytes += memo;
    std::size_t nextFree = m_bytes.size() / m_blockSize;
    if (m_format == fmFoxPro) {
        // The next free block goes in the first four bytes, big-endian in FoxPro files and
        // little-endian otherwise.
        PutBe32(m_bytes, 0, static_cast<std::uint32_t>(nextFree));
    } else {
        PutLe32(m_bytes, 0, nextFree);
    }
    // The first memo in a 64-byte dBASE IV file returns "1".
    return std::to_string(block);
}

std::string TDbtWriter::Bytes() const {
    return m_bytes;
}

void TDbtWriter::Save(const std::filesystem::path& path) const {
    WriteFileBytes(path, m_bytes);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    // An existing file is truncated; a failure to open or write throws once the write is done.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testsupport
