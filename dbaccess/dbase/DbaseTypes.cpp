#include "DbaseTypes.h"

namespace dbaccess::dbase {

namespace {

// How a descriptor's length and decimal places give the type code and Size.
enum TLengthRule {
    lrText,       // Size is the length
    lrNumber,     // the type code and Size come from kNumberTypes
    lrAnyLength,  // any length; no Size
    lrFixed,      // the length is always `fixedLength`; no Size
};

struct TTypeRow {
    char letter;
    TStorage storage;
    TFieldType type;
    TLengthRule rule;
    int fixedLength;
};

// The whole mapping from dBASE III and IV field types to type codes.
constexpr TTypeRow kTypes[] = {
    {'C', stText, ftString, lrText, 0},      {'N', stNumber, ftUnknown, lrNumber, 0},
    {'F', stFloat, ftFloat, lrAnyLength, 0}, {'L', stLogical, ftBoolean, lrFixed, 1},
    {'D', stDate, ftDate, lrFixed, 8},       {'M', stMemoBlock, ftMemo, lrFixed, 10},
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

TDbaseType MapFieldType(char letter, int length, int decimals) {
    if (length <= 0) return {ftUnknown, 0, stRaw, false};
    for (const auto& row : kTypes) {
        if (row.letter != letter) continue;
        switch (row.rule) {
            case lrText:
                return {row.type, length, row.storage, true};
            case lrNumber:
                return MapNumber(length, decimals);
            case lrAnyLength:
                return {row.type, 0, row.storage, true};
            case lrFixed:
                return {row.type, 0, row.storage, row.fixedLength == length};
        }
    }
    return {ftUnknown, 0, stRaw, true};
}

}  // namespace dbaccess::dbase
