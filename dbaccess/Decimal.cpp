/*
 * Reads decimal text into a sign, its significant digits and a power-of-ten exponent, writes it
 * back as plain text, rounds it halves-to-even, and converts it to and from double and 64-bit
 * integers. Every value built here passes through StripTrailingZeros, so equal numbers are equal
 * member by member. DecimalToDouble depends on that: it checks a conversion by turning the double
 * back through DecimalFromDouble and comparing. Exponents beyond kMaxExponent are refused, which
 * keeps the digit strings and the formatted text bounded.
 */
#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace dbaccess {

namespace {

// Past what any database keeps (PostgreSQL: 131072 digits before the point,
// 16383 after), so that formatting a number never makes an unbounded text.
constexpr long long kMaxExponent = 1 << 18;

// Moves trailing zeros into the exponent without changing the value: "1200" with exponent -3
// becomes "12" with exponent -1. A value left with no digits becomes the positive zero, so "-0"
// equals "0".
void StripTrailingZeros(TDecimal& value) {
    while (!value.digits.empty() && value.digits.back() == '0') {
        value.digits.pop_back();
        ++value.exponent;
    }
    if (value.digits.empty()) value = TDecimal{};
}

}  // namespace

std::optional<TDecimal> ParseDecimal(std::string_view text) {
    std::size_t pos = 0;
    TDecimal value;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) value.negative = text[pos++] == '-';
    long long exponent = 0;
    bool seenDigit = false;
    bool seenPoint = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            // Leading zeros are dropped but still move the exponent after the point: "0.05" keeps
            // "5" with exponent -2.
            if (!value.digits.empty() || c != '0') value.digits += c;
            if (seenPoint) --exponent;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // Text such as "." or "+" holds no digit at all.
    if (!seenDigit) return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
        long long written = 0;
        std::size_t start = pos;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            written = written * 10 + (text[pos] - '0');
            // Checked on each digit, so a long run of exponent digits cannot overflow `written`.
            if (written > kMaxExponent) return std::nullopt;
        }
        if (pos == start) return std::nullopt;
        exponent += negative ? -written : written;
    }
    if (pos != text.size()) return std::nullopt;
    // A zero such as "-0.00e5" returns as positive zero before the range check.
    if (value.digits.empty()) return TDecimal{};
    // The exponent counts the fraction's digits as well as the written exponent, so 300000 digits
    // after the point are refused too.
    if (exponent < -kMaxExponent || exponent > kMaxExponent) return std::nullopt;
    value.exponent = static_cast<int>(exponent);
    StripTrailingZeros(value);
    return value;
}

std::string FormatDecimal(const TDecimal& value) {
    if (value.digits.empty()) return "0";
    std::string text = value.negative ? "-" : "";
    int point = value.Magnitude();
    if (value.exponent >= 0) {
        text += value.digits;
        // Digits "12" with exponent 2 give "1200".
        text.append(static_cast<std::size_t>(value.exponent), '0');
    } else if (point > 0) {
        // Digits "12345" with exponent -1 have point 4 and give "1234.5".
        text.append(value.digits, 0, static_cast<std::size_t>(point));
        text += '.';
        text.append(value.digits, static_cast<std::size_t>(point));
    } else {
        // Digits "1" with exponent -4 have point -3 and give "0." + "000" + "1".
        text += "0.";
        text.append(static_cast<std::size_t>(-point), '0');
        text += value.digits;
    }
    return text;
}

TDecimal RoundDecimal(TDecimal value, int places) {
    if (value.digits.empty() || -value.exponent <= places) return value;
    // The digits whose place is 10^-places or larger stay; the rest decide the rounding.
    long long keep = static_cast<long long>(value.digits.size()) + value.exponent + places;
    // For 0.0004 to 2 places: keep = 1 - 4 + 2 = -1.
    if (keep < 0) return TDecimal{};  // the first dropped digit is a zero: below the half
    std::string kept = value.digits.substr(0, static_cast<std::size_t>(keep));
    std::string_view dropped = std::string_view(value.digits).substr(static_cast<std::size_t>(keep));
    // The digits end in a non-zero digit, so "5" alone is the only exact half.
    bool above = dropped[0] > '5' || (dropped[0] == '5' && dropped.size() > 1);
    bool half = dropped == "5";
    // An empty kept part stands for zero, which counts as even.
    bool odd = !kept.empty() && (kept.back() - '0') % 2 == 1;
    if (above || (half && odd)) {
        // The carry turns trailing nines into zeros: "129" becomes "130", and "99" becomes "100"
        // by the inserted 1.
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    // The last kept digit has the place 10^-places, so "123" with exponent -1 is 12.3.
    TDecimal rounded{value.negative, std::move(kept), -places};
    StripTrailingZeros(rounded);
    return rounded;
}

std::optional<double> DecimalToDouble(const TDecimal& value) {
    if (value.digits.empty()) return 0.0;
    // The exponent form lets from_chars read the value in one step, rounded to the nearest double.
    std::string text = (value.negative ? "-" : "") + value.digits + "e" + std::to_string(value.exponent);
    double number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || !std::isfinite(number)) return std::nullopt;
    // "0.10000000000000001" reads as the double 0.1, whose shortest text is "0.1", so it is
    // refused.
    if (DecimalFromDouble(number) != value) return std::nullopt;
    return number;
}

std::optional<TDecimal> DecimalFromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double, such
    // as "0.1" or "1e+300".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return std::nullopt;
    return ParseDecimal(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

std::optional<std::int64_t> DecimalToInteger(const TDecimal& value) {
    if (value.digits.empty()) return 0;
    // A negative exponent means a fraction, since the digits end in a non-zero digit. A magnitude
    // over 19 is at least 10^20.
    if (value.exponent < 0 || value.Magnitude() > std::numeric_limits<std::int64_t>::digits10 + 1) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    for (int i = 0; i < value.Magnitude(); ++i) {
        // Places past the digits are the exponent's zeros: "12" with exponent 3 reads 1, 2, 0, 0,
        // 0.
        int digit = i < static_cast<int>(value.digits.size()) ? value.digits[static_cast<std::size_t>(i)] - '0' : 0;
        // Tests magnitude * 10 + digit <= 2^63 before computing it, so the unsigned value never
        // wraps.
        if (magnitude > (kLimit - static_cast<std::uint64_t>(digit)) / 10) return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit);
    }
    // 2^63 fits only as the negative -9223372036854775808.
    if (magnitude > kLimit || (magnitude == kLimit && !value.negative)) return std::nullopt;
    return value.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace dbaccess
