/*
 * Tests MapMariaType, which turns a column's reported type into a field type code, a size and a
 * form that says how values are read. Each case gives the column info and the three expected
 * results. Two further checks cover the high bound of an unsigned tinyint and the exactDecimals
 * flag of a wide decimal.
 */
#include <gtest/gtest.h>

#include "dbaccess/mariadb/MariaTypes.h"

using namespace dbaccess;
using namespace dbaccess::mariadb;

// The type table: each column type's code and Size, and the edges that choose them.
TEST(MariaTypes, MapsEachTypeToItsCode) {
    // One row of the table: info is the column as the server reports it, and the other fields are
    // what MapMariaType must return for it.
    struct TCase {
        const char* name;
        TMariaColumnInfo info;
        TFieldType type;
        int size;
        TMariaForm form;
    };
    // Info is positional: the two type names, then a character or byte length, a precision (bits
    // for bit), a scale, fractional-second digits and an auto-increment flag, with omitted ones
    // defaulting. Unsigned types move to a wider code, as smallint unsigned becomes ftWord.
    // decimal(10,2) stays ftBCD with size 2, its scale, while decimal(65,30) becomes ftFloat.
    const TCase cases[] = {
        {"TinyintIsSmallint", {"tinyint", "tinyint(4)"}, ftSmallint, 0, mfInteger},
        {"UnsignedSmallintIsWord", {"smallint", "smallint(5) unsigned"}, ftWord, 0, mfInteger},
        {"MediumintIsInteger", {"mediumint", "mediumint(8) unsigned"}, ftInteger, 0, mfInteger},
        {"UnsignedIntIsLargeint", {"int", "int(10) unsigned"}, ftLargeint, 0, mfInteger},
        {"AutoIncrementIntIsAutoInc", {"int", "int(11)", 0, 0, 0, 0, true}, ftAutoInc, 0, mfInteger},
        {"UnsignedBigintIsRefusedBeyondSigned", {"bigint", "bigint(20) unsigned"}, ftLargeint, 0, mfBigUnsigned},
        {"YearIsSmallint", {"year", "year(4)"}, ftSmallint, 0, mfYear},
        {"DecimalWithFewPlacesIsBcd", {"decimal", "decimal(10,2)", 0, 10, 2}, ftBCD, 2, mfDecimal},
        {"DecimalWithManyPlacesIsFloat", {"decimal", "decimal(65,30)", 0, 65, 30}, ftFloat, 0, mfDecimal},
        {"FloatIsFloat", {"float", "float"}, ftFloat, 0, mfFloat},
        {"DoubleIsFloat", {"double", "double"}, ftFloat, 0, mfDouble},
        {"OneBitIsBoolean", {"bit", "bit(1)", 0, 1}, ftBoolean, 0, mfBoolean},
        {"BitsAreLargeint", {"bit", "bit(12)", 0, 12}, ftLargeint, 0, mfBit},
        {"Date", {"date", "date"}, ftDate, 0, mfDate},
        {"Time", {"time", "time(3)", 0, 0, 0, 3}, ftTime, 0, mfTime},
        {"DatetimeIsWallClock", {"datetime", "datetime(6)", 0, 0, 0, 6}, ftDateTime, 0, mfDateTime},
        {"TimestampIsAnInstant", {"timestamp", "timestamp"}, ftDateTime, 0, mfTimestamp},
        {"CharIsFixedChar", {"char", "char(5)", 5}, ftFixedChar, 5, mfText},
        {"VarcharIsString", {"varchar", "varchar(40)", 40}, ftString, 40, mfText},
        {"EnumIsString", {"enum", "enum('a','bb')", 2}, ftString, 2, mfText},
        {"TextIsMemo", {"mediumtext", "mediumtext"}, ftMemo, 0, mfText},
        {"JsonIsMemo", {"longtext", "longtext"}, ftMemo, 0, mfText},
        {"BinaryIsBytes", {"binary", "binary(3)", 3}, ftBytes, 3, mfBytes},
        {"VarbinaryIsVarBytes", {"varbinary", "varbinary(9)", 9}, ftVarBytes, 9, mfBytes},
        {"BlobIsBlob", {"longblob", "longblob"}, ftBlob, 0, mfBytes},
        {"UnknownTypeIsMemo", {"geometry", "geometry"}, ftMemo, 0, mfText},
    };
    // SCOPED_TRACE makes each failure name its case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMariaType mapped = MapMariaType(c.info);
        EXPECT_EQ(mapped.type, c.type);
        EXPECT_EQ(mapped.size, c.size);
        EXPECT_EQ(mapped.form, c.form);
    }
    // An unsigned tinyint maps to ftSmallint like a signed one, so its top, 255, is kept in high.
    EXPECT_EQ(MapMariaType({"tinyint", "tinyint(3) unsigned"}).high, 255);
    // decimal(65,30) becomes ftFloat yet still reports exactDecimals.
    EXPECT_TRUE(MapMariaType({"decimal", "decimal(65,30)", 0, 65, 30}).exactDecimals);
}
