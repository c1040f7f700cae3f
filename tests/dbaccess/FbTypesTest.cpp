/*
 * Table-driven check that MapFbType turns each Firebird catalog type description into the expected
 * field type, size, value rule and exact-decimal flag. Each kCases row holds the six catalog
 * inputs followed by the four expected outputs, and the single test feeds every row through
 * MapFbType in turn.
 */
#include <gtest/gtest.h>

#include "dbaccess/firebird/FbTypes.h"

using namespace dbaccess;
using namespace dbaccess::firebird;

namespace {

struct TTypeCase {
    const char* name;
    // The six arguments passed to MapFbType, in call order; scale is negative for decimal places.
    int fieldType, subType, scale, characterLength, byteLength, charset;
    TFieldType type;
    // Expected size: decimal places for BCD rows (scale -4 gives 4), character count for text rows
    // (5 characters in 20 bytes gives 5), and 0 where the type carries no size.
    int size;
    TFbValueRule rule;
    // Stays true for the six-place numeric even though its type falls back to ftFloat.
    bool exactDecimals;
};

// RDB$FIELD_TYPE codes: 7 SMALLINT, 8 INTEGER, 16 BIGINT, 10 FLOAT, 27 DOUBLE,
// 14 CHAR, 37 VARCHAR, 261 BLOB, 12 DATE, 13 TIME, 35 TIMESTAMP, 23 BOOLEAN;
// Firebird 4's 26 INT128, 24 DECFLOAT(16), 29 TIMESTAMP WITH TIME ZONE.
const TTypeCase kCases[] = {
    {"Smallint", 7, 0, 0, 0, 2, 0, ftSmallint, 0, vrOwnKind, false},
    {"Integer", 8, 0, 0, 0, 4, 0, ftInteger, 0, vrOwnKind, false},
    {"Bigint", 16, 0, 0, 0, 8, 0, ftLargeint, 0, vrOwnKind, false},
    {"NumericInSmallint", 7, 1, -2, 0, 2, 0, ftBCD, 2, vrScaled, true},
    {"DecimalFourPlaces", 16, 2, -4, 0, 8, 0, ftBCD, 4, vrScaled, true},
    {"NumericSixPlacesIsAnExactFloat", 16, 1, -6, 0, 8, 0, ftFloat, 0, vrScaled, true},
    {"Float", 10, 0, 0, 0, 4, 0, ftFloat, 0, vrReal, false},
    {"Double", 27, 0, 0, 0, 8, 0, ftFloat, 0, vrOwnKind, false},
    {"CharInCharacters", 14, 0, 0, 5, 20, 4, ftFixedChar, 5, vrFixedText, false},
    {"Varchar", 37, 0, 0, 30, 120, 4, ftString, 30, vrOwnKind, false},
    {"CharOctetsIsBytes", 14, 1, 0, 8, 8, 1, ftBytes, 8, vrBytes, false},
    {"VarcharOctetsIsBytes", 37, 1, 0, 8, 8, 1, ftVarBytes, 8, vrBytes, false},
    {"TextBlobIsMemo", 261, 1, 0, 0, 8, 4, ftMemo, 0, vrTextBlob, false},
    {"BinaryBlob", 261, 0, 0, 0, 8, 0, ftBlob, 0, vrBlob, false},
    {"Date", 12, 0, 0, 0, 4, 0, ftDate, 0, vrOwnKind, false},
    {"Time", 13, 0, 0, 0, 4, 0, ftTime, 0, vrOwnKind, false},
    {"Timestamp", 35, 0, 0, 0, 8, 0, ftDateTime, 0, vrOwnKind, false},
    {"Boolean", 23, 0, 0, 0, 1, 0, ftBoolean, 0, vrOwnKind, false},
    {"Int128IsUnknown", 26, 0, 0, 0, 16, 0, ftBlob, 0, vrUnknown, false},
    {"DecfloatIsUnknown", 24, 0, 0, 0, 8, 0, ftBlob, 0, vrUnknown, false},
    {"ZonedTimestampIsUnknown", 29, 0, 0, 0, 12, 0, ftBlob, 0, vrUnknown, false},
};

}  // namespace

TEST(FbTypes, MapsEveryCatalogType) {
    for (const auto& c : kCases) {
        // Labels any failing expectation with the row name, since all rows share one test.
        SCOPED_TRACE(c.name);
        TFbType mapped = MapFbType(c.fieldType, c.subType, c.scale, c.characterLength, c.byteLength, c.charset);
        EXPECT_EQ(mapped.type, c.type);
        EXPECT_EQ(mapped.size, c.size);
        EXPECT_EQ(mapped.rule, c.rule);
        EXPECT_EQ(mapped.exactDecimals, c.exactDecimals);
    }
}
