#include "PgValueRules.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "PgHexText.h"
#include "PgRealText.h"
#include "dbaccess/DateText.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

namespace {

// What a numeric value can have at most: decimal places shown, and digits before the point.
constexpr int kNumericMaxScale = 0x3FFF;
constexpr int kNumericMaxMagnitude = 4 * 32768;

bool IsMoney(const TPgColumn& column) {
    return column.binaryForm == bfMoney;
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
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), written);
        places -= written;
    }
    return places < 0 ? 0 : places > kNumericMaxScale + 1 ? kNumericMaxScale + 1 : static_cast<int>(places);
}

}  // namespace

void FailValue(const char* pattern, const TPgColumn& column) {
    throw EDatabaseError(Format(pattern, {column.def.name}));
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
    if (auto* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
        // numeric takes NaN with or without (p,s), the infinities only without; money neither.
        bool held = !IsMoney(column) && (std::isnan(*real) || column.precision == 0);
        if (!held) FailValue(dbaccess::msg::kFieldOutOfRange, column);
        number.finite = false;
        number.special = *real;
        return number;
    }
    std::optional<TDecimal> decimal = DecimalOfValue(value);
    if (!decimal) FailValue(dbaccess::msg::kFieldBadValue, column);
    if (auto* text = std::get_if<std::string>(&value); text && !IsMoney(column)) {
        number.given = text;
        number.displayScale = DisplayScale(*text);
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
    // digits the real shows as they are goes in. The largest real's text reads
    // as a double a little above it, which still narrows to it; far beyond,
    // converting would be undefined.
    bool fits = std::fabs(value) < 2 * static_cast<double>(std::numeric_limits<float>::max());
    if (fits) {
        char wide[32];
        char narrow[32];
        auto [wideEnd, wideEc] = std::to_chars(wide, wide + sizeof wide, value, std::chars_format::scientific);
        std::size_t narrowLength = WriteRealText(static_cast<float>(value), narrow);
        fits = std::string_view(narrow, narrowLength) == std::string_view(wide, wideEnd);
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

void CheckUuid(const TPgColumn& column, std::string_view text, std::uint8_t (&bytes)[16]) {
    if (!ParseUuid(text, bytes)) FailValue(dbaccess::msg::kFieldBadValue, column);
}

}  // namespace dbaccess::postgresql
