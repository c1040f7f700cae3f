#include "MariaValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "dbaccess/DateText.h"
#include "dbaccess/Decimal.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Reading.h"

namespace dbaccess::mariadb {

namespace {

[[noreturn]] void FailValue(const char* pattern, const TMariaColumn& column) {
    throw EDatabaseError(Format(pattern, {column.def.name}));
}

// The shortest digits that read back as `value`.
template <typename T>
std::string_view ShortestText(T value, char (&buffer)[40]) {
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, static_cast<std::size_t>(end - buffer)};
}

// A FLOAT's value, selected as the double that holds it exactly, as the
// number its shortest digits show, as the other engines read a real.
double FloatValue(double held) {
    char buffer[40];
    std::string_view text = ShortestText(static_cast<float>(held), buffer);
    double value = held;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool IsDateForm(TMariaForm form) {
    return form == mfDate || form == mfDateTime || form == mfTimestamp;
}

// Whether the column holds the number without rounding it: DECIMAL(p,s)
// keeps s places and numbers below 10^(p-s).
bool Holds(const TMariaColumn& column, const TDecimal& value) {
    if (value.digits.empty()) return true;
    return value.exponent >= -column.type.scale && value.Magnitude() <= column.type.precision - column.type.scale;
}

void AppendDecimal(const TMariaColumn& column, const TVariant& value, std::string& sql) {
    if (auto* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
        FailValue(dbaccess::msg::kFieldOutOfRange, column);
    }
    std::optional<TDecimal> decimal = DecimalOfValue(value);
    if (!decimal) FailValue(dbaccess::msg::kFieldBadValue, column);
    if (!Holds(column, *decimal)) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    sql += FormatDecimal(*decimal);
}

void AppendInteger(const TMariaColumn& column, std::int64_t value, std::string& sql) {
    std::int64_t low = column.type.low;
    std::int64_t high = column.type.high;
    if (column.type.form == mfBit) {
        low = 0;
        high = column.type.precision >= 63 ? std::numeric_limits<std::int64_t>::max()
                                           : (std::int64_t{1} << column.type.precision) - 1;
        // BIT(64) takes the negative numbers as the high half of its values: they are refused.
    }
    if (column.type.form == mfBigUnsigned) low = 0;
    if (value < low || value > high) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    // YEAR holds 0 and 1901 to 2155; the server would read 1 to 99 as years of this century.
    if (column.type.form == mfYear && value != 0 && value < 1901) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    char buffer[40];
    sql += ShortestText(value, buffer);
}

void AppendDouble(const TMariaColumn& column, double value, std::string& sql) {
    // The server keeps no NaN and no infinity.
    if (!std::isfinite(value)) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    char wide[40];
    std::string_view text = ShortestText(value, wide);
    if (column.type.form == mfFloat) {
        // A FLOAT keeps fewer digits than a double: only a number whose
        // shortest digits the float shows as they are goes in.
        char narrow[40];
        const bool fits = std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()) &&
                          ShortestText(static_cast<float>(value), narrow) == text;
        if (!fits) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    }
    sql += text;
}

// The digits of a fraction of a second that the column keeps; the server
// would cut the others.
bool FractionFits(const TMariaColumn& column, int microsecond) {
    int unit = 1;
    for (int digit = column.type.precision; digit < 6; ++digit) unit *= 10;
    return microsecond % unit == 0;
}

// How a value is written: an SQL literal, or a field of a LOAD DATA file.
enum TValueForm { vfLiteral, vfLoadField };

void AppendDateTime(const TMariaColumn& column, const TDateTime& value, const std::string& serverZone, TValueForm form,
                    std::string& sql) {
    const bool date = IsDateForm(column.type.form);
    const bool time = column.type.form != mfDate;
    if ((date && !IsValidDate(value)) || (time && !IsValidTime(value))) {
        FailValue(dbaccess::msg::kFieldBadValue, column);
    }
    if (date && (value.year < 1 || value.year > 9999)) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    if (time && !FractionFits(column, value.microsecond)) FailValue(dbaccess::msg::kFieldOutOfRange, column);
    char text[kDateTimeTextMax];
    std::string_view literal(text, WriteDateText(column.def.type, value, text));
    // A LOAD DATA field is never one that the server must read in its zone (NeedsServerTime).
    if (form == vfLoadField) {
        sql += literal;
        return;
    }
    // An instant into a wall-clock column arrives as its time in the server's
    // zone, and a wall-clock time into a TIMESTAMP as that time there; the
    // session works in UTC.
    const bool fromZone = column.type.form == mfTimestamp && !value.utc;
    const bool toZone = column.type.form == mfDateTime && value.utc;
    if (!fromZone && !toZone) {
        AppendQuoted(literal, sql);
        return;
    }
    sql += "CONVERT_TZ(";
    AppendQuoted(literal, sql);
    sql += fromZone ? ", " + Quoted(serverZone) + ", '+00:00')" : ", '+00:00', " + Quoted(serverZone) + ")";
}

}  // namespace

std::string SelectExpression(const TMariaColumn& column) {
    std::string quoted = QuoteName(column.def.name);
    switch (column.type.form) {
        case mfFloat:
            return "CAST(" + quoted + " AS DOUBLE)";
        case mfBit:
        case mfBoolean:
            return "CAST(" + quoted + " AS UNSIGNED)";
        default:
            return quoted;
    }
}

