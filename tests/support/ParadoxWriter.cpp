/*
 * Builds Paradox table bytes and a companion blob file for tests. TPxWriter sizes its header from
 * the fields in the constructor, collects records as raw field bytes in Add, and lays out the
 * header, field descriptors and fixed-size data blocks in Bytes. Its static helpers encode single
 * values into the byte forms that Add expects. TMbWriter appends 4096-byte blocks for blob values
 * and returns the pointer that a BlobPointer field carries. PutLe writes header integers low byte
 * first, while the value encoders go through Be and are big-endian.
 */
#include "ParadoxWriter.h"

#include <bit>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

// Writes the low size bytes of value, little-endian, into bytes, which must already hold at + size
// bytes.
void PutLe(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + std::size_t(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string Be(std::uint64_t bits, int size) {
    std::string bytes(std::size_t(size), '\0');
    for (int i = 0; i < size; ++i) bytes[std::size_t(i)] = static_cast<char>(bits >> (8 * (size - 1 - i)) & 0xFF);
    return bytes;
}

// Types not listed take their declared size; a 0x03 field takes 2 bytes whatever its size says.
int FieldLength(const TPxField& field) {
    switch (field.type) {
        case 0x02: case 0x04: case 0x14: case 0x16: return 4;
        case 0x03: return 2;
        case 0x05: case 0x06: case 0x15: return 8;
        case 0x09: return 1;
        case 0x17: return 17;
        default: return field.size;
    }
}

std::int64_t DaysFromYearOne(int year, int month, int day) {
    using namespace std::chrono;
    // Counts days from 0001-01-01 plus one, so that date gives 1 and 0001-01-02 gives 2.
    auto days = sys_days{std::chrono::year{year} / month / day} - sys_days{std::chrono::year{1} / 1 / 1};
    return days.count() + 1;
}

}  // namespace

TPxWriter::TPxWriter(std::vector<TPxField> fields, int version, int blockKb, int codePage)
    : m_fields(std::move(fields)), m_version(version), m_blockSize(std::size_t(blockKb) * 1024), m_codePage(codePage) {
    for (const auto& field : m_fields) m_recordSize += std::size_t(FieldLength(field));
    std::size_t descriptors = version >= 5 ? 0x78 : 0x58;
    std::size_t names = 0;
    for (const auto& field : m_fields) names += field.name.size() + 1;
    // Mirrors the layout in Bytes. The descriptors start at 0x58 (0x78 from version 5) and take
    // two bytes per field. Then come four bytes plus four per field, the 79- or 261-byte area
    // holding the table name, each field name with its zero terminator, and two bytes more per
    // field. With version 4 and fields "A" and "B", end is 88 + 12 + 4 + 79 + 4 + 4 = 191.
    std::size_t end = descriptors + 6 * m_fields.size() + 4 + (version >= 12 ? 261 : 79) + names + 2 * m_fields.size();
    // Rounded up to a multiple of 0x800, so 191 becomes 2048.
    m_headerSize = (end + 0x7FF) / 0x800 * 0x800;
}

TPxWriter& TPxWriter::Add(const std::vector<std::string>& values) {
    std::string record;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        std::string value = i < values.size() ? values[i] : std::string();
        // A missing value becomes zero bytes, and a longer one is cut to the field's length.
        value.resize(std::size_t(FieldLength(m_fields[i])), '\0');
        record += value;
    }
    m_records.push_back(std::move(record));
    return *this;
}

