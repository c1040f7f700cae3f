/*
 * Turns what information_schema.COLUMNS says of a column into its field type code, size, text form
 * and integer range. MapMariaType finds the row of kTypes whose name is the DATA_TYPE and picks
 * its signed or unsigned code by the word "unsigned" in COLUMN_TYPE. It then adjusts by form:
 * ranges for integers, BIT(1) as a boolean, fraction digits for dates and times, and sizes by the
 * row's TSizeRule. A DATA_TYPE not in the table maps to ftMemo, carried as text.
 */
#include "MariaTypes.h"

#include <limits>

namespace dbaccess::mariadb {

namespace {

// How the column's lengths and places give the field's Size.
enum TSizeRule {
    // The field's size stays 0.
    szNone,
    szLength,  // CHAR(n), VARCHAR(n), BINARY(n), ...: Size n
    szScale,   // DECIMAL(p,s): ftBCD with Size s when s <= 4, else ftFloat
};

struct TTypeRow {
    std::string_view name;  // as DATA_TYPE has it
    TFieldType type;
    TFieldType whenUnsigned;
    TSizeRule rule;
    TMariaForm form;
    // Only the integer forms and YEAR use these; an unsigned column runs from 0 to highUnsigned.
    std::int64_t low, high;     // signed
    std::int64_t highUnsigned;  // unsigned
};

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// The whole mapping. Each integer type takes the smallest code that holds all
// its values, so that no value read is out of its field's range; YEAR is a
// number of 1901 to 2155 (or 0).
constexpr TTypeRow kTypes[] = {
    {"tinyint", ftSmallint, ftSmallint, szNone, mfInteger, -128, 127, 255},
    {"smallint", ftSmallint, ftWord, szNone, mfInteger, -32768, 32767, 65535},
    {"mediumint", ftInteger, ftInteger, szNone, mfInteger, -8388608, 8388607, 16777215},
    {"int", ftInteger, ftLargeint, szNone, mfInteger, -2147483648LL, 2147483647LL, 4294967295LL},
    {"bigint", ftLargeint, ftLargeint, szNone, mfInteger, kInt64Min, kInt64Max, kInt64Max},
    {"year", ftSmallint, ftSmallint, szNone, mfYear, 0, 2155, 2155},
    {"decimal", ftBCD, ftBCD, szScale, mfDecimal, 0, 0, 0},
    {"float", ftFloat, ftFloat, szNone, mfFloat, 0, 0, 0},
    {"double", ftFloat, ftFloat, szNone, mfDouble, 0, 0, 0},
    {"bit", ftLargeint, ftLargeint, szNone, mfBit, 0, 0, 0},
    {"date", ftDate, ftDate, szNone, mfDate, 0, 0, 0},
    {"time", ftTime, ftTime, szNone, mfTime, 0, 0, 0},
    {"datetime", ftDateTime, ftDateTime, szNone, mfDateTime, 0, 0, 0},
    {"timestamp", ftDateTime, ftDateTime, szNone, mfTimestamp, 0, 0, 0},
    {"char", ftFixedChar, ftFixedChar, szLength, mfText, 0, 0, 0},
    {"varchar", ftString, ftString, szLength, mfText, 0, 0, 0},
    {"enum", ftString, ftString, szLength, mfText, 0, 0, 0},
    {"set", ftString, ftString, szLength, mfText, 0, 0, 0},
    {"tinytext", ftMemo, ftMemo, szNone, mfText, 0, 0, 0},
    {"text", ftMemo, ftMemo, szNone, mfText, 0, 0, 0},
    {"mediumtext", ftMemo, ftMemo, szNone, mfText, 0, 0, 0},
    {"longtext", ftMemo, ftMemo, szNone, mfText, 0, 0, 0},
    {"json", ftMemo, ftMemo, szNone, mfText, 0, 0, 0},
    {"binary", ftBytes, ftBytes, szLength, mfBytes, 0, 0, 0},
    {"varbinary", ftVarBytes, ftVarBytes, szLength, mfBytes, 0, 0, 0},
    {"tinyblob", ftBlob, ftBlob, szNone, mfBytes, 0, 0, 0},
    {"blob", ftBlob, ftBlob, szNone, mfBytes, 0, 0, 0},
    {"mediumblob", ftBlob, ftBlob, szNone, mfBytes, 0, 0, 0},
    {"longblob", ftBlob, ftBlob, szNone, mfBytes, 0, 0, 0},
};

}  // namespace

// The scan keeps the last row whose name matches; the names all differ, so at most one does.
TMariaType MapMariaType(const TMariaColumnInfo& info) {
    const TTypeRow* row = nullptr;
    for (const auto& candidate : kTypes) {
        if (candidate.name == info.dataType) row = &candidate;
    }
    if (!row) return {ftMemo, 0, mfText};
    // For "int(10) unsigned" this picks ftLargeint with range 0 to 4294967295.
    const bool isUnsigned = info.columnType.find("unsigned") != std::string_view::npos;
    TMariaType mapped{isUnsigned ? row->whenUnsigned : row->type, 0, row->form};
    if (row->form == mfInteger || row->form == mfYear) {
        mapped.low = isUnsigned ? 0 : row->low;
        mapped.high = isUnsigned ? row->highUnsigned : row->high;
        // BIGINT UNSIGNED keeps high at 2^63-1, and mfBigUnsigned sends its values to reading as
        // decimal text.
        if (isUnsigned && row->name == "bigint") mapped.form = mfBigUnsigned;
        // Only a column that is already ftInteger becomes ftAutoInc: signed INT and MEDIUMINT of
        // either sign, but not INT UNSIGNED, which is ftLargeint.
        if (info.autoIncrement && mapped.type == ftInteger) mapped.type = ftAutoInc;
    }
    if (row->form == mfBit) {
        mapped.precision = info.precision;
        // BIT(1) becomes a boolean; wider BITs stay ftLargeint, with precision n as their bit
        // count.
        if (info.precision == 1) {
            mapped.type = ftBoolean;
            mapped.form = mfBoolean;
        }
    }
    if (row->form == mfDate || row->form == mfTime || row->form == mfDateTime || row->form == mfTimestamp) {
        mapped.precision = info.fraction;
    }
    switch (row->rule) {
        case szNone:
            break;
        case szLength:
            mapped.size = static_cast<int>(info.length);
            break;
        case szScale:
            mapped.exactDecimals = true;
            mapped.precision = info.precision;
            mapped.scale = info.scale;
            // DECIMAL(10,2) gives ftBCD with size 2. DECIMAL(20,6) gives ftFloat with size 0, and
            // exactDecimals still keeps its values as decimal text.
            if (info.scale > 4)
                mapped.type = ftFloat;
            else
                mapped.size = info.scale;
            break;
    }
    return mapped;
}

}  // namespace dbaccess::mariadb