TStoredValue StoredFromText(const TMariaColumn& column, std::string_view text) {
    switch (column.type.form) {
        case mfInteger:
        case mfYear:
            return TStoredValue::Text(text);
        case mfBigUnsigned:
        case mfBit:
            // Beyond 2^63-1 the number is out of the field's range, never wrapped.
            return TStoredValue::DecimalText(text);
        case mfDecimal:
            return TStoredValue::DecimalText(text);
        case mfFloat:
        case mfDouble: {
            double value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size()) RefuseStored(column.def);
            return TStoredValue::Double(column.type.form == mfFloat ? FloatValue(value) : value);
        }
        case mfBoolean:
            return TStoredValue::Boolean(text != "0");
        case mfDate:
        case mfTime:
        case mfDateTime:
        case mfTimestamp: {
            auto value = ParseDateText(column.def.type, text);
            // The zero dates, zero parts, and a TIME beyond a day or below zero.
            if (!value) RefuseStored(column.def);
            if (column.type.form != mfTime && (value->year < 1 || !IsValidDate(*value))) RefuseStored(column.def);
            if (column.type.form != mfDate && !IsValidTime(*value)) RefuseStored(column.def);
            value->utc = column.type.form == mfTimestamp;
            return TStoredValue::DateTime(*value);
        }
        case mfBytes:
            return TStoredValue::Bytes(text);
        case mfText:
            return TStoredValue::Text(text);
    }
    return TStoredValue::Text(text);
}

namespace {

// The text of a value in a field of a LOAD DATA file: backslash escapes for
// the separators, the escape and NUL.
void AppendLoadText(std::string_view text, std::string& line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* escape = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\0' ? "\\0" : nullptr;
        if (!escape) continue;
        line.append(text.substr(start, i - start));
        line.append(escape);
        start = i + 1;
    }
    line.append(text.substr(start));
}

void AppendHex(std::string_view bytes, std::string& out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
}

void AppendValue(const TMariaColumn& column, const TVariant& value, const std::string& serverZone, TValueForm form,
                 std::string& sql) {
    if (IsNull(value)) {
        sql += form == vfLoadField ? "\\N" : "NULL";
        return;
    }
    if (column.type.form == mfDecimal) return AppendDecimal(column, value, sql);
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            const TMariaForm type = column.type.form;
            if constexpr (std::is_same_v<T, std::string>) {
                if (type != mfText) FailValue(dbaccess::msg::kFieldBadValue, column);
                if (form == vfLoadField)
                    AppendLoadText(held, sql);
                else
                    AppendQuoted(held, sql);
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
                if (type != mfInteger && type != mfYear && type != mfBigUnsigned && type != mfBit) {
                    FailValue(dbaccess::msg::kFieldBadValue, column);
                }
                // A LOAD DATA field is text, and YEAR reads the text "0" as 2000.
                if (type == mfYear && held == 0 && form == vfLoadField) {
                    sql += "0000";
                    return;
                }
                AppendInteger(column, held, sql);
            } else if constexpr (std::is_same_v<T, double>) {
                if (type != mfFloat && type != mfDouble) FailValue(dbaccess::msg::kFieldBadValue, column);
                AppendDouble(column, held, sql);
            } else if constexpr (std::is_same_v<T, bool>) {
                if (type != mfBoolean) FailValue(dbaccess::msg::kFieldBadValue, column);
                sql += held ? '1' : '0';
            } else if constexpr (std::is_same_v<T, TDateTime>) {
                if (type != mfDate && type != mfTime && type != mfDateTime && type != mfTimestamp) {
                    FailValue(dbaccess::msg::kFieldBadValue, column);
                }
                AppendDateTime(column, held, serverZone, form, sql);
            } else if constexpr (std::is_same_v<T, TBytes>) {
                if (type != mfBytes) FailValue(dbaccess::msg::kFieldBadValue, column);
                // A LOAD DATA field of bytes goes as hex, which the statement unhexes.
                if (form == vfLoadField) return AppendHex(held.data, sql);
                sql += "_binary";
                AppendQuoted(held.data, sql);
            } else {
                FailValue(dbaccess::msg::kFieldBadValue, column);
            }
        },
        value);
}

}  // namespace

void AppendLiteral(const TMariaColumn& column, const TVariant& value, const std::string& serverZone, std::string& sql) {
    AppendValue(column, value, serverZone, vfLiteral, sql);
}

void AppendLoadField(const TMariaColumn& column, const TVariant& value, std::string& line) {
    static const std::string kNoZone;
    AppendValue(column, value, kNoZone, vfLoadField, line);
}

bool NeedsServerTime(const TMariaColumn& column, const TVariant& value) {
    const auto* time = std::get_if<TDateTime>(&value);
    if (!time) return false;
    return (column.type.form == mfTimestamp && !time->utc) || (column.type.form == mfDateTime && time->utc);
}

bool TakesLoadFieldAsIs(const TMariaColumn& column) {
    return column.type.form != mfBytes && column.type.form != mfBit && column.type.form != mfBoolean;
}

std::string LoadExpression(const TMariaColumn& column, std::string_view variable) {
    if (column.type.form == mfBytes) return "UNHEX(" + std::string(variable) + ")";
    return "CAST(" + std::string(variable) + " AS UNSIGNED)";
}

void AppendLiteralOfField(const TMariaColumn& column, std::string_view field, std::string& sql) {
    if (field == "\\N") {
        sql += "NULL";
        return;
    }
    switch (column.type.form) {
        case mfBytes:
            sql += "X'";
            sql += field;
            sql += '\'';
            return;
        case mfInteger:
        case mfYear:
        case mfBigUnsigned:
        case mfBit:
        case mfBoolean:
        case mfDecimal:
        case mfFloat:
        case mfDouble:
            sql += field;
            return;
        default:
            break;
    }
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char c = field[++i];
        text += c == 't' ? '\t' : c == 'n' ? '\n' : c == '0' ? '\0' : c;
    }
    AppendQuoted(text, sql);
}

}  // namespace dbaccess::mariadb
