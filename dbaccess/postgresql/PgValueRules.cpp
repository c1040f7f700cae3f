#include "PgValueRules.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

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

// A positive decimal number of at most 19 digits: mantissa × 10^exponent.
struct TDecimalDigits {
    std::int64_t mantissa = 0;
    int exponent = 0;
};

// The number that std::to_chars writes in scientific form: "5.31e+07".
TDecimalDigits ScientificDigits(std::string_view text) {
    TDecimalDigits number;
    std::size_t at = 0;
    int places = 0;
    bool point = false;
    for (; at < text.size() && text[at] != 'e'; ++at) {
        if (text[at] == '.') {
            point = true;
            continue;
        }
        number.mantissa = number.mantissa * 10 + (text[at] - '0');
        if (point) ++places;
    }
    std::string_view exponent = text.substr(at + 1);
    if (exponent.starts_with('+')) exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), number.exponent);
    number.exponent -= places;
    return number;
}

// The digits of a number and the power of ten of the first: 1234 × 10^-2 is "1234", 1.
std::pair<std::string, int> Significant(std::string digits, int power) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return {std::move(digits), power};
}

// Whether a decimal number is above (1), at (0) or below (-1) a double, exactly.
int Compare(const TDecimalDigits& number, double bound) {
    std::string digits = std::to_string(number.mantissa);
    auto left = Significant(digits, number.exponent + static_cast<int>(digits.size()) - 1);
    // A double's whole expansion: a midpoint between two reals has at most 110 significant digits.
    char text[200];
    auto [end, ec] = std::to_chars(text, text + sizeof text, bound, std::chars_format::scientific, 160);
    std::string_view written(text, static_cast<std::size_t>(end - text));
    std::size_t e = written.find('e');
    std::string boundDigits = std::string(written.substr(0, 1)) + std::string(written.substr(2, e - 2));
    int boundPower = 0;
    std::string_view exponent = written.substr(e + 1);
    if (exponent.starts_with('+')) exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), boundPower);
    auto right = Significant(boundDigits, boundPower);
    if (left.second != right.second) return left.second > right.second ? 1 : -1;
    int order = left.first.compare(right.first);
    return order > 0 ? 1 : order < 0 ? -1 : 0;
}

// Strictly between two doubles. The nearest double to the number is enough but
// where it meets a bound: rounding keeps order, so only there can it hide which
// side the number is on.
bool StrictlyBetween(const TDecimalDigits& number, double low, double high) {
    char text[48];
    auto [end, ec] = std::to_chars(text, text + sizeof text - 8, number.mantissa);
    *end = 'e';
    auto [last, ec2] = std::to_chars(end + 1, text + sizeof text, number.exponent);
    double nearest = 0;
    std::from_chars(text, last, nearest);
    if (nearest < low || nearest > high) return false;
    if (nearest > low && nearest < high) return true;
    return Compare(number, nearest == low ? low : high) == (nearest == low ? 1 : -1);
}

// In the scientific form of std::to_chars, which the server's text reads as the same number.
std::size_t WriteDigits(const TDecimalDigits& number, char* out) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number.mantissa);
    std::size_t count = static_cast<std::size_t>(end - digits);
    while (count > 1 && digits[count - 1] == '0') --count;
    int power = number.exponent + static_cast<int>(end - digits) - 1;
    char* at = out;
    *at++ = digits[0];
    if (count > 1) {
        *at++ = '.';
        std::memcpy(at, digits + 1, count - 1);
        at += count - 1;
    }
    *at++ = 'e';
    *at++ = power < 0 ? '-' : '+';
    int shown = power < 0 ? -power : power;
    if (shown < 10) *at++ = '0';
    auto [tail, ec2] = std::to_chars(at, at + 4, shown);
    return static_cast<std::size_t>(tail - out);
}

}  // namespace

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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

std::size_t WriteRealText(float value, char* out) {
    char* start = out;
    if (std::signbit(value)) *out++ = '-';
    const float magnitude = std::fabs(value);
    if (magnitude == 0) {
        std::memcpy(out, "0e+00", 5);
        return static_cast<std::size_t>(out + 5 - start);
    }
    // The midpoints between the real and its neighbours; a real's neighbours are
    // at most 2^26 apart in its own scale, so a double holds them exactly. Past
    // the largest real, its last gap goes on.
    const double exact = magnitude;
    const double below = std::nextafter(magnitude, 0.0f);
    const double above =
        magnitude == std::numeric_limits<float>::max() ? exact + (exact - below) : std::nextafter(magnitude, INFINITY);
    const double low = (exact + below) / 2;
    const double high = (exact + above) / 2;
    for (int count = 1; count <= 9; ++count) {
        // The nearest number of `count` digits, halves to even; else a neighbour of it.
        char text[32];
        auto [end, ec] = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, count - 1);
        TDecimalDigits nearest = ScientificDigits(std::string_view(text, static_cast<std::size_t>(end - text)));
        for (std::int64_t step : {0, 1, -1}) {
            TDecimalDigits candidate{nearest.mantissa + step, nearest.exponent};
            if (candidate.mantissa > 0 && StrictlyBetween(candidate, low, high)) {
                return static_cast<std::size_t>(out - start) + WriteDigits(candidate, out);
            }
        }
    }
    // Nine digits always tell two reals apart; not reached.
    auto [end, ec] = std::to_chars(out, out + 31, magnitude, std::chars_format::scientific, 8);
    return static_cast<std::size_t>(end - start);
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

}  // namespace dbaccess::postgresql
