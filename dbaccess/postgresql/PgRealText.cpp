#include "PgRealText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace dbaccess::postgresql {

namespace {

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

}  // namespace dbaccess::postgresql
