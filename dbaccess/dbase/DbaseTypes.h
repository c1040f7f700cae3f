#pragma once

#include "dbaccess/FieldType.h"

namespace dbaccess::dbase {

// How a field's bytes in the record hold its value.
enum TStorage {
    stText,       // C: text, padded with blanks
    stNumber,     // N: a decimal number as text, read exactly or refused
    stFloat,      // F: a binary float that dBASE wrote as decimal text; read as the nearest double
    stLogical,    // L: one of TtYyFfNn, or ? for never set
    stDate,       // D: YYYYMMDD
    stMemoBlock,  // M: the number of the memo's first block, in decimal
    stRaw,        // a type of a later dBASE: the bytes as they are
};

struct TDbaseType {
    TFieldType type = ftUnknown;
    int size = 0;
    TStorage storage = stRaw;
    // False when the length cannot be one of this type's: a damaged descriptor.
    bool valid = true;
};

// The type code of a field from its descriptor: type letter, length and
// decimal places. Letters outside dBASE III and IV give ftUnknown.
TDbaseType MapFieldType(char letter, int length, int decimals);

}  // namespace dbaccess::dbase
