#include "DbaseTypes.h"

namespace dbaccess::dbase {

namespace {

// How a descriptor's length and decimal places give the type code and Size.
enum TLengthRule {
    lrText,       // Size is the length
    lrNumber,     // the type code and Size come from kNumberTypes
    lrAnyLength,  // any length; no Size
    lrFixed,      // the length is always `fixedLength`; no Size
    lrCurrency,   // the length is always `fixedLength`; Size 4, the places of ten-thousandths
};

constexpr unsigned kIII = 1u << dfDbaseIII;
constexpr unsigned kIV = 1u << dfDbaseIV;
constexpr unsigned k7 = 1u << dfDbase7;
constexpr unsigned kFox = 1u << dfFoxPro;
constexpr unsigned kVfp = 1u << dfVisualFoxPro;
constexpr unsigned kFoxes = kFox | kVfp;
constexpr unsigned kAll = kIII | kIV | k7 | kFoxes;

constexpr unsigned char kAutoIncFlags = kFieldBinary | kFieldAutoInc;

struct TTypeRow {
    char letter;
    unsigned flavours;    // the flavours in which the letter means this
    unsigned char flags;  // flags the descriptor must have for this row
    TStorage storage;
    TFieldType type;
    TLengthRule rule;
    int fixedLength;
    bool readOnly;
};

// The whole mapping from field types to type codes. For one letter the first
// row whose flavour, flags and length fit is taken; a letter whose rows all
// want another length is a damaged descriptor. Binary contents (OLE objects,
// pictures, blobs, untranslated text) are ftBlob, which SQL databases hold byte
// for byte.
constexpr TTypeRow kTypes[] = {
    {'C', kVfp, kFieldBinary, stText, ftBlob, lrAnyLength, 0, false},
    {'C', kAll, 0, stText, ftString, lrText, 0, false},
    {'N', kAll, 0, stNumber, ftUnknown, lrNumber, 0, false},
    {'F', kAll, 0, stFloat, ftFloat, lrAnyLength, 0, false},
    {'L', kAll, 0, stLogical, ftBoolean, lrFixed, 1, false},
    {'D', kAll, 0, stDate, ftDate, lrFixed, 8, false},
    {'M', kVfp, kFieldBinary, stMemoBlockLe, ftBlob, lrFixed, 4, false},
    {'M', kVfp, kFieldBinary, stMemoBlock, ftBlob, lrFixed, 10, false},
    {'M', kAll, 0, stMemoBlock, ftMemo, lrFixed, 10, false},
    {'M', kFoxes, 0, stMemoBlockLe, ftMemo, lrFixed, 4, false},
    {'B', kIV | k7, 0, stMemoBlock, ftBlob, lrFixed, 10, false},
    {'G', kIV | k7 | kFoxes, 0, stMemoBlock, ftBlob, lrFixed, 10, false},
    {'G', kFoxes, 0, stMemoBlockLe, ftBlob, lrFixed, 4, false},
    {'P', kFoxes, 0, stMemoBlock, ftBlob, lrFixed, 10, false},
    {'P', kFoxes, 0, stMemoBlockLe, ftBlob, lrFixed, 4, false},
    {'W', kVfp, 0, stMemoBlockLe, ftBlob, lrFixed, 4, false},
    {'V', kVfp, 0, stVarText, ftString, lrText, 0, false},
    {'Q', kVfp, 0, stVarBytes, ftBlob, lrAnyLength, 0, false},
    {'I', kVfp, kAutoIncFlags, stIntegerLe, ftAutoInc, lrFixed, 4, true},
    {'I', kVfp, 0, stIntegerLe, ftInteger, lrFixed, 4, false},
    {'B', kVfp, 0, stDoubleLe, ftFloat, lrFixed, 8, false},
    {'Y', kVfp, 0, stCurrency, ftBCD, lrCurrency, 8, false},
    {'T', kVfp, 0, stJulianDateTime, ftDateTime, lrFixed, 8, false},
    {'I', k7, 0, stSortableLong, ftInteger, lrFixed, 4, false},
    {'+', k7, 0, stSortableLong, ftAutoInc, lrFixed, 4, true},
    {'O', k7, 0, stSortableDouble, ftFloat, lrFixed, 8, false},
    {'@', k7, 0, stTimestamp, ftDateTime, lrFixed, 8, false},
    {'0', kVfp | k7, 0, stSystem, ftUnknown, lrAnyLength, 0, false},
};

constexpr int kAny = 255;  // more than a descriptor's byte can say

enum TNumberSize {
    nsNone,      // no Size
    nsDecimals,  // Size is the number of decimal places
};

// How an N field's digits and decimal places choose its type code: the first
// row that holds both. Every row holds each value of its fields exactly; the
// reader refuses a value that does not fit.
struct TNumberRow {
    int maxDigits;
    int maxDecimals;
    TFieldType type;
    TNumberSize size;
};

constexpr TNumberRow kNumberTypes[] = {
    {9, 0, ftInteger, nsNone},      // whole numbers of up to 9 digits fit 32 bits
    {15, kAny, ftFloat, nsNone},    // a double holds every decimal of up to 15 digits
    {kAny, 0, ftLargeint, nsNone},  // wider whole numbers: 64 bits
    {kAny, 4, ftBCD, nsDecimals},   // up to four places: fixed point
    {kAny, kAny, ftFloat, nsNone},  // more places: a double, when it holds the value
};

TDbaseType MapNumber(int length, int decimals) {
    // The width holds the sign and, with decimal places, the point.
    int digits = decimals > 0 ? length - 1 : length;
    for (const auto& row : kNumberTypes) {
        if (digits > row.maxDigits || decimals > row.maxDecimals) continue;
        return {row.type, row.size == nsDecimals ? decimals : 0, stNumber, true};
    }
    return {ftUnknown, 0, stNumber, false};
}

}  // namespace

TDbaseType MapFieldType(TDbfFlavour flavour, char letter, int length, int decimals, unsigned char flags) {
    if (length <= 0) return {ftUnknown, 0, stRaw, false};
    const TTypeRow* wrongLength = nullptr;
    for (const auto& row : kTypes) {
        if (row.letter != letter || (row.flavours & (1u << flavour)) == 0 || (flags & row.flags) != row.flags) continue;
        switch (row.rule) {
            case lrText:
                return {row.type, length, row.storage, true, row.readOnly};
            case lrNumber:
                return MapNumber(length, decimals);
            case lrAnyLength:
                return {row.type, 0, row.storage, true, row.readOnly};
            case lrFixed:
            case lrCurrency:
                if (row.fixedLength != length) {
                    if (!wrongLength) wrongLength = &row;
                    continue;
                }
                return {row.type, row.rule == lrCurrency ? 4 : 0, row.storage, true, row.readOnly};
        }
    }
    if (wrongLength) return {wrongLength->type, 0, wrongLength->storage, false, wrongLength->readOnly};
    return {ftUnknown, 0, stRaw, true};
}

bool IsMemoStorage(TStorage storage) {
    return storage == stMemoBlock || storage == stMemoBlockLe;
}

}  // namespace dbaccess::dbase
