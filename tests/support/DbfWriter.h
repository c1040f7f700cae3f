#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A field descriptor. A C field longer than 255 is written as Clipper does,
// with the length's high byte in place of the decimals.
struct TDbfField {
    std::string name;
    char type;
    int length;
    int decimals = 0;
    unsigned char flags = 0;  // Visual FoxPro's: 0x02 nullable, 0x04 binary, 0x0C autoincrement
};

// Visual FoxPro's field flags.
inline constexpr unsigned char kVfpNullable = 0x02;
inline constexpr unsigned char kVfpBinary = 0x04;
inline constexpr unsigned char kVfpAutoInc = 0x0C;

// A table written byte by byte from the file format, independent of the
// driver's reader, so fixtures can also be damaged on purpose. The version
// byte chooses the layout: 0x02 dBASE II (FoxBASE), 0x04 and 0x8C dBASE 7
// (48-byte descriptors after the language driver name), 0x30 to 0x32 Visual
// FoxPro (field flags, _NullFlags when a field needs a bit, the 263-byte
// backlink), any other the 32-byte descriptors of dBASE III and FoxPro 2.x.
class TDbfWriter {
public:
    explicit TDbfWriter(std::vector<TDbfField> fields, unsigned char version = 0x03,
                        unsigned char languageDriver = 0x57);

    // dBASE 7's language driver name ("DB437US0").
    TDbfWriter& LanguageDriverName(std::string name);

    // One record: each value as the field stores it before padding ("" blank),
    // already in the table's code page. N and F are right-aligned, the rest
    // left. Binary fields take their value as text and are encoded from it:
    // Visual FoxPro's I and B a number, Y a decimal of up to four places, T
    // "YYYY-MM-DD HH:MM:SS.mmm", M G P W of length 4 the block number; dBASE
    // 7's I and + a number, O a number, @ a date and time as T's. "" is blank:
    // zeros in a binary field. V and Q take their value as it is, and a shorter
    // one gets its length in the last byte and its bit in _NullFlags.
    // `nulls`: the fields (by position) whose _NullFlags bit is set.
    TDbfWriter& Add(const std::vector<std::string>& values, const std::set<int>& nulls = {});
    TDbfWriter& AddDeleted(const std::vector<std::string>& values);

    std::string Bytes() const;
    void Save(const std::filesystem::path& path) const;

    // Where things are in Bytes(), for damaging them.
    static constexpr std::size_t kHeaderSizeOffset = 8;
    static constexpr std::size_t kRecordSizeOffset = 10;
    std::size_t DescriptorOffset(int field) const;
    std::size_t HeaderSize() const;
    std::size_t RecordOffset(int record) const;
    // Where a field starts within a record, after the deletion mark.
    std::size_t FieldOffset(int field) const;

private:
    enum TLayout { lyDbaseII, lyDbase, lyVisualFoxPro, lyDbase7 };
    void AddRecord(char mark, const std::vector<std::string>& values, const std::set<int>& nulls);
    std::string Descriptor(const TDbfField& field, std::size_t offset) const;

    std::vector<TDbfField> m_fields;  // _NullFlags last when the table has it
    unsigned char m_version;
    unsigned char m_languageDriver;
    TLayout m_layout;
    std::string m_languageDriverName;
    std::vector<int> m_lengthBits;  // by field, -1 for none
    std::vector<int> m_nullBits;
    std::size_t m_recordSize = 1;
    std::vector<std::string> m_records;
};

// A memo file: dBASE III (512-byte blocks, each memo ended by 1A 1A), dBASE IV
// (the block size in the header, each memo led by FF FF 08 00 and its length)
// or FoxPro's .fpt (big-endian, the block size in the header, each memo led by
// its type and length).
class TDbtWriter {
public:
    static TDbtWriter DbaseIII() { return TDbtWriter(fmDbaseIII, 512); }
    static TDbtWriter DbaseIV(int blockSize) { return TDbtWriter(fmDbaseIV, blockSize); }
    static TDbtWriter FoxPro(int blockSize) { return TDbtWriter(fmFoxPro, blockSize); }

    // Appends a memo of text; returns its first block's number, the memo
    // field's value.
    std::string Add(std::string_view text);
    // Appends binary contents (FoxPro: an OLE object's block type).
    std::string AddBinary(std::string_view bytes);

    std::string Bytes() const;
    void Save(const std::filesystem::path& path) const;

private:
    enum TFormat { fmDbaseIII, fmDbaseIV, fmFoxPro };
    TDbtWriter(TFormat format, int blockSize);
    std::string Append(std::string_view contents, int foxProType);

    TFormat m_format;
    std::size_t m_blockSize;
    std::string m_bytes;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace testsupport
