/*
 * Checks MapFieldType, which maps a Paradox field type code and its declared size to a TPxType.
 * The result says whether the field is valid, and gives its field type, its storage kind, its byte
 * length, its size and whether it is read-only. Each table row names the case it covers.
 */
#include <gtest/gtest.h>

#include "dbaccess/paradox/ParadoxTypes.h"

using namespace dbaccess;
using namespace dbaccess::paradox;

TEST(ParadoxTypes, EachCodeMapsToItsTypeAndLength) {
    struct TCase {
        const char* name;
        unsigned char code;
        int size;
        TPxType expected;
    };
    // For memo-stored codes the expected size is the declared size less 10: 250 gives 240, 11
    // gives 1, and 9 gives -1, which is invalid. BCD always takes 17 bytes and keeps the declared
    // count as its size; 33 is refused.
    const std::vector<TCase> cases = {
        {"AlphaIsStringOfItsSize", 0x01, 40, {true, ftString, psAlpha, 40, 40, false}},
        {"DateIsDate", 0x02, 4, {true, ftDate, psDate, 4, 0, false}},
        {"ShortIsSmallint", 0x03, 2, {true, ftSmallint, psShort, 2, 0, false}},
        {"LongIsInteger", 0x04, 4, {true, ftInteger, psLong, 4, 0, false}},
        {"CurrencyIsCurrency", 0x05, 8, {true, ftCurrency, psDouble, 8, 0, false}},
        {"NumberIsFloat", 0x06, 8, {true, ftFloat, psDouble, 8, 0, false}},
        {"LogicalIsBoolean", 0x09, 1, {true, ftBoolean, psLogical, 1, 0, false}},
        {"MemoKeepsItsLeader", 0x0C, 250, {true, ftMemo, psMemo, 250, 240, false}},
        {"BlobMayHaveNoLeader", 0x0D, 10, {true, ftBlob, psMemo, 10, 0, false}},
        {"FormattedMemo", 0x0E, 11, {true, ftFmtMemo, psMemo, 11, 1, false}},
        {"OleIsParadoxOle", 0x0F, 10, {true, ftParadoxOle, psMemo, 10, 0, false}},
        {"GraphicIsGraphic", 0x10, 10, {true, ftGraphic, psMemo, 10, 0, false}},
        {"TimeIsTime", 0x14, 4, {true, ftTime, psTime, 4, 0, false}},
        {"TimestampIsDateTime", 0x15, 8, {true, ftDateTime, psTimestamp, 8, 0, false}},
        {"AutoincrementIsReadOnly", 0x16, 4, {true, ftAutoInc, psLong, 4, 0, true}},
        {"BcdIs17BytesWhateverItsPlaces", 0x17, 2, {true, ftBCD, psBcd, 17, 2, false}},
        {"BytesAreBytes", 0x18, 16, {true, ftBytes, psBytes, 16, 16, false}},
        {"FixedLengthMustMatch", 0x04, 8, {false, ftInteger, psLong, 4, 0, false}},
        {"MemoShorterThanItsPointer", 0x0C, 9, {false, ftMemo, psMemo, 9, -1, false}},
        {"BcdOfTooManyPlaces", 0x17, 33, {false, ftBCD, psBcd, 17, 33, false}},
        {"EmptyAlpha", 0x01, 0, {false, ftString, psAlpha, 0, 0, false}},
        {"UnknownCode", 0x07, 8, {false, ftUnknown, psBytes, 0, 0, false}},
    };
    for (const auto& c : cases) {
        TPxType got = MapFieldType(c.code, c.size);
        EXPECT_EQ(got.valid, c.expected.valid) << c.name;
        EXPECT_EQ(got.type, c.expected.type) << c.name;
        // An invalid mapping is checked only for its flag and type, so the remaining expected
        // values of the invalid rows are never compared.
        if (!c.expected.valid) continue;
        EXPECT_EQ(got.storage, c.expected.storage) << c.name;
        EXPECT_EQ(got.length, c.expected.length) << c.name;
        EXPECT_EQ(got.size, c.expected.size) << c.name;
        EXPECT_EQ(got.readOnly, c.expected.readOnly) << c.name;
    }
}