std::string TPxWriter::Bytes() const {
    // Each block keeps 6 bytes for its own header. With 2 KB blocks and 20-byte records, perBlock
    // is 2042 / 20 = 102, and 250 records take 3 blocks.
    std::size_t perBlock = (m_blockSize - 6) / m_recordSize;
    std::size_t blocks = (m_records.size() + perBlock - 1) / perBlock;
    std::string bytes(m_headerSize, '\0');
    PutLe(bytes, 0x00, m_recordSize, 2);
    PutLe(bytes, 0x02, m_headerSize, 2);
    bytes[0x04] = 2;  // unkeyed
    bytes[0x05] = static_cast<char>(m_blockSize / 1024);
    PutLe(bytes, 0x06, m_records.size(), 4);
    PutLe(bytes, 0x0A, blocks, 2);
    PutLe(bytes, 0x0C, blocks, 2);
    // Written as 0 for an empty table, else 1.
    PutLe(bytes, 0x0E, blocks == 0 ? 0 : 1, 2);
    PutLe(bytes, 0x10, blocks, 2);
    PutLe(bytes, 0x21, m_fields.size(), 2);
    bytes[0x39] = static_cast<char>(m_version);
    std::size_t at = 0x58;
    if (m_version >= 5) {
        PutLe(bytes, 0x25, 0xFF00FF00u, 4);
        PutLe(bytes, 0x58, 0x0100u + unsigned(m_version), 2);
        PutLe(bytes, 0x5A, 0x0100u + unsigned(m_version), 2);
        PutLe(bytes, 0x6A, unsigned(m_codePage), 2);
        at = 0x78;
    }
    for (const auto& field : m_fields) {
        bytes[at++] = static_cast<char>(field.type);
        bytes[at++] = static_cast<char>(field.size);
    }
    // Skips four bytes plus four per field, which stay zero.
    at += 4 + 4 * m_fields.size();
    // The seven bytes include the name's zero terminator and padding.
    bytes.replace(at, 7, "t.db\0\0\0", 7);
    at += m_version >= 12 ? 261 : 79;
    for (const auto& field : m_fields) {
        bytes.replace(at, field.name.size(), field.name);
        at += field.name.size() + 1;
    }
    for (std::size_t block = 0; block < blocks; ++block) {
        std::string data(m_blockSize, '\0');
        std::size_t first = block * perBlock;
        std::size_t count = std::min(perBlock, m_records.size() - first);
        // Blocks are numbered from 1 here, so block index 0 names block 2 as its next, and the
        // last block names 0.
        PutLe(data, 0, block + 1 < blocks ? block + 2 : 0, 2);
        PutLe(data, 2, block, 2);
        // The offset of the block's last record from its first: 3 records of 20 bytes give 40.
        PutLe(data, 4, (count - 1) * m_recordSize, 2);
        for (std::size_t i = 0; i < count; ++i) data.replace(6 + i * m_recordSize, m_recordSize, m_records[first + i]);
        bytes += data;
    }
    return bytes;
}

void TPxWriter::Save(const std::filesystem::path& path) const {
    std::ofstream(path, std::ios::binary) << Bytes();
}

std::string TPxWriter::Short(std::int16_t value) {
    // Flipping the sign bit makes the big-endian bytes sort in numeric order: 1 becomes 80 01 and
    // -1 becomes 7F FF.
    return Be(static_cast<std::uint16_t>(value) ^ 0x8000u, 2);
}

std::string TPxWriter::Long(std::int32_t value) {
    return Be(static_cast<std::uint32_t>(value) ^ 0x80000000u, 4);
}

std::string TPxWriter::Double(double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    // Positive values get the sign bit set and negative ones have every bit inverted, so that byte
    // order again follows numeric order.
    bits = (bits >> 63) != 0 ? ~bits : bits | std::uint64_t{1} << 63;
    return Be(bits, 8);
}

std::string TPxWriter::Date(int year, int month, int day) {
    return Long(static_cast<std::int32_t>(DaysFromYearOne(year, month, day)));
}

std::string TPxWriter::Time(int hour, int minute, int second, int millisecond) {
    // For example, 01:02:03.004 gives (62 × 60 + 3) × 1000 + 4 = 3723004.
    return Long(((hour * 60 + minute) * 60 + second) * 1000 + millisecond);
}

std::string TPxWriter::Timestamp(int year, int month, int day, int hour, int minute, int second) {
    double milliseconds = static_cast<double>(DaysFromYearOne(year, month, day)) * 86400000.0 +
                          ((hour * 60 + minute) * 60 + second) * 1000.0;
    return Double(milliseconds);
}

std::string TPxWriter::Logical(bool value) {
    return std::string(1, value ? '\x81' : '\x80');
}

