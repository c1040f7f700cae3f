/*
 * Converts TBcd, a count of ten-thousandths, to and from decimal text and doubles. ParseBcd keeps
 * the digits as a string, moves the decimal point by the exponent, rounds the dropped digits half
 * to even and checks the int64 range. BcdFromDouble goes through the double's shortest text so
 * that it shares that rounding, and BcdToDouble reads FormatBcd's text back. RoundBcd works on the
 * count directly.
 */
#include "BcdText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace dbaccess {

std::string FormatBcd(TBcd value) {
    // Work on the magnitude as unsigned so that the most negative count prints.
    bool negative = value.units < 0;
    // Negating in unsigned arithmetic gives the magnitude even for the smallest int64, whose
    // negation does not fit. For units -125000: 12 before the point, 5000 after, "-12.5000"; units
    // 5 gives "0.0005".
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value.units) : static_cast<std::uint64_t>(value.units);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / kBcdScale),
                  static_cast<unsigned long long>(magnitude % kBcdScale));
    return buffer;
}

std::optional<TBcd> ParseBcd(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    // Digits as an exact decimal: integer digits, then fraction digits.
    std::string digits;
    int fractionDigits = 0;
    bool seenPoint = false;
    int exponent = 0;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (seenPoint) ++fractionDigits;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        // from_chars takes a leading '-' but not '+', so "1e-3" parses and "1e+3" gives nullopt.
        auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), exponent);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        pos = text.size();
    }
    if (pos != text.size()) return std::nullopt;
    // Shift so that the last kept digit is the fourth decimal place.
    int scale = fractionDigits - exponent;  // digits after the point
    std::string kept = digits;
    std::string dropped;
    if (scale > 4) {
        std::size_t drop = static_cast<std::size_t>(scale - 4);
        if (drop >= kept.size()) {
            dropped = std::string(drop - kept.size(), '0') + kept;
            kept.assign(1, '0');
        } else {
            dropped = kept.substr(kept.size() - drop);
            kept.resize(kept.size() - drop);
        }
    } else {
        // Bounds the zeros appended for a large exponent; "1e9" appends 13.
        if (4 - scale > 30) return std::nullopt;
        kept.append(static_cast<std::size_t>(4 - scale), '0');
    }
    std::size_t first = kept.find_first_not_of('0');
    kept = first == std::string::npos ? "0" : kept.substr(first);
    // Past 19 digits the value cannot fit an unsigned 64-bit count, so from_chars below always
    // succeeds.
    if (kept.size() > 19) return std::nullopt;
    unsigned long long magnitude = 0;
    std::from_chars(kept.data(), kept.data() + kept.size(), magnitude);
    if (!dropped.empty()) {
        // Half to even: "0.00005" keeps 0 with a dropped "5", and 0 is even, so it stays 0;
        // "0.00015" keeps 1 and rounds up to 2.
        bool above = dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
        bool half = dropped[0] == '5' && !above;
        if (above || (half && magnitude % 2 == 1)) ++magnitude;
    }
    constexpr unsigned long long kLimit = 1ULL << 63;
    // 2 to the 63rd is accepted only as a negative number, the smallest int64.
    if (magnitude > kLimit || (magnitude == kLimit && !negative)) return std::nullopt;
    std::int64_t units = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return TBcd{units};
}

std::optional<TBcd> BcdFromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The shortest text that reads back as the same double is the number the
    // user stored; rounding that text avoids binary artefacts at the halves.
    char buffer[64];
    // to_chars without a format gives the shortest round-trip text, possibly in exponent form such
    // as "1e-05", which ParseBcd accepts.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return std::nullopt;
    return ParseBcd(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

double BcdToDouble(TBcd value) {
    return std::strtod(FormatBcd(value).c_str(), nullptr);
}

TBcd RoundBcd(TBcd value, int places) {
    if (places >= 4) return value;
    if (places < 0) places = 0;
    std::int64_t step = 1;
    for (int i = places; i < 4; ++i) step *= 10;
    std::int64_t quotient = value.units / step;
    std::int64_t remainder = value.units % step;
    std::int64_t twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    // Division truncates toward zero, so the remainder carries the value's sign and the step goes
    // away from zero. For places 2 the step is 100: units 12350 gives quotient 123, twice the
    // remainder 100 equals the step and 123 is odd, so 12400.
    if (twice > step || (twice == step && quotient % 2 != 0)) quotient += value.units < 0 ? -1 : 1;
    return TBcd{quotient * step};
}

}  // namespace dbaccess
