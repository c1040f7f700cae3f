#pragma once

#include <cstdint>
#include <string_view>

#include "dbaccess/FieldType.h"

namespace dbaccess::mariadb {

// How a column's values travel as text, both ways.
enum TMariaForm {
    mfInteger,      // the integer types: digits, within the column's range
    mfYear,         // YEAR: 0, or 1901 to 2155
    mfBigUnsigned,  // BIGINT UNSIGNED: digits, refused beyond 2^63-1 on reading
    mfDecimal,      // DECIMAL: the exact digits
    mfFloat,        // FLOAT: selected as DOUBLE, read as the float it holds
    mfDouble,       // DOUBLE
    mfBit,          // BIT(n): selected as a number
    mfBoolean,      // BIT(1)
    mfDate,
    mfTime,
    mfDateTime,   // DATETIME: a time as a clock on the wall shows it
    mfTimestamp,  // TIMESTAMP: an instant, selected in UTC
    mfText,       // CHAR, VARCHAR, TEXT kinds, ENUM, SET, JSON and the types the driver does not know
    mfBytes,      // BINARY, VARBINARY, BLOB kinds
};

struct TMariaType {
    TFieldType type = ftUnknown;
    int size = 0;
    TMariaForm form = mfText;
    // DECIMAL keeps any decimal number exactly: its values move as decimal text
    // where the type code's own kind would change them.
    bool exactDecimals = false;
    // DECIMAL(p,s): its digits and decimal places; BIT(n): n; the date and time
    // types: the digits of their fractions of a second.
    int precision = 0;
    int scale = 0;
    // The values an integer column holds.
    std::int64_t low = 0;
    std::int64_t high = 0;
};

// What information_schema.COLUMNS tells of a column.
struct TMariaColumnInfo {
    std::string_view dataType;    // DATA_TYPE: "int", "varchar", ...
    std::string_view columnType;  // COLUMN_TYPE: "int(10) unsigned", "tinyint(1)", ...
    std::int64_t length = 0;      // CHARACTER_MAXIMUM_LENGTH
    int precision = 0;            // NUMERIC_PRECISION
    int scale = 0;                // NUMERIC_SCALE
    int fraction = 0;             // DATETIME_PRECISION
    bool autoIncrement = false;
};

// The type code of a column; a type of no known kind is ftMemo, its text moved as it is.
TMariaType MapMariaType(const TMariaColumnInfo& info);

}  // namespace dbaccess::mariadb
