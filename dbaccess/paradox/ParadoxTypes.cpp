/*
 * Maps a Paradox field descriptor's type code and size onto the engine's field type, the storage
 * form the reader decodes, the field's length in the record and whether Paradox allows that size.
 * Everything comes from one constant table searched by code, with a size rule for each storage
 * form.
 */
#include "ParadoxTypes.h"

#include <array>

namespace dbaccess::paradox {

namespace {

constexpr int kGiven = -1;        // the descriptor's size is the length
constexpr int kBcdLength = 17;    // whatever the descriptor says
constexpr int kBlobPointer = 10;  // after a memo's leader: where, how long, a count
constexpr int kMaxBcdPlaces = 32;

struct TTypeRow {
    unsigned char code;
    TFieldType type;
    TPxStorage storage;
    int length;  // kGiven, or the fixed length
    bool readOnly;
};

// The one table of Paradox's type codes.
constexpr std::array<TTypeRow, 17> kTypes = {{
    {0x01, ftString, psAlpha, kGiven, false},
    {0x02, ftDate, psDate, 4, false},
    {0x03, ftSmallint, psShort, 2, false},
    {0x04, ftInteger, psLong, 4, false},
    {0x05, ftCurrency, psDouble, 8, false},
    {0x06, ftFloat, psDouble, 8, false},
    {0x09, ftBoolean, psLogical, 1, false},
    {0x0C, ftMemo, psMemo, kGiven, false},
    {0x0D, ftBlob, psMemo, kGiven, false},
    {0x0E, ftFmtMemo, psMemo, kGiven, false},
    {0x0F, ftParadoxOle, psMemo, kGiven, false},
    {0x10, ftGraphic, psMemo, kGiven, false},
    {0x14, ftTime, psTime, 4, false},
    {0x15, ftDateTime, psTimestamp, 8, false},
    {0x16, ftAutoInc, psLong, 4, true},
    {0x17, ftBCD, psBcd, kBcdLength, false},
    {0x18, ftBytes, psBytes, kGiven, false},
}};

}  // namespace

// Searches kTypes in order; an unknown code returns the default TPxType, which is invalid,
// ftUnknown and psBytes.
TPxType MapFieldType(unsigned char code, int size) {
    for (const TTypeRow& row : kTypes) {
        if (row.code != code) continue;
        TPxType mapped{true, row.type, row.storage, row.length, 0, row.readOnly};
        switch (row.storage) {
            case psAlpha:
            case psBytes:
                // Example: an alpha field of size 20 takes 20 bytes and holds 20 characters, while
                // size 0 is invalid.
                mapped.length = mapped.size = size;
                mapped.valid = size >= 1;
                break;
            case psMemo:
                mapped.length = size;
                // Example: a memo of size 30 takes 30 bytes in the record, 20 of them leader; a
                // size under 10 leaves no room for the pointer.
                mapped.size = size - kBlobPointer;
                mapped.valid = size >= kBlobPointer;
                break;
            case psBcd:
                // A BCD descriptor's size is its places, while its length stays the fixed 17
                // bytes.
                mapped.size = size;
                mapped.valid = size <= kMaxBcdPlaces;
                break;
            default:
                // The descriptor repeats the fixed length.
                mapped.valid = size == row.length;
                break;
        }
        return mapped;
    }
    return {};
}

}  // namespace dbaccess::paradox
