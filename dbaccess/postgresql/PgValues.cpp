#include "PgValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "PgValueRules.h"
#include "dbaccess/DateText.h"
#include "dbaccess/Decimal.h"
#include "dbaccess/Engine.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The first server whose numeric has infinities.
constexpr int kBinaryServerVersion = 140000;

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

void DecodeBytea(const TPgColumn& column, std::string_view text, TVariant& out) {
    // The connection asks for the hex form: \x followed by two digits a byte.
    if (!text.starts_with("\\x") || text.size() % 2 != 0) FailValue(dbaccess::msg::kFieldBadValue, column);
    if (!std::holds_alternative<TBytes>(out)) out = TBytes{};
    std::string& bytes = std::get<TBytes>(out).data;
    bytes.resize((text.size() - 2) / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int high = HexValue(text[2 + 2 * i]);
        int low = HexValue(text[3 + 2 * i]);
        if (high < 0 || low < 0) FailValue(dbaccess::msg::kFieldBadValue, column);
        bytes[i] = static_cast<char>(high * 16 + low);
    }
}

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

// The server writes these for numeric; a double holds them exactly.
bool IsNonFiniteText(std::string_view text) {
    return text == "NaN" || text == "Infinity" || text == "-Infinity";
}

}  // namespace

TPgFormat TableFormat(const std::vector<TPgColumn>& columns, int serverVersion, const TEngineOptions& options) {
    if (options.plainPaths || serverVersion < kBinaryServerVersion) return pfText;
    for (const auto& column : columns) {
        if (column.binaryForm == bfNone) return pfText;
    }
    return pfBinary;
}

std::string SelectExpression(const TPgColumn& column) {
    std::string quoted = QuoteIdentifier(column.def.name);
    // money's text follows the server's locale ("$1,234.50"); its number does not.
    if (column.typeName == "money") return quoted + "::pg_catalog.numeric";
    if (column.typeName == "timestamptz") return quoted + " AT TIME ZONE 'UTC'";
    return quoted;
}

void DecodeValue(const TPgColumn& column, std::string_view text, TVariant& out) {
    switch (column.def.type) {
        case ftSmallint:
        case ftInteger:
        case ftAutoInc:
        case ftLargeint: {
            std::int64_t value = 0;
            if (!ParseNumber(text, value)) FailValue(dbaccess::msg::kFieldBadValue, column);
            StoreInteger(column, value, out);
            return;
        }
        case ftFloat:
        case ftCurrency: {
            if (column.def.exactDecimals && !IsNonFiniteText(text)) {
                // numeric and money: the server's own decimal text, every digit and
                // trailing zero kept; the destination takes it or converts it exactly.
                AssignText(out, text);
                return;
            }
            double value = 0;
            if (!ParseNumber(text, value)) FailValue(dbaccess::msg::kFieldBadValue, column);
            out = value;
            return;
        }
        case ftBCD: {
            if (auto value = ParseBcd(text)) {
                out = *value;
                return;
            }
            // Beyond the fixed-point count (numeric(30,2)): the decimal text keeps every digit.
            if (!ParseDecimal(text)) FailValue(dbaccess::msg::kFieldBadValue, column);
            AssignText(out, text);
            return;
        }
        case ftBoolean:
            if (text != "t" && text != "f") FailValue(dbaccess::msg::kFieldBadValue, column);
            out = text == "t";
            return;
        case ftDate:
        case ftTime:
        case ftDateTime: {
            auto value = ParseDateText(column.def.type, text);
            // Infinities, years before Christ and beyond 9999 have no TDateTime.
            if (!value) FailValue(dbaccess::msg::kFieldBadValue, column);
            // Selected as UTC's time (SelectExpression).
            value->utc = column.def.type == ftDateTime && column.typeName == "timestamptz";
            out = *value;
            return;
        }
        case ftBlob:
            DecodeBytea(column, text, out);
            return;
        default:
            AssignText(out, text);
            return;
    }
}

void AppendCopyValue(const TPgColumn& column, const TVariant& value, TPgFormat format, std::string& line) {
    if (format == pfBinary) return AppendBinaryValue(column, value, line);
    if (IsNull(value)) {
        line += "\\N";
        return;
    }
    if (column.def.exactDecimals) return AppendDecimalText(column, value, line);
    CheckKind(column, value);
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (column.binaryForm == bfUuid) {
                    std::uint8_t bytes[16];
                    ParseUuid(column, held, bytes);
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
                // The hex form, its backslash escaped for COPY.
                line += "\\\\x";
                for (char c : held.data) {
                    auto byte = static_cast<unsigned char>(c);
                    line += kHexDigits[byte >> 4];
                    line += kHexDigits[byte & 15];
                }
            } else {
                FailValue(dbaccess::msg::kFieldBadValue, column);
            }
        },
        value);
}

}  // namespace dbaccess::postgresql
