#include "PgValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "dbaccess/DateText.h"
#include "dbaccess/Decimal.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

[[noreturn]] void Fail(const char* pattern, const TPgColumn& column) {
    throw EDatabaseError(Format(pattern, {column.def.name}));
}

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void DecodeBytea(const TPgColumn& column, std::string_view text, TVariant& out) {
    // The connection asks for the hex form: \x followed by two digits a byte.
    if (!text.starts_with("\\x") || text.size() % 2 != 0) Fail(dbaccess::msg::kFieldBadValue, column);
    if (!std::holds_alternative<TBytes>(out)) out = TBytes{};
    std::string& bytes = std::get<TBytes>(out).data;
    bytes.resize((text.size() - 2) / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int high = HexValue(text[2 + 2 * i]);
        int low = HexValue(text[3 + 2 * i]);
        if (high < 0 || low < 0) Fail(dbaccess::msg::kFieldBadValue, column);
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
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (column.typeName == "float4") {
        // A real keeps fewer digits than a double: only a value it holds as it is goes in.
        char narrow[32];
        // The largest real's text reads as a double a little above it, which
        // still narrows to it; far beyond, converting would be undefined.
        bool fits = std::fabs(value) < 2 * static_cast<double>(std::numeric_limits<float>::max());
        if (fits) {
            auto [narrowEnd, narrowEc] = std::to_chars(narrow, narrow + sizeof narrow, static_cast<float>(value));
            fits = std::string_view(narrow, narrowEnd) == std::string_view(buffer, end);
        }
        if (!fits) Fail(dbaccess::msg::kFieldOutOfRange, column);
    }
    line.append(buffer, end);
}

// Whether the column holds the number without the server rounding it or
// refusing it: numeric(p,s) keeps s places and numbers below 10^(p-s); money
// keeps cents in a signed 64-bit count.
bool Holds(const TPgColumn& column, const TDecimal& value) {
    if (value.digits.empty()) return true;
    if (column.typeName == "money") {
        TDecimal cents = value;
        cents.exponent += 2;
        return DecimalToInteger(cents).has_value();
    }
    if (column.precision == 0) return true;
    return value.exponent >= -column.scale && value.Magnitude() <= column.precision - column.scale;
}

// A number into numeric or money, exactly as it is or refused.
void AppendDecimal(const TPgColumn& column, const TVariant& value, std::string& line) {
    std::optional<TDecimal> decimal;
    const std::string* text = std::get_if<std::string>(&value);
    if (text) {
        decimal = ParseDecimal(*text);
        if (!decimal) Fail(dbaccess::msg::kFieldBadValue, column);
    } else if (auto* real = std::get_if<double>(&value)) {
        if (!std::isfinite(*real)) {
            // numeric takes NaN with or without (p,s), the infinities only without; money neither.
            bool held = column.typeName != "money" && (std::isnan(*real) || column.precision == 0);
            if (!held) Fail(dbaccess::msg::kFieldOutOfRange, column);
            return AppendNonFinite(*real, line);
        }
        decimal = DecimalFromDouble(*real);
    } else if (auto* bcd = std::get_if<TBcd>(&value)) {
        decimal = ParseDecimal(FormatBcd(*bcd));
    } else if (auto* small = std::get_if<std::int32_t>(&value)) {
        decimal = ParseDecimal(std::to_string(*small));
    } else if (auto* big = std::get_if<std::int64_t>(&value)) {
        decimal = ParseDecimal(std::to_string(*big));
    } else {
        Fail(dbaccess::msg::kFieldBadValue, column);
    }
    if (!Holds(column, *decimal)) Fail(dbaccess::msg::kFieldOutOfRange, column);
    // numeric's text as it came keeps the trailing zeros it shows; money takes no exponent.
    if (text && column.typeName != "money")
        line += *text;
    else
        line += FormatDecimal(*decimal);
}

// The server writes these for numeric; a double holds them exactly.
bool IsNonFiniteText(std::string_view text) {
    return text == "NaN" || text == "Infinity" || text == "-Infinity";
}

}  // namespace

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
        case ftAutoInc: {
            std::int64_t value = 0;
            if (!ParseNumber(text, value)) Fail(dbaccess::msg::kFieldBadValue, column);
            if (!IntegerRange(column.def.type)->Contains(value)) Fail(dbaccess::msg::kFieldOutOfRange, column);
            out = static_cast<std::int32_t>(value);
            return;
        }
        case ftLargeint: {
            std::int64_t value = 0;
            if (!ParseNumber(text, value)) Fail(dbaccess::msg::kFieldBadValue, column);
            out = value;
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
            if (!ParseNumber(text, value)) Fail(dbaccess::msg::kFieldBadValue, column);
            out = value;
            return;
        }
        case ftBCD: {
            if (auto value = ParseBcd(text)) {
                out = *value;
                return;
            }
            // Beyond the fixed-point count (numeric(30,2)): the decimal text keeps every digit.
            if (!ParseDecimal(text)) Fail(dbaccess::msg::kFieldBadValue, column);
            AssignText(out, text);
            return;
        }
        case ftBoolean:
            if (text != "t" && text != "f") Fail(dbaccess::msg::kFieldBadValue, column);
            out = text == "t";
            return;
        case ftDate:
        case ftTime:
        case ftDateTime: {
            auto value = ParseDateText(column.def.type, text);
            // Infinities, years before Christ and beyond 9999 have no TDateTime.
            if (!value) Fail(dbaccess::msg::kFieldBadValue, column);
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

void AppendCopyValue(const TPgColumn& column, const TVariant& value, std::string& line) {
    if (column.def.exactDecimals && !IsNull(value)) return AppendDecimal(column, value, line);
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, TNull>) {
                line += "\\N";
            } else if constexpr (std::is_same_v<T, std::string>) {
                AppendEscaped(held, line);
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
                AppendNumber(held, line);
            } else if constexpr (std::is_same_v<T, double>) {
                AppendDouble(column, held, line);
            } else if constexpr (std::is_same_v<T, TBcd>) {
                line += FormatBcd(held);
            } else if constexpr (std::is_same_v<T, bool>) {
                line += held ? 't' : 'f';
            } else if constexpr (std::is_same_v<T, TDateTime>) {
                char text[kDateTimeTextMax];
                line.append(text, WriteDateText(column.def.type, held, text));
                // Read as UTC wall-clock time, so written back as UTC.
                if (column.def.type != ftDate && column.def.type != ftTime && column.typeName == "timestamptz")
                    line += "+00";
            } else if constexpr (std::is_same_v<T, TBytes>) {
                // The hex form, its backslash escaped for COPY.
                line += "\\\\x";
                for (char c : held.data) {
                    auto byte = static_cast<unsigned char>(c);
                    line += kHexDigits[byte >> 4];
                    line += kHexDigits[byte & 15];
                }
            } else {
                Fail(dbaccess::msg::kFieldBadValue, column);
            }
        },
        value);
}

}  // namespace dbaccess::postgresql
