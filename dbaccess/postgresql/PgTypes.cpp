#include "PgTypes.h"

namespace dbaccess::postgresql {

namespace {

// How the type modifier gives the field's Size.
enum TSizeRule {
    szNone,    // no Size
    szLength,  // varchar(n), char(n): Size n; without a length the type is ftMemo
    szScale,   // numeric(p,s): ftBCD with Size s when s <= 4, else ftFloat;
               // without (p,s) ftFloat
};

// What a value of the type keeps.
enum TValueRule {
    vrOwnKind,  // what the type code's own kind holds
    vrDecimal,  // any decimal number exactly: values the kind would change move as decimal text
};

struct TTypeRow {
    std::string_view name;  // as pg_type.typname has it
    TFieldType type;
    TSizeRule rule;
    TFieldType whenGenerated;  // for a sequence default or an identity
    TValueRule values;
    TPgBinaryForm binaryForm;
};

// The whole mapping from the server's built-in types to type codes. numeric
// and money take the codes of the other engines' numbers, so that they pair
// with those by the same rules; a value that a double or the fixed-point count
// would change moves as its decimal text, which only a decimal column takes as
// it is.
constexpr TTypeRow kTypes[] = {
    {"int2", ftSmallint, szNone, ftSmallint, vrOwnKind, bfInt2},
    {"int4", ftInteger, szNone, ftAutoInc, vrOwnKind, bfInt4},
    {"int8", ftLargeint, szNone, ftLargeint, vrOwnKind, bfInt8},
    {"float4", ftFloat, szNone, ftFloat, vrOwnKind, bfFloat4},
    {"float8", ftFloat, szNone, ftFloat, vrOwnKind, bfFloat8},
    {"money", ftCurrency, szNone, ftCurrency, vrDecimal, bfMoney},
    {"numeric", ftBCD, szScale, ftBCD, vrDecimal, bfNumeric},
    {"varchar", ftString, szLength, ftString, vrOwnKind, bfText},
    {"bpchar", ftFixedChar, szLength, ftFixedChar, vrOwnKind, bfText},
    {"text", ftMemo, szNone, ftMemo, vrOwnKind, bfText},
    {"bool", ftBoolean, szNone, ftBoolean, vrOwnKind, bfBool},
    {"date", ftDate, szNone, ftDate, vrOwnKind, bfDate},
    {"time", ftTime, szNone, ftTime, vrOwnKind, bfTime},
    {"timestamp", ftDateTime, szNone, ftDateTime, vrOwnKind, bfTimestamp},
    {"timestamptz", ftDateTime, szNone, ftDateTime, vrOwnKind, bfTimestamptz},
    {"bytea", ftBlob, szNone, ftBlob, vrOwnKind, bfBytea},
    {"uuid", ftGuid, szNone, ftGuid, vrOwnKind, bfUuid},
};

constexpr int kVarHeaderSize = 4;  // the server adds it to lengths and precisions

}  // namespace

TPgType MapPgType(std::string_view typeName, int typeModifier, bool generated) {
    const TTypeRow* row = nullptr;
    for (const auto& candidate : kTypes) {
        if (candidate.name == typeName) row = &candidate;
    }
    if (!row) return {ftMemo, 0};
    TPgType mapped{generated ? row->whenGenerated : row->type, 0, row->values == vrDecimal};
    mapped.binaryForm = row->binaryForm;
    switch (row->rule) {
        case szNone:
            return mapped;
        case szLength:
            if (typeModifier < kVarHeaderSize + 1) {
                mapped.type = ftMemo;
                return mapped;
            }
            mapped.size = typeModifier - kVarHeaderSize;
            return mapped;
        case szScale: {
            if (typeModifier < kVarHeaderSize) {
                mapped.type = ftFloat;
                return mapped;
            }
            // The precision is the high 16 bits; the scale the low 11, signed:
            // numeric(3,-2) rounds to hundreds, numeric(2,5) holds only 0.00099 and less.
            int packed = typeModifier - kVarHeaderSize;
            mapped.precision = (packed >> 16) & 0xFFFF;
            mapped.scale = ((packed & 0x7FF) ^ 0x400) - 0x400;
            if (mapped.scale > 4) {
                mapped.type = ftFloat;
            } else {
                mapped.size = mapped.scale < 0 ? 0 : mapped.scale;
            }
            return mapped;
        }
    }
    return {ftMemo, 0};
}

}  // namespace dbaccess::postgresql
