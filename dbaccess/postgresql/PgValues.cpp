#include "PgValues.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "PgValueRules.h"
#include "dbaccess/DateText.h"
#include "dbaccess/Decimal.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// What a numeric value can have at most: decimal places shown, and digits before the point.
constexpr int kNumericMaxScale = 0x3FFF;
constexpr int kNumericMaxMagnitude = 4 * 32768;

// The first server whose numeric has infinities.
constexpr int kBinaryServerVersion = 140000;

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

bool IsMoney(const TPgColumn& column) {
    return column.binaryForm == bfMoney;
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

// Whether the column holds the number without the server rounding it or
// refusing it: numeric(p,s) keeps s places and numbers below 10^(p-s); money
// keeps cents in a signed 64-bit count.
bool Holds(const TPgColumn& column, const TDecimal& value) {
    if (value.digits.empty()) return true;
    if (IsMoney(column)) {
        TDecimal cents = value;
        cents.exponent += 2;
        return DecimalToInteger(cents).has_value();
    }
    if (column.precision == 0) return true;
    return value.exponent >= -column.scale && value.Magnitude() <= column.precision - column.scale;
}

// The decimal places numeric gives a text it reads: those written, less the
// exponent, none below zero ("1.50" 2, "1.50e1" 1, "1e3" 0). The text is one
// that ParseDecimal read.
int DisplayScale(std::string_view text) {
    std::size_t exponentAt = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, exponentAt);
    std::size_t point = mantissa.find('.');
    long long places = point == std::string_view::npos ? 0 : static_cast<long long>(mantissa.size() - point - 1);
    if (exponentAt != std::string_view::npos) {
        std::string_view exponent = text.substr(exponentAt + 1);
        if (exponent.starts_with('+')) exponent.remove_prefix(1);
        long long written = 0;
        ParseNumber(exponent, written);
        places -= written;
    }
    return places < 0 ? 0 : places > kNumericMaxScale + 1 ? kNumericMaxScale + 1 : static_cast<int>(places);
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

void FailValue(const char* pattern, const TPgColumn& column) {
    throw EDatabaseError(Format(pattern, {column.def.name}));
}

TPgFormat TableFormat(const std::vector<TPgColumn>& columns, int serverVersion) {
    const char* forced = std::getenv("TRASLADO_PG_TEXT_FORMS");
    if ((forced && *forced) || serverVersion < kBinaryServerVersion) return pfText;
    for (const auto& column : columns) {
        if (column.binaryForm == bfNone) return pfText;
    }
    return pfBinary;
}

void CheckKind(const TPgColumn& column, const TVariant& value) {
    bool takes = true;
    switch (column.binaryForm) {
        case bfNone:
        case bfNumeric:
        case bfMoney:  // ExactNumber reads every kind of number
            return;
        case bfInt2:
        case bfInt4:
        case bfInt8:
            takes = std::holds_alternative<std::int32_t>(value) || std::holds_alternative<std::int64_t>(value);
            break;
        case bfFloat4:
        case bfFloat8:
            takes = std::holds_alternative<double>(value);
            break;
        case bfText:
        case bfUuid:
            takes = std::holds_alternative<std::string>(value);
            break;
        case bfBool:
            takes = std::holds_alternative<bool>(value);
            break;
        case bfDate:
        case bfTime:
        case bfTimestamp:
        case bfTimestamptz:
            takes = std::holds_alternative<TDateTime>(value);
            break;
        case bfBytea:
            takes = std::holds_alternative<TBytes>(value);
            break;
    }
    if (!takes) FailValue(dbaccess::msg::kFieldBadValue, column);
}

TExactNumber ExactNumber(const TPgColumn& column, const TVariant& value) {
    TExactNumber number;
    std::optional<TDecimal> decimal;
    if (auto* text = std::get_if<std::string>(&value)) {
        decimal = ParseDecimal(*text);
        if (!decimal) FailValue(dbaccess::msg::kFieldBadValue, column);
        if (!IsMoney(column)) {
            number.given = text;
            number.displayScale = DisplayScale(*text);
        }
    } else if (auto* real = std::get_if<double>(&value)) {
        if (!std::isfinite(*real)) {
            // numeric takes NaN with or without (p,s), the infinities only without; money neither.
            bool held = !IsMoney(column) && (std::isnan(*real) || column.precision == 0);
            if (!held) FailValue(dbaccess::msg::kFieldOutOfRange, column);
            number.finite = false;
            number.special = *real;
            return number;
        }
        decimal = DecimalFromDouble(*real);
    } else if (auto* bcd = std::get_if<TBcd>(&value)) {
        decimal = ParseDecimal(FormatBcd(*bcd));
    } else if (auto* small = std::get_if<std::int32_t>(&value)) {
        decimal = ParseDecimal(std::to_string(*small));
    } else if (auto* big = std::get_if<std::int64_t>(&value)) {
        decimal = ParseDecimal(std::to_string(*big));
    } else {
        FailValue(dbaccess::msg::kFieldBadValue, column);
    }
    number.decimal = std::move(*decimal);
    if (!Holds(column, number.decimal)) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    if (!number.given && number.decimal.exponent < 0) number.displayScale = -number.decimal.exponent;
    // Past these the server refuses the number as overflowing its format, whatever the column.
    bool overflows = number.displayScale > kNumericMaxScale ||
                     (!number.decimal.digits.empty() && number.decimal.Magnitude() > kNumericMaxMagnitude);
    if (!IsMoney(column) && overflows) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    return number;
}

void CheckReal(const TPgColumn& column, double value) {
    if (column.binaryForm != bfFloat4 || !std::isfinite(value)) return;
    // A real keeps fewer digits than a double: only a number whose shortest
    // digits a real shows as they are goes in. The largest real's text reads as
    // a double a little above it, which still narrows to it; far beyond,
    // converting would be undefined. Both texts in scientific form, which has
    // only the shortest digits (the plain form writes out a real's whole value).
    bool fits = std::fabs(value) < 2 * static_cast<double>(std::numeric_limits<float>::max());
    if (fits) {
        char wide[32];
        char narrow[32];
        auto [wideEnd, wideEc] = std::to_chars(wide, wide + sizeof wide, value, std::chars_format::scientific);
        auto [narrowEnd, narrowEc] =
            std::to_chars(narrow, narrow + sizeof narrow, static_cast<float>(value), std::chars_format::scientific);
        fits = std::string_view(narrow, narrowEnd) == std::string_view(wide, wideEnd);
    }
    if (!fits) FailValue(dbaccess::msg::kFieldOutOfRange, column);
}

void CheckInteger(const TPgColumn& column, std::int64_t value) {
    std::int64_t limit = column.binaryForm == bfInt2   ? std::numeric_limits<std::int16_t>::max()
                         : column.binaryForm == bfInt4 ? std::numeric_limits<std::int32_t>::max()
                                                       : std::numeric_limits<std::int64_t>::max();
    if (value > limit || value < -limit - 1) FailValue(dbaccess::msg::kFieldOutOfRange, column);
}

void CheckDateTime(const TPgColumn& column, const TDateTime& value) {
    bool date = column.def.type == ftDate || column.def.type == ftDateTime;
    bool time = column.def.type == ftTime || column.def.type == ftDateTime;
    if ((date && !IsValidDate(value)) || (time && !IsValidTime(value))) {
        FailValue(dbaccess::msg::kFieldBadValue, column);
    }
    // The engine's dates have four-digit years; the server would read year 0 as 1 BC.
    if (date && (value.year < 1 || value.year > 9999)) FailValue(dbaccess::msg::kFieldOutOfRange, column);
}

void ParseUuid(const TPgColumn& column, std::string_view text, std::uint8_t (&bytes)[16]) {
    std::size_t pos = 0;
    bool braces = text.starts_with('{');
    if (braces) ++pos;
    for (int i = 0; i < 16; ++i) {
        int high = pos + 1 < text.size() ? HexValue(text[pos]) : -1;
        int low = pos + 1 < text.size() ? HexValue(text[pos + 1]) : -1;
        if (high < 0 || low < 0) FailValue(dbaccess::msg::kFieldBadValue, column);
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        pos += 2;
        if (i % 2 == 1 && i < 15 && pos < text.size() && text[pos] == '-') ++pos;
    }
    if (braces && !(pos < text.size() && text[pos++] == '}')) FailValue(dbaccess::msg::kFieldBadValue, column);
    if (pos != text.size()) FailValue(dbaccess::msg::kFieldBadValue, column);
}

void StoreInteger(const TPgColumn& column, std::int64_t value, TVariant& out) {
    auto range = IntegerRange(column.def.type);
    if (!range) {
        out = value;
        return;
    }
    if (!range->Contains(value)) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    out = static_cast<std::int32_t>(value);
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
                FailValue(dbaccess::msg::kFieldBadValue, column);
            }
        },
        value);
}

}  // namespace dbaccess::postgresql
