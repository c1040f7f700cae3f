#include "PgTextValues.h"

#include <charconv>
#include <cmath>

#include "PgHexText.h"
#include "PgValueRules.h"
#include "dbaccess/DateText.h"
#include "dbaccess/Decimal.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Reading.h"

namespace dbaccess::postgresql {

namespace {

void AppendEscaped(std::string_view text, std::string& line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        const char* escape = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        if (!escape) continue;
        line.append(text.substr(start, i - start));
        line.append(escape);
        start = i + 1;
    }
    line.append(text.substr(start));
}

template <typename T>
void AppendNumber(T value, std::string& line) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, end);
}

void AppendNonFinite(double value, std::string& line) {
    line += std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
}

void AppendDouble(const TPgColumn& column, double value, std::string& line) {
    if (!std::isfinite(value)) return AppendNonFinite(value, line);
    CheckReal(column, value);
    AppendNumber(value, line);
}

// A number into numeric or money, exactly as it is or refused.
void AppendDecimalText(const TPgColumn& column, const TVariant& value, std::string& line) {
    TExactNumber number = ExactNumber(column, value);
    if (!number.finite) return AppendNonFinite(number.special, line);
    // numeric's text as it came keeps the trailing zeros it shows; money takes no exponent.
    if (number.given)
        line += *number.given;
    else
        line += FormatDecimal(number.decimal);
}

}  // namespace

TStoredValue StoredFromText(const TPgColumn& column, std::string_view text, std::string& buffer) {
    switch (column.def.type) {
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            // numeric and money: the server's own decimal text, every digit and trailing zero kept.
            if (column.def.exactDecimals) return TStoredValue::DecimalText(text);
            return TStoredValue::Text(text);
        case ftBoolean:
            if (text != "t" && text != "f") RefuseStored(column.def);
            return TStoredValue::Boolean(text == "t");
        case ftDate:
        case ftTime:
        case ftDateTime: {
            auto value = ParseDateText(column.def.type, text);
            // Infinities, years before Christ and beyond 9999 have no TDateTime.
            if (!value) RefuseStored(column.def);
            // Selected as UTC's time (SelectExpression).
            value->utc = column.def.type == ftDateTime && column.typeName == "timestamptz";
            return TStoredValue::DateTime(*value);
        }
        case ftBlob:
            // The connection asks for the hex form.
            if (!ParseByteaHex(text, buffer)) RefuseStored(column.def);
            return TStoredValue::BytesIn(buffer);
        default:
            // Text, and the integers' digits, which the reading table reads exactly.
            return TStoredValue::Text(text);
    }
}

void AppendTextValue(const TPgColumn& column, const TVariant& value, std::string& line) {
    if (column.def.exactDecimals) return AppendDecimalText(column, value, line);
    CheckKind(column, value);
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (column.binaryForm == bfUuid) {
                    std::uint8_t bytes[16];
                    CheckUuid(column, held, bytes);
                }
                AppendEscaped(held, line);
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
                CheckInteger(column, held);
                AppendNumber(held, line);
            } else if constexpr (std::is_same_v<T, double>) {
                AppendDouble(column, held, line);
            } else if constexpr (std::is_same_v<T, TBcd>) {
                line += FormatBcd(held);
            } else if constexpr (std::is_same_v<T, bool>) {
                line += held ? 't' : 'f';
            } else if constexpr (std::is_same_v<T, TDateTime>) {
                CheckDateTime(column, held);
                char text[kDateTimeTextMax];
                line.append(text, WriteDateText(column.def.type, held, text));
                // An instant says its zone; a time without one is the server's TimeZone's.
                if (column.def.type == ftDateTime && held.utc) line += "+00";
            } else if constexpr (std::is_same_v<T, TBytes>) {
                AppendByteaHex(held.data, line);
            } else {
                FailValue(dbaccess::msg::kFieldBadValue, column);
            }
        },
        value);
}

}  // namespace dbaccess::postgresql
