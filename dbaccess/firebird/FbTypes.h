#pragma once

#include "dbaccess/FieldType.h"

namespace dbaccess::firebird {

// How a column's values are read and written, past its type code.
enum TFbValueRule {
    vrOwnKind,    // what the type code's own kind holds
    vrScaled,     // NUMERIC/DECIMAL: an integer of the storage type and a decimal scale
    vrReal,       // FLOAT: a single-precision number
    vrFixedText,  // CHAR: the characters padded with blanks to the column's length
    vrBytes,      // CHAR/VARCHAR of character set OCTETS
    vrTextBlob,   // BLOB SUB_TYPE TEXT
    vrBlob,       // any other blob
    vrUnknown,    // a type this driver does not know: refused naming the field
};

struct TFbType {
    TFieldType type = ftUnknown;
    int size = 0;
    TFbValueRule rule = vrUnknown;
    bool exactDecimals = false;
};

// Character set ids that change how a text column is read.
inline constexpr int kCharsetNone = 0;
inline constexpr int kCharsetOctets = 1;

// The type code of a column from the catalog: RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE,
// RDB$FIELD_SCALE (0 or negative), RDB$CHARACTER_LENGTH, RDB$FIELD_LENGTH and
// RDB$CHARACTER_SET_ID. A type the table does not name (INT128, DECFLOAT, a
// time with a zone, an array) is vrUnknown with the code ftBlob.
TFbType MapFbType(int fieldType, int subType, int scale, int characterLength, int byteLength, int charset);

}  // namespace dbaccess::firebird
