#pragma once

#include "dbaccess/FieldType.h"

namespace dbaccess::dbase {

// Which program family wrote a table: a field letter means different things in
// each (B is a double in Visual FoxPro, a binary memo in dBASE).
enum TDbfFlavour {
    dfDbaseIII,      // dBASE III, FoxBASE, Clipper: 0x02, 0x03, 0x83
    dfDbaseIV,       // dBASE IV and 5 with memos: 0x8B
    dfDbase7,        // dBASE 7: 0x04, 0x8C
    dfFoxPro,        // FoxPro 2.x: 0xF5, 0xFB
    dfVisualFoxPro,  // Visual FoxPro: 0x30, 0x31, 0x32
};

// Visual FoxPro's field flags, byte 18 of a descriptor.
inline constexpr unsigned char kFieldSystem = 0x01;    // hidden from the user: _NullFlags
inline constexpr unsigned char kFieldNullable = 0x02;  // has a bit in _NullFlags
inline constexpr unsigned char kFieldBinary = 0x04;    // C or M kept without code page translation
inline constexpr unsigned char kFieldAutoInc = 0x08;   // with kFieldBinary: an autoincrement I

// How a field's bytes in the record hold its value.
enum TStorage {
    stText,            // C: text, padded with blanks
    stNumber,          // N: a decimal number as text, read exactly or refused
    stFloat,           // F: a binary float that dBASE wrote as decimal text; read as the nearest double
    stLogical,         // L: one of TtYyFfNn, or ? for never set
    stDate,            // D: YYYYMMDD
    stMemoBlock,       // M G P B: the number of the memo's first block, in decimal
    stMemoBlockLe,     // Visual FoxPro's M G P W: the block number, 4 bytes little-endian
    stVarText,         // V: text, its length in the last byte when _NullFlags says it is shorter
    stVarBytes,        // Q: the same, of bytes
    stIntegerLe,       // Visual FoxPro's I: 4 bytes little-endian, two's complement
    stDoubleLe,        // Visual FoxPro's B: an IEEE double, little-endian
    stCurrency,        // Y: a count of ten-thousandths, 8 bytes little-endian
    stJulianDateTime,  // T: the Julian day and the milliseconds of the day, 4 bytes little-endian each
    stSortableLong,    // dBASE 7's I and +: 4 bytes big-endian, the sign bit flipped
    stSortableDouble,  // dBASE 7's O: a big-endian double that sorts as bytes
    stTimestamp,       // dBASE 7's @: a big-endian double of milliseconds from day 0 of year 1
    stSystem,          // a system field (_NullFlags): not a field of the table
    stRaw,             // a type no flavour here knows: the bytes as they are
};

struct TDbaseType {
    TFieldType type = ftUnknown;
    int size = 0;
    TStorage storage = stRaw;
    // False when the length cannot be one of this type's: a damaged descriptor.
    bool valid = true;
    bool readOnly = false;
};

// The type code of a field from its descriptor: the table's flavour, the type
// letter, length, decimal places and (Visual FoxPro only) flags. Letters the
// flavour does not know give ftUnknown.
TDbaseType MapFieldType(TDbfFlavour flavour, char letter, int length, int decimals, unsigned char flags);

// Whether the storage holds the number of a block of the memo file.
bool IsMemoStorage(TStorage storage);

}  // namespace dbaccess::dbase
