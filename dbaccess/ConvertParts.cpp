/*
 * Sorts field type codes into text, sized text, decimal and bytes families, and stores a text or a
 * decimal text into a row slot, cutting, rounding or parsing it as the column requires. The
 * conversion table and the reads build on these pieces, and every refusal here throws
 * EDatabaseError with the column's name.
 */
#include "ConvertParts.h"

#include <charconv>

#include "Decimal.h"
#include "Errors.h"
#include "Messages.h"
#include "Text.h"

namespace dbaccess {

bool IsTextKind(TFieldType type) {
    return IsStringType(type) || type == ftMemo || type == ftFmtMemo || type == ftOraClob;
}

bool IsSizedText(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftWideString;
}

bool IsDecimalKind(TFieldType type) {
    return type == ftFloat || type == ftCurrency || type == ftBCD;
}

bool IsBytesKind(TFieldType type) {
    // Memos and other text blobs count as text, never as bytes.
    return type == ftBytes || type == ftVarBytes || (IsBlobType(type) && !IsTextKind(type));
}

std::string DoubleText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // An empty string when to_chars reports failure.
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

void FailField(const TFieldDef& def, const char* pattern) {
    throw EDatabaseError(Format(pattern, {def.name}));
}

std::string_view KeptText(const TFieldDef& def, std::string_view text) {
    // Only sized text with a positive Size is cut; memos and a Size of zero keep the whole text.
    if (IsSizedText(def.type) && def.size > 0) return CutText(text, static_cast<std::size_t>(def.size));
    return text;
}

void StoreText(const TFieldDef& def, TVariant& slot, std::string_view text) {
    AssignText(slot, KeptText(def, text));
}

void StoreDecimal(const TFieldDef& def, TVariant& slot, std::string_view text) {
    auto decimal = ParseDecimal(text);
    if (!decimal) FailField(def, msg::kFieldBadValue);
    if (def.type == ftBCD) {
        // The fixed-point rule: four places, then the field's own, halves to even.
        TDecimal rounded = RoundDecimal(RoundDecimal(*decimal, 4), def.size);
        // The text is kept as given when rounding changed nothing, else the rounded form is
        // stored: "1.23456" with Size 2 becomes 1.2346, then 1.23.
        if (def.exactDecimals)
            return AssignText(slot, rounded == *decimal ? std::string(text) : FormatDecimal(rounded));
        // Otherwise the rounded text must parse as BCD, or the value is out of range.
        auto bcd = ParseBcd(FormatDecimal(rounded));
        if (!bcd) FailField(def, msg::kFieldOutOfRange);
        slot = *bcd;
        return;
    }
    // As it is, so that even the trailing zeros a decimal type shows arrive.
    if (def.exactDecimals) return AssignText(slot, text);
    // A decimal with no double form fails as out of range, not as a bad value.
    auto number = DecimalToDouble(*decimal);
    if (!number) FailField(def, msg::kFieldOutOfRange);
    slot = *number;
}

}  // namespace dbaccess
