/*
 * Maps the type codes of a catalog column to the driver's field type, size and value rule. A table
 * gives the plain mapping for each known code. Integer codes with a negative scale, text blobs and
 * character columns then adjust that result.
 */
#include "FbTypes.h"

namespace dbaccess::firebird {

namespace {

// The codes RDB$FIELD_TYPE gives.
enum TCatalogType {
    ctSmallint = 7,
    ctInteger = 8,
    ctFloat = 10,
    ctDate = 12,
    ctTime = 13,
    ctChar = 14,
    ctBigint = 16,
    ctBoolean = 23,
    ctDouble = 27,
    ctTimestamp = 35,
    ctVarchar = 37,
    ctBlob = 261,
};

// How the catalog's sizes give the field's Size.
enum TSizeRule {
    szNone,
    szCharacters,  // CHAR(n), VARCHAR(n): n characters (bytes for OCTETS)
};

// whenScaled is used only for the three integer codes when their scale is negative.
struct TTypeRow {
    int fieldType;
    TFieldType type;
    TFieldType whenScaled;  // NUMERIC/DECIMAL kept in this storage type
    TSizeRule size;
    TFbValueRule rule;
};

// Each code appears once, so the order of rows does not matter to the lookup.
constexpr TTypeRow kTypes[] = {
    {ctSmallint, ftSmallint, ftBCD, szNone, vrOwnKind},
    {ctInteger, ftInteger, ftBCD, szNone, vrOwnKind},
    {ctBigint, ftLargeint, ftBCD, szNone, vrOwnKind},
    {ctFloat, ftFloat, ftFloat, szNone, vrReal},
    {ctDouble, ftFloat, ftFloat, szNone, vrOwnKind},
    {ctChar, ftFixedChar, ftFixedChar, szCharacters, vrFixedText},
    {ctVarchar, ftString, ftString, szCharacters, vrOwnKind},
    {ctBlob, ftBlob, ftBlob, szNone, vrBlob},
    {ctDate, ftDate, ftDate, szNone, vrOwnKind},
    {ctTime, ftTime, ftTime, szNone, vrOwnKind},
    {ctTimestamp, ftDateTime, ftDateTime, szNone, vrOwnKind},
    {ctBoolean, ftBoolean, ftBoolean, szNone, vrOwnKind},
};

// The blob subtype that makes a blob text.
constexpr int kTextBlob = 1;
// The places a fixed-point field keeps; more make the column a float code, whose values move as exact text.
constexpr int kBcdPlaces = 4;

}  // namespace

// Examples: INTEGER at scale -2 gives ftBCD of size 2 with vrScaled; BIGINT at scale -6 exceeds
// kBcdPlaces and gives ftFloat of size 0, still vrScaled with exactDecimals. An unlisted code
// gives ftBlob with vrUnknown.
TFbType MapFbType(int fieldType, int subType, int scale, int characterLength, int byteLength, int charset) {
    const TTypeRow* row = nullptr;
    for (const auto& candidate : kTypes) {
        if (candidate.fieldType == fieldType) row = &candidate;
    }
    if (!row) return {ftBlob, 0, vrUnknown};
    TFbType mapped{row->type, 0, row->rule};
    // Only the integer codes take a scale; a DOUBLE keeps its plain mapping whatever its scale.
    if (scale < 0 && (fieldType == ctSmallint || fieldType == ctInteger || fieldType == ctBigint)) {
        mapped.type = row->whenScaled;
        mapped.rule = vrScaled;
        mapped.exactDecimals = true;
        if (-scale <= kBcdPlaces) {
            mapped.size = -scale;
        } else {
            mapped.type = ftFloat;
        }
        return mapped;
    }
    // A text blob becomes a memo whatever its character set; the character set is applied when
    // values are read.
    if (fieldType == ctBlob && subType == kTextBlob) {
        mapped.type = ftMemo;
        mapped.rule = vrTextBlob;
        return mapped;
    }
    // VARCHAR(10) in a multi-byte set with character length 10 and byte length 40 gets size 10. A
    // character length of 0 falls back to the byte length. CHAR(16) of OCTETS becomes ftBytes of
    // size 16.
    if (row->size == szCharacters) {
        if (charset == kCharsetOctets) {
            mapped.type = fieldType == ctChar ? ftBytes : ftVarBytes;
            mapped.rule = vrBytes;
            mapped.size = byteLength;
        } else {
            mapped.size = characterLength > 0 ? characterLength : byteLength;
        }
    }
    return mapped;
}

}  // namespace dbaccess::firebird