std::string TPxWriter::Bcd(const std::string& digits, int places) {
    // Only a leading '-' marks a negative; the rest is read as decimal digits.
    bool negative = !digits.empty() && digits[0] == '-';
    std::string plain = negative ? digits.substr(1) : digits;
    if (plain.size() > 32) throw std::invalid_argument("too many digits");
    plain.insert(0, 32 - plain.size(), '0');
    std::string bytes(17, '\0');
    // The first byte holds the sign (0xC0 positive, 0x40 negative) with places ORed in. "12" with
    // 0 places gives C0, then sixteen bytes ending 00 12.
    bytes[0] = static_cast<char>((negative ? 0x40 : 0xC0) | places);
    for (int i = 0; i < 32; ++i) {
        int digit = plain[std::size_t(i)] - '0';
        // Negative digits are stored as their complement to 15, so "-12" ends in FF ED.
        if (negative) digit = 15 - digit;
        bytes[1 + std::size_t(i / 2)] |= static_cast<char>(i % 2 == 0 ? digit << 4 : digit);
    }
    return bytes;
}

std::string TPxWriter::LeaderMemo(const std::string& text, int leader) {
    return BlobPointer(text, leader, 0);
}

std::string TPxWriter::BlobPointer(const std::string& text, int leader, std::uint32_t pointer) {
    std::string field = text.substr(0, std::size_t(leader));
    // The first leader bytes of text, zero-padded when shorter, are followed by ten bytes: the
    // 4-byte pointer, the text's full length and a 2-byte 1. With leader 10 and "hello", the field
    // is 20 bytes.
    field.resize(std::size_t(leader) + 10, '\0');
    PutLe(field, std::size_t(leader), pointer, 4);
    PutLe(field, std::size_t(leader) + 4, text.size(), 4);
    PutLe(field, std::size_t(leader) + 8, 1, 2);
    return field;
}

TMbWriter::TMbWriter() : m_bytes(4096, '\0') {
    // The file opens with one 4096-byte block whose second byte is 1, so added values start at
    // offset 4096.
    m_bytes[1] = 1;
}

std::uint32_t TMbWriter::AddSingle(const std::string& value) {
    std::size_t block = m_bytes.size();
    // Nine header bytes come before the value: 5000 bytes need 5009, so two 4096-byte units.
    std::size_t units = (value.size() + 9 + 4095) / 4096;
    std::string data(units * 4096, '\0');
    data[0] = 2;
    PutLe(data, 1, units, 2);
    PutLe(data, 3, value.size(), 4);
    PutLe(data, 7, 1, 2);
    data.replace(9, value.size(), value);
    m_bytes += data;
    // The offset is a multiple of 4096, so ORing in 0xFF sets only the low byte.
    return static_cast<std::uint32_t>(block | 0xFF);
}

std::uint32_t TMbWriter::AddSuballocated(const std::string& value) {
    if (value.empty() || value.size() > 2048) throw std::invalid_argument("a suballocated value is 1 to 2048 bytes");
    std::size_t block = m_bytes.size();
    std::string data(4096, '\0');
    data[0] = 3;
    PutLe(data, 1, 1, 2);
    // The same 0x3F fixes the entry's place in the block and the returned pointer's low byte.
    std::size_t entry = 12 + 5 * 0x3F;
    std::size_t units = (value.size() + 15) / 16;
    // The entry gives the value's start (0x150) and its size in 16-byte units, then how many bytes
    // of the last unit are used. 20 bytes give 2 units with 4 in the last, and 32 bytes give 2
    // units with 16.
    data[entry] = static_cast<char>(0x150 / 16);
    data[entry + 1] = static_cast<char>(units);
    PutLe(data, entry + 2, 1, 2);
    data[entry + 4] = static_cast<char>(value.size() - (units - 1) * 16);
    data.replace(0x150, value.size(), value);
    m_bytes += data;
    return static_cast<std::uint32_t>(block | 0x3F);
}

void TMbWriter::Save(const std::filesystem::path& path) const {
    std::ofstream(path, std::ios::binary) << m_bytes;
}

}  // namespace testsupport
