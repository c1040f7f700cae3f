#pragma once

#include <string_view>

#include "dbaccess/FieldType.h"

namespace dbaccess::postgresql {

// How a type's values travel in a binary COPY: the server's send and receive
// forms that the driver reads and writes. bfNone for a type whose binary form
// the driver does not know; a table with such a column moves as text.
enum TPgBinaryForm {
    bfNone,
    bfInt2,
    bfInt4,
    bfInt8,
    bfFloat4,
    bfFloat8,
    bfNumeric,
    bfMoney,
    bfText,  // text, varchar and bpchar: the characters in the client encoding
    bfBool,
    bfDate,
    bfTime,
    bfTimestamp,
    bfTimestamptz,
    bfBytea,
    bfUuid,
};

struct TPgType {
    TFieldType type = ftUnknown;
    int size = 0;
    // numeric and money keep any decimal number exactly: their values move as
    // decimal text where the type code's own kind would change them.
    bool exactDecimals = false;
    // numeric(p,s): its digits and decimal places (s may be negative, or above
    // p); both 0 for a numeric without them and for every other type.
    int precision = 0;
    int scale = 0;
    TPgBinaryForm binaryForm = bfNone;
};

// The type code of a column from its base type's name in pg_catalog ("int4",
// "varchar", ...) and its type modifier (-1 for none). `generated` tells that
// the server fills the column: a sequence default or an identity. A type of no
// other schema, or one the table does not name, is ftMemo: its text moves as it is.
TPgType MapPgType(std::string_view typeName, int typeModifier, bool generated);

}  // namespace dbaccess::postgresql
