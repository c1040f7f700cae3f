// The dBASE source: the SQLite source's rows, written byte by byte as a
// dBASE III program would, one record and one memo block at a time.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "DbaseLayout.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// Writes the low 16 bits of value little-endian into two bytes already present at `at`, low byte
// first: 0x01C3 gives C3 then 01.
void PutLe16(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// Two 16-bit halves, low half first, so 0x00012345 lands as 45 23 01 00.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    PutLe16(bytes, at, value & 0xFFFF);
    PutLe16(bytes, at + 2, value >> 16);
}

// The string starts zero-filled, so every byte not set below stays 0, including the padding after
// each field name.
std::string TableHeader(long rows) {
    std::string header(dbf::kHeaderSize, '\0');
    header[0] = static_cast<char>(dbf::kVersion);
    header[1] = 124;  // 2024-01-01, the last update
    header[2] = 1;
    header[3] = 1;
    PutLe32(header, 4, static_cast<std::uint32_t>(rows));
    // With the six fields, the header size is 32 + 6 * 32 + 1 = 225, and the record size is 1 + 9
    // + 9 + 12 + 40 + 10 + 8 = 89.
    PutLe16(header, 8, dbf::kHeaderSize);
    PutLe16(header, 10, dbf::kRecordSize);
    header[29] = static_cast<char>(dbf::kLanguageDriver);
    for (std::size_t i = 0; i < dbf::kFields.size(); ++i) {
        const dbf::TField& field = dbf::kFields[i];
        std::size_t at = 32 + 32 * i;
        // The name is copied without its terminator; the zero fill after it ends the name.
        std::memcpy(&header[at], field.name, std::strlen(field.name));
        header[at + 11] = field.type;
        header[at + 16] = static_cast<char>(field.length);
        header[at + 17] = static_cast<char>(field.decimals);
    }
    header[dbf::kHeaderSize - 1] = 0x0D;
    return header;
}

// Puts `text` into a field of `record`: numbers right-aligned in blanks, the rest left.
void PutField(std::string& record, int column, const std::string& text) {
    const dbf::TField& field = dbf::kFields[static_cast<std::size_t>(column)];
    auto length = static_cast<std::size_t>(field.length);
    // Text that does not fit throws instead of being cut: ten digits in the N(9) ID field, for
    // example.
    if (text.size() > length) throw std::logic_error(std::string("too long for field ") + field.name + ": " + text);
    std::size_t at = dbf::FieldOffset(column);
    // A number or memo number moves right by the unused length. For "42" in ID, length 9, it
    // starts 7 bytes in, after 7 of the record's blanks. Text and dates start at the field's
    // beginning, and their tail stays blank.
    if (field.type == 'N' || field.type == 'M') at += length - text.size();
    record.replace(at, text.size(), text);
}

std::string Date(long i) {
    using namespace std::chrono;
    // Row i falls i mod 9000 days after 2000-01-01, so i = 31 gives 20000201.
    year_month_day date{sys_days{year{2000} / January / 1} + days{i % 9000}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

void Close(std::ofstream& file, const fs::path& path) {
    // Closing flushes, so a write error that shows only in the flush still fails the check below.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void BuildDbaseSource(const fs::path& folder, long rows) {
    if (rows > dbf::kMaxRows) throw std::runtime_error("the dBASE source holds at most 999999999 rows");
    fs::create_directories(folder);
    const fs::path tablePath = folder / "src.dbf";
    const fs::path memoPath = folder / "src.dbt";
    std::ofstream table(tablePath, std::ios::binary | std::ios::trunc);
    std::ofstream memo(memoPath, std::ios::binary | std::ios::trunc);
    if (!table || !memo) throw std::runtime_error("cannot create the dBASE source in " + folder.string());

    table << TableHeader(rows);
    std::string memoHeader(dbf::kMemoBlockSize, '\0');
    // Block 0 is the header and memos take blocks 1 to rows, so the next free block is rows + 1: 3
    // rows give 4.
    PutLe32(memoHeader, 0, static_cast<std::uint32_t>(rows + 1));
    memoHeader[16] = 0x03;
    memo << memoHeader;

    // The texts in Windows 1252, as the language driver byte says.
    const std::string name =
        "Cliente n\xFA"
        "mero ";
    const std::string notes =
        "Observa\xE7\xF5"
        "es do pedido ";
    std::string record;
    std::string block;
    for (long i = 1; i <= rows; ++i) {
        // Refilled with blanks each row, so no field keeps the text of the previous record, and
        // byte 0 is the blank deletion mark.
        record.assign(dbf::kRecordSize, ' ');
        PutField(record, dbf::clId, std::to_string(i));
        PutField(record, dbf::clQtd, std::to_string(i % 1000));
        // i * 0.25 from whole numbers, so that its text is exact.
        PutField(record, dbf::clPreco, std::to_string(i / 4) + "." + std::to_string(i % 4 * 25 + 100).substr(1));
        PutField(record, dbf::clNome, name + std::to_string(i));
        PutField(record, dbf::clObs, std::to_string(i));  // memo i in block i
        PutField(record, dbf::clQuando, Date(i));
        table << record;

        // The memo is at most 71 bytes with its two end marks, so it always fits one block and
        // memo i stays in block i.
        block = notes + std::to_string(i) + " com texto de enchimento para sessenta";
        block.append(2, dbf::kMemoEnd);
        // Zero padding to 512 bytes puts the next memo at the start of the next block.
        block.resize(dbf::kMemoBlockSize, '\0');
        memo << block;
    }
    table << '\x1A';
    Close(table, tablePath);
    Close(memo, memoPath);
}

}  // namespace bench
