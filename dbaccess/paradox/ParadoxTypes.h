#pragma once

#include "dbaccess/FieldType.h"

namespace dbaccess::paradox {

// How a Paradox field keeps its value in the record.
enum TPxStorage {
    psAlpha,      // text padded with NULs
    psDate,       // 4 bytes: sortable days, 1 January of year 1 as day 1
    psShort,      // 2 bytes, sortable
    psLong,       // 4 bytes, sortable: long and autoincrement
    psDouble,     // 8 bytes, a sortable double: number and currency
    psLogical,    // 1 byte: 0x80 false, 0x81 true
    psTime,       // 4 bytes: sortable milliseconds since midnight
    psTimestamp,  // 8 bytes: a sortable double of milliseconds
    psBcd,        // 17 bytes: sign and places, then 32 digits
    psBytes,      // raw bytes
    psMemo,       // a leader kept in the record, the rest in the .MB file
};

// What the type code of a field descriptor means.
struct TPxType {
    bool valid = false;  // a code Paradox writes, with a length it allows
    TFieldType type = ftUnknown;
    TPxStorage storage = psBytes;
    int length = 0;  // bytes in the record
    int size = 0;    // TFieldDef::size: characters, bytes, decimal places, or the memo's leader
    bool readOnly = false;
};

// The field of type code `code` whose descriptor gives `size` (its length in
// the record, or a BCD field's decimal places); not valid for a code or a size
// Paradox does not write.
TPxType MapFieldType(unsigned char code, int size);

}  // namespace dbaccess::paradox
