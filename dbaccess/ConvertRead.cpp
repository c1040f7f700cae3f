// The reads of Convert.h: a column's value as an integer or as text.
#include <limits>

#include "Convert.h"
#include "ConvertParts.h"
#include "Decimal.h"
#include "Errors.h"
#include "Messages.h"
#include "Numbers.h"
#include "Text.h"

namespace dbaccess {

// The checks run in order: an int32 returns at once, a null reads as 0, and text is read by the
// column's type before any other alternative is tried.
std::int32_t ReadInteger(const TFieldDef& def, const TVariant& value) {
    if (auto* number = std::get_if<std::int32_t>(&value)) return *number;
    if (IsNull(value)) return 0;
    // Text in ftFloat, ftCurrency or ftBCD is a decimal rounded to a whole number, halves to even,
    // so "2.5" reads as 2. A whole number beyond the 32-bit range fails.
    if (auto* text = std::get_if<std::string>(&value); text && IsDecimalKind(def.type)) {
        auto decimal = ParseDecimal(*text);
        if (!decimal) FailField(def, msg::kFieldBadValue);
        auto whole = DecimalToInteger(RoundDecimal(*decimal, 0));
        if (!whole || *whole < std::numeric_limits<std::int32_t>::min() ||
            *whole > std::numeric_limits<std::int32_t>::max()) {
            FailField(def, msg::kFieldOutOfRange);
        }
        return static_cast<std::int32_t>(*whole);
    }
    // Text in any other column parses as an integer; a failure is an EConvertError naming the
    // text, not the column.
    if (auto* text = std::get_if<std::string>(&value)) {
        auto parsed = ParseInteger(*text);
        if (!parsed) throw EConvertError(Format(msg::kNotAnInteger, {*text}));
        return *parsed;
    }
    if (auto* real = std::get_if<double>(&value)) {
        auto rounded = RoundToInteger(*real);
        if (!rounded) FailField(def, msg::kFieldOutOfRange);
        return *rounded;
    }
    if (auto* big = std::get_if<std::int64_t>(&value)) {
        if (*big < std::numeric_limits<std::int32_t>::min() || *big > std::numeric_limits<std::int32_t>::max()) {
            FailField(def, msg::kFieldOutOfRange);
        }
        return static_cast<std::int32_t>(*big);
    }
    if (auto* bcd = std::get_if<TBcd>(&value)) {
        // Rounded to zero places before the division by kBcdScale, so the division drops no
        // fraction; RoundToInteger then supplies the 32-bit range check.
        auto rounded = RoundToInteger(static_cast<double>(RoundBcd(*bcd, 0).units / kBcdScale));
        if (!rounded) FailField(def, msg::kFieldOutOfRange);
        return *rounded;
    }
    if (auto* truth = std::get_if<bool>(&value)) return *truth ? 1 : 0;
    // Dates and bytes have no integer reading.
    FailField(def, msg::kFieldBadValue);
}

std::string ReadText(const TFieldDef& def, const TVariant& value) {
    return std::visit(
        [&def](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            // A null reads as empty text; the final else covers the integer alternatives, written
            // by std::to_string.
            if constexpr (std::is_same_v<T, TNull>)
                return {};
            else if constexpr (std::is_same_v<T, std::string>)
                return held;
            else if constexpr (std::is_same_v<T, TBytes>)
                return held.data;
            else if constexpr (std::is_same_v<T, bool>)
                return held ? "True" : "False";
            else if constexpr (std::is_same_v<T, double>)
                return DoubleText(held);
            else if constexpr (std::is_same_v<T, TBcd>)
                return FormatBcd(held);
            else if constexpr (std::is_same_v<T, TDateTime>) {
                // A date-time value shows only the parts its column type holds; any type other
                // than ftDate or ftTime gets both.
                if (def.type == ftDate) return FormatDate(held);
                if (def.type == ftTime) return FormatTime(held);
                return FormatDateTime(held);
            } else
                return std::to_string(held);
        },
        value);
}

}  // namespace dbaccess
