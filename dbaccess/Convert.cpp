/*
 * Converts values into the columns of a new row. Each column type maps to a destination kind, and
 * a table indexed by that kind and by the value's variant alternative picks the conversion to run.
 * The typed writers for integer, float and text check first what the column can take, then go
 * through WriteVariant or store text directly. WriteValue and TFieldWrite::SetFromField skip the
 * table when the value already is the column's plain kind; SetFromField then swaps the value in
 * instead of copying it. Every refusal goes through FailField with the column's name.
 */
#include "Convert.h"

#include <array>
#include <charconv>

#include "ConvertParts.h"
#include "Errors.h"
#include "Messages.h"
#include "Numbers.h"
#include "Text.h"

namespace dbaccess {

namespace {

// What a destination column does with values, by its type code.
enum TDestinationKind {
    dkAny,         // ftVariant: takes every value as it is
    dkText,        // text and memo codes
    dkSizedBytes,  // ftBytes and ftVarBytes
    dkBlob,        // the blob codes that are not text
    dkInteger,     // the integer codes with a 32-bit or smaller range
    dkLargeint,
    dkFloat,  // ftFloat and ftCurrency
    dkBcd,
    dkBoolean,
    dkDateTime,  // ftDate, ftTime, ftDateTime
    dkNone,      // every other code refuses every value
    kDestinationKinds
};

// The checks run in order, so an earlier predicate wins: ftBytes and ftVarBytes become sized bytes
// before IsBytesKind would call them blobs. ftLargeint reaches its case only when IntegerRange
// gives it no range.
TDestinationKind DestinationKind(TFieldType type) {
    if (type == ftVariant) return dkAny;
    if (IsTextKind(type)) return dkText;
    if (type == ftBytes || type == ftVarBytes) return dkSizedBytes;
    if (IsBytesKind(type)) return dkBlob;
    if (IntegerRange(type)) return dkInteger;
    switch (type) {
        case ftLargeint:
            return dkLargeint;
        case ftFloat:
        case ftCurrency:
            return dkFloat;
        case ftBCD:
            return dkBcd;
        case ftBoolean:
            return dkBoolean;
        case ftDate:
        case ftTime:
        case ftDateTime:
            return dkDateTime;
        default:
            return dkNone;
    }
}

using TConversion = void (*)(const TFieldDef& def, const TVariant& value, TVariant& slot);

// Ignores the value and always throws kFieldBadValue; FailField never returns, so the slot is left
// as it was.
void Refuse(const TFieldDef& def, const TVariant&, TVariant&) {
    FailField(def, msg::kFieldBadValue);
}

void StoreNull(const TFieldDef&, const TVariant&, TVariant& slot) {
    slot = TNull{};
}

void StoreAsIs(const TFieldDef&, const TVariant& value, TVariant& slot) {
    slot = value;
}

// Reached only for the string alternative, so the std::get cannot throw; StoreText cuts the text
// to what the column keeps.
void StoreTextOf(const TFieldDef& def, const TVariant& value, TVariant& slot) {
    StoreText(def, slot, std::get<std::string>(value));
}

void StoreTextOfBytes(const TFieldDef& def, const TVariant& value, TVariant& slot) {
    StoreText(def, slot, std::get<TBytes>(value).data);
}

// Text and TBytes both carry raw bytes here; callers reach this only with those two alternatives,
// so the fallback get does not throw.
std::string_view BytesOf(const TVariant& value) {
    if (auto* bytes = std::get_if<TBytes>(&value)) return bytes->data;
    return std::get<std::string>(value);
}

// Longer input is refused rather than cut. ftBytes is fixed width, so a shorter value is padded
// with NULs to Size: 3 bytes into Size 5 become those bytes plus two zeros. ftVarBytes keeps the
// length given.
void StoreSizedBytes(const TFieldDef& def, const TVariant& value, TVariant& slot) {
    std::string_view bytes = BytesOf(value);
    auto size = static_cast<std::size_t>(def.size);
    if (bytes.size() > size) FailField(def, msg::kFieldBadVariant);
    AssignBytes(slot, bytes);
    if (def.type == ftBytes) std::get<TBytes>(slot).data.resize(size, '\0');
}

void StoreBlob(const TFieldDef&, const TVariant& value, TVariant& slot) {
    AssignBytes(slot, BytesOf(value));
}

// Used for both int32 and int64 sources. A number outside the column's range is refused, e.g.
// 40000 into a column whose range ends at 32767. IntegerRange is non-null here because
// DestinationKind gives dkInteger only when it is. What is stored is always int32.
void StoreRanged(const TFieldDef& def, const TVariant& value, TVariant& slot) {
    std::int64_t number =
        std::holds_alternative<std::int32_t>(value) ? std::get<std::int32_t>(value) : std::get<std::int64_t>(value);
    if (!IntegerRange(def.type)->Contains(number)) FailField(def, msg::kFieldOutOfRange);
    slot = static_cast<std::int32_t>(number);
}

// An int32 always fits ftLargeint, so no check is needed.
void StoreWidened(const TFieldDef&, const TVariant& value, TVariant& slot) {
    slot = std::int64_t{std::get<std::int32_t>(value)};
}

void StoreDecimalText(const TFieldDef& def, const TVariant& value, TVariant& slot) {
    StoreDecimal(def, slot, std::get<std::string>(value));
}

void StoreIntegerAsDouble(const TFieldDef&, const TVariant& value, TVariant& slot) {
    slot = double(std::get<std::int32_t>(value));
}

void StoreBcdAsDouble(const TFieldDef&, const TVariant& value, TVariant& slot) {
    slot = BcdToDouble(std::get<TBcd>(value));
}

// BCD into a BCD column is still rounded to the column's Size places.
void StoreRoundedBcd(const TFieldDef& def, const TVariant& value, TVariant& slot) {
    slot = RoundBcd(std::get<TBcd>(value), def.size);
}

// BcdFromDouble gives nothing for a double that BCD cannot hold; the result is then rounded like
// any BCD.
void StoreDoubleAsBcd(const TFieldDef& def, const TVariant& value, TVariant& slot) {
    auto converted = BcdFromDouble(std::get<double>(value));
    if (!converted) FailField(def, msg::kFieldOutOfRange);
    slot = RoundBcd(*converted, def.size);
}

// Scales the whole number to BCD units, widened first so the product is computed in 64 bits.
void StoreIntegerAsBcd(const TFieldDef&, const TVariant& value, TVariant& slot) {
    slot = TBcd{std::int64_t{std::get<std::int32_t>(value)} * kBcdScale};
}

// The source kinds, in the order of TVariant's alternatives.
constexpr std::size_t kSourceKinds = std::variant_size_v<TVariant>;

// (destination kind, source kind) → conversion. A null always becomes null; a
// pair that is not listed is refused with "Valor inválido para o campo '%s'".
// Columns: TNull, text, int32, double, TBcd, bool, TDateTime, TBytes, int64.
using TRow = std::array<TConversion, kSourceKinds>;
// Short names keep the rows readable. N as the first entry of every row is what makes a null
// always store null, whatever the column.
constexpr TConversion N = StoreNull, R = Refuse, A = StoreAsIs;
// Indexed by DestinationKind, then by value.index(). The row order must follow TDestinationKind
// and the column order TVariant's alternatives, or values reach the wrong conversion. Note that
// int64 into dkInteger is range-checked like int32, while int64 into dkFloat is refused.
constexpr std::array<TRow, kDestinationKinds> kConversions = {{
    /* dkAny        */ {N, A, A, A, A, A, A, A, A},
    /* dkText       */ {N, StoreTextOf, R, R, R, R, R, StoreTextOfBytes, R},
    /* dkSizedBytes */ {N, StoreSizedBytes, R, R, R, R, R, StoreSizedBytes, R},
    /* dkBlob       */ {N, StoreBlob, R, R, R, R, R, StoreBlob, R},
    /* dkInteger    */ {N, R, StoreRanged, R, R, R, R, R, StoreRanged},
    /* dkLargeint   */ {N, R, StoreWidened, R, R, R, R, R, A},
    /* dkFloat      */ {N, StoreDecimalText, StoreIntegerAsDouble, A, StoreBcdAsDouble, R, R, R, R},
    /* dkBcd        */ {N, StoreDecimalText, StoreIntegerAsBcd, StoreDoubleAsBcd, StoreRoundedBcd, R, R, R, R},
    /* dkBoolean    */ {N, R, R, R, R, A, R, R, R},
    /* dkDateTime   */ {N, R, R, R, R, R, A, R, R},
    /* dkNone       */ {N, R, R, R, R, R, R, R, R},
}};

// The variant index of T, found by constructing one at compile time, so PlainKind needs no
// hand-kept indices.
template <typename T>
constexpr std::size_t KindOf = TVariant(T{}).index();

// Fails with "Valor inválido para o campo '%s'" unless the column takes text.
void CheckTakesText(const TFieldDef& def) {
    if (!IsTextKind(def.type)) FailField(def, msg::kFieldBadValue);
}

}  // namespace

// Only codes whose values never need cutting, range checks, rounding or padding have a plain kind.
// ftString, ftBCD and ftBytes are therefore left out. Other blob codes take TBytes as is.
// Everything else gets variant_npos, which no index equals, so WriteValue always converts.
std::size_t PlainKind(TFieldType type) {
    switch (type) {
        case ftMemo:
        case ftFmtMemo:
        case ftOraClob:
        case ftGuid:
            return KindOf<std::string>;
        case ftInteger:
        case ftAutoInc:
            return KindOf<std::int32_t>;
        case ftLargeint:
            return KindOf<std::int64_t>;
        case ftFloat:
        case ftCurrency:
            return KindOf<double>;
        case ftBoolean:
            return KindOf<bool>;
        case ftDate:
        case ftTime:
        case ftDateTime:
            return KindOf<TDateTime>;
        default:
            return DestinationKind(type) == dkBlob ? KindOf<TBytes> : std::variant_npos;
    }
}

// A sized text is unchanged when KeptText cut nothing, so comparing lengths is enough: "abc" into
// Size 5 goes in as is, "abcdef" does not.
bool StoresUnchanged(const TFieldDef& def, std::size_t plainKind, const TVariant& value) {
    if (value.index() == plainKind) return true;
    auto* text = std::get_if<std::string>(&value);
    return text && IsSizedText(def.type) && KeptText(def, *text).size() == text->size();
}

void WriteVariant(TColumnWrite& column, const TVariant& value) {
    const TFieldDef& def = column.Def();
    // Slot() is evaluated before the conversion runs, so for a refused pair the column's own
    // refusal of writes comes first.
    kConversions[DestinationKind(def.type)][value.index()](def, value, column.Slot());
}

void WriteValue(TColumnWrite& column, std::size_t plainKind, const TVariant& value) {
    // The kind the column keeps as it is: no conversion to look up.
    if (value.index() == plainKind) {
        column.Slot() = value;
        return;
    }
    WriteVariant(column, value);
}

void WriteInteger(TColumnWrite& column, std::int32_t value) {
    const TFieldDef& def = column.Def();
    // Text columns get the decimal digits. The 16-byte buffer holds any int32, the longest being
    // "-2147483648" at 11 characters; 12345 into an ftString of Size 4 fails.
    if (IsTextKind(def.type)) {
        char buffer[16];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        // A number cut short would be another number: refuse what does not fit.
        if (IsSizedText(def.type) && def.size > 0 && text.size() > static_cast<std::size_t>(def.size)) {
            FailField(def, msg::kFieldOutOfRange);
        }
        AssignText(column.Slot(), text);
        return;
    }
    TDestinationKind kind = DestinationKind(def.type);
    // These kinds never take an integer. They are refused here, before Slot() is asked for, so the
    // bad-value failure comes ahead of the column's own refusal.
    if (kind == dkBoolean || kind == dkDateTime || kind == dkSizedBytes || kind == dkBlob) {
        FailField(def, msg::kFieldBadValue);
    }
    WriteVariant(column, TVariant{value});
}

void WriteFloat(TColumnWrite& column, double value) {
    const TFieldDef& def = column.Def();
    TDestinationKind kind = DestinationKind(def.type);
    // Numeric columns and ftVariant take the double through the table; a BCD column converts it
    // with StoreDoubleAsBcd.
    if (kind == dkFloat || kind == dkBcd || kind == dkAny) return WriteVariant(column, TVariant{value});
    if (kind == dkInteger) {
        // Rounded to a whole number and refused when RoundToInteger finds no 32-bit form. The
        // result still passes StoreRanged's check of the column's own range.
        auto rounded = RoundToInteger(value);
        if (!rounded) FailField(def, msg::kFieldOutOfRange);
        return WriteVariant(column, TVariant{*rounded});
    }
    // Any other column must be text, and gets the shortest text that reads back as the same
    // double.
    CheckTakesText(def);
    StoreText(def, column.Slot(), DoubleText(value));
}

void WriteText(TColumnWrite& column, std::string_view text) {
    const TFieldDef& def = column.Def();
    TDestinationKind kind = DestinationKind(def.type);
    // Text into an integer column is parsed. A text that is no integer fails with EConvertError
    // naming the text, not with the column's error.
    if (kind == dkInteger) {
        auto parsed = ParseInteger(text);
        if (!parsed) throw EConvertError(Format(msg::kNotAnInteger, {text}));
        return WriteVariant(column, TVariant{*parsed});
    }
    // Bytes columns take the text's bytes unchanged as TBytes, still held to Size for sized bytes.
    if (kind == dkSizedBytes || kind == dkBlob) return WriteVariant(column, TVariant{TBytes{std::string(text)}});
    // Only text columns remain; numeric, boolean and date columns fail here with the bad-value
    // message.
    CheckTakesText(def);
    StoreText(def, column.Slot(), text);
}

void TFieldWrite::SetFromField(TFieldValue& source) {
    TVariant& value = source.Value();
    // A value that needs converting is copied and stays with the source.
    if (!StoresUnchanged(m_column.Def(), m_plainKind, value)) return WriteValue(m_column, m_plainKind, value);
    // The value is the reader's to fill again: it changes hands.
    m_column.Slot().swap(value);
}

}  // namespace dbaccess
