/*
 * Reads numbers written as decimal text, refusing them rather than rounding. It offers
 * whole-number checks, a double with an exactness test, and a fixed point of four places.
 * HoldsExactly reduces both a double's shortest text and the source text through DecimalDigits. It
 * then compares their sign, significant digits and place, so spellings such as 120.5 and 1.205e2
 * count as the same number.
 */
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace dbaccess {

namespace {

// A decimal number as its significant digits and the power of ten of the
// first one's place: 120.5 and 1.205e2 give "1205" and 2. Zero gives "" and 0.
struct TDecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    // Defaulted equality compares sign, digits and exponent together. Zero of either sign reduces
    // to the same empty value.
    friend bool operator==(const TDecimalDigits&, const TDecimalDigits&) = default;
};

TDecimalDigits DecimalDigits(std::string_view text) {
    TDecimalDigits result;
    if (text.starts_with('+') || text.starts_with('-')) {
        result.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int exponent = 0;
    if (auto mark = text.find_first_of("eE"); mark != std::string_view::npos) {
        std::string_view power = text.substr(mark + 1);
        if (power.starts_with('+')) power.remove_prefix(1);
        std::from_chars(power.data(), power.data() + power.size(), exponent);
        text = text.substr(0, mark);
    }
    // This counts the places before the point, and each leading zero then lowers the count. For
    // "0.0125" it starts at 1, drops to 0 and then -1 for the two zeros, and ends with digits
    // "125" and exponent -1 - 1 = -2.
    int wholeDigits = static_cast<int>(text.find('.') == std::string_view::npos ? text.size() : text.find('.'));
    for (char c : text) {
        if (c == '.') continue;
        if (c == '0' && result.digits.empty()) {
            --wholeDigits;
            continue;
        }
        result.digits += c;
    }
    while (!result.digits.empty() && result.digits.back() == '0') result.digits.pop_back();
    if (result.digits.empty()) return {};
    result.exponent = wholeDigits - 1 + exponent;
    return result;
}

}  // namespace

bool IsWholeNumberText(std::string_view text) {
    if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// The first character is checked because from_chars alone would also take "inf" and "nan".
std::optional<double> DecimalTextToDouble(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || !(IsAsciiDigit(digits.front()) || digits.front() == '.')) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "1.5x" is refused; a value too large for a double fails
    // inside from_chars.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool HoldsExactly(double value, std::string_view text) {
    auto digits = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), IsAsciiDigit));
    if (digits <= 15) return true;
    char shortest[32];
    auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, value);
    if (ec != std::errc()) return false;
    // For example, "9007199254740993" parses to 9007199254740992. That double's shortest form ends
    // in a different digit, so the answer is false.
    return DecimalDigits({shortest, static_cast<std::size_t>(end - shortest)}) == DecimalDigits(text);
}

std::optional<TBcd> ParseFixedPoint(std::string_view text, bool& outOfRange) {
    outOfRange = false;
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string_view whole = text.substr(0, text.find('.'));
    // Without a point the fraction is empty. "5." and ".5" are both accepted, but a lone "." is
    // refused below.
    std::string_view fraction = whole.size() < text.size() ? text.substr(whole.size() + 1) : std::string_view();
    if ((whole.empty() && fraction.empty()) || !std::all_of(whole.begin(), whole.end(), IsAsciiDigit) ||
        !std::all_of(fraction.begin(), fraction.end(), IsAsciiDigit)) {
        return std::nullopt;
    }
    // Places past the fourth must be zeros; anything else would be rounded.
    if (fraction.size() > 4) {
        // "1.23450" keeps its value, while "1.23451" sets outOfRange.
        outOfRange = fraction.find_first_not_of('0', 4) != std::string_view::npos;
        if (outOfRange) return std::nullopt;
        fraction = fraction.substr(0, 4);
    }
    // Counted as a magnitude, which for a negative number may be one more
    // than the largest positive one.
    const std::uint64_t limit = std::uint64_t{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
    std::uint64_t units = 0;
    auto accumulate = [&](char digit) {
        auto value = static_cast<std::uint64_t>(digit - '0');
        // Refuses a digit when units * 10 + value would pass the limit, tested without forming the
        // product.
        if (units > (limit - value) / 10) return false;
        units = units * 10 + value;
        return true;
    };
    // Whole digits come first, then exactly four places padded with zeros, so units is the value
    // times 10000; "-12.5" gives 125000.
    for (char digit : whole) outOfRange = outOfRange || !accumulate(digit);
    for (std::size_t place = 0; place < 4; ++place) {
        outOfRange = outOfRange || !accumulate(place < fraction.size() ? fraction[place] : '0');
    }
    if (outOfRange) return std::nullopt;
    // Negating in unsigned arithmetic lets a magnitude of 2^63 become the smallest int64; "-12.5"
    // yields -125000.
    return TBcd{negative ? static_cast<std::int64_t>(0 - units) : static_cast<std::int64_t>(units)};
}

}  // namespace dbaccess
