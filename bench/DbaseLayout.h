#pragma once

#include <array>
#include <cstddef>

// The benchmark's dBASE III table: the SQLite source's shape in dBASE's types,
// each field at a fixed place in a record. The writer and the reference loader
// both take the places from here.
//
// The .dbf: a 32-byte header (version 0x83, a table with a memo file; the
// record count at 4, the header size at 8 and the record size at 10, little-
// endian; the language driver at 29, 0x57 for Windows 1252), a 32-byte
// descriptor per field (name, type letter at 11, length at 16, decimal places
// at 17), 0x0D, then the records: a blank deletion mark and the fields' text,
// numbers right-aligned, text left-aligned, dates as YYYYMMDD, a memo as the
// number of its first block. 0x1A ends the file.
//
// The .dbt: 512-byte blocks; block 0 holds the next free block at 0 and the
// version 0x03 at 16. Each memo starts a block and ends with 0x1A 0x1A.
namespace bench::dbf {

struct TField {
    const char* name;
    char type;
    int length;
    int decimals;
};

enum TColumn { clId, clQtd, clPreco, clNome, clObs, clQuando, clCount };

inline constexpr std::array<TField, clCount> kFields = {{
    {"ID", 'N', 9, 0},  // nine digits: our reader's integer, as the SQLite column is
    {"QTD", 'N', 9, 0},
    {"PRECO", 'N', 12, 2},  // a quarter of the key: two places always hold it
    {"NOME", 'C', 40, 0},
    {"OBS", 'M', 10, 0},
    {"QUANDO", 'D', 8, 0},
}};

inline constexpr unsigned char kVersion = 0x83;
inline constexpr unsigned char kLanguageDriver = 0x57;
inline constexpr std::size_t kHeaderSize = 32 + 32 * clCount + 1;
inline constexpr std::size_t kMemoBlockSize = 512;
inline constexpr char kMemoEnd = 0x1A;
inline constexpr long kMaxRows = 999999999;  // what N(9) holds

// Where a field starts within a record, after the deletion mark.
constexpr std::size_t FieldOffset(int column) {
    std::size_t offset = 1;
    for (int i = 0; i < column; ++i) offset += static_cast<std::size_t>(kFields[static_cast<std::size_t>(i)].length);
    return offset;
}

inline constexpr std::size_t kRecordSize = FieldOffset(clCount);

}  // namespace bench::dbf
