#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Paradox tables written from the format for tests: a .DB of version 3.0 to
// 7 with the fields and records given, and a .MB holding the memos.
namespace testsupport {

struct TPxField {
    std::string name;
    unsigned char type;  // 0x01 alpha ... 0x18 bytes
    int size;            // the descriptor's size (a BCD field's places)
};

class TPxWriter {
public:
    // `version`: the file version byte (3, 4, 9, 11, 12); `blockKb`: the block size.
    explicit TPxWriter(std::vector<TPxField> fields, int version = 12, int blockKb = 2, int codePage = 1252);

    // One record: each field's bytes as the record keeps them (the encoders
    // below), shorter ones padded with zeros; "" is blank.
    TPxWriter& Add(const std::vector<std::string>& values);

    std::string Bytes() const;
    void Save(const std::filesystem::path& path) const;

    // Where things are in Bytes(), for damaging them.
    std::size_t HeaderSize() const { return m_headerSize; }
    std::size_t BlockOffset(int block) const { return m_headerSize + std::size_t(block - 1) * m_blockSize; }

    // The record forms of values.
    static std::string Short(std::int16_t value);
    static std::string Long(std::int32_t value);
    static std::string Double(double value);
    static std::string Date(int year, int month, int day);
    static std::string Time(int hour, int minute, int second, int millisecond);
    static std::string Timestamp(int year, int month, int day, int hour, int minute, int second);
    static std::string Logical(bool value);
    // A BCD of `places` decimal places from its digits ("-12345" with 2 places is -123.45).
    static std::string Bcd(const std::string& digits, int places);
    // A memo wholly in its leader of `leader` bytes.
    static std::string LeaderMemo(const std::string& text, int leader);
    // A memo's field when its bytes are in the memo file at `pointer`.
    static std::string BlobPointer(const std::string& text, int leader, std::uint32_t pointer);

private:
    std::vector<TPxField> m_fields;
    int m_version;
    std::size_t m_blockSize;
    int m_codePage;
    std::size_t m_recordSize = 0;
    std::size_t m_headerSize = 0;
    std::vector<std::string> m_records;
};

// A memo file: the 4 KB header, then each memo in a block of its own (type 2)
// or in a suballocated block (type 3).
class TMbWriter {
public:
    TMbWriter();
    // Adds the value in a block of its own; returns its pointer.
    std::uint32_t AddSingle(const std::string& value);
    // Adds the value into a new suballocated block as its entry 0x3F; returns its pointer.
    std::uint32_t AddSuballocated(const std::string& value);
    const std::string& Bytes() const { return m_bytes; }
    void Save(const std::filesystem::path& path) const;

private:
    std::string m_bytes;
};

}  // namespace testsupport
