/*
 * Parses 32-bit integers from text, either decimal or hexadecimal behind a prefix, and rounds
 * doubles to 32-bit integers. Both give nullopt for anything without an exact 32-bit result.
 * ParseInteger reads the digits through ReadDigits and checks the range itself.
 */
#include "Numbers.h"

#include <cmath>

namespace dbaccess {

namespace {

// Gives nullopt for no digits or for a character outside the base. Otherwise it gives the value,
// returning at once once the value passes 0x1FFFFFFFF, which is large enough for ParseInteger's
// range checks to refuse.
std::optional<std::uint64_t> ReadDigits(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Before this step the value is at most 0x1FFFFFFFF, so multiplying by 16 and adding 15
        // stays far below 2^64.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Past any 32-bit value: stop before the sum can wrap, the answer is "out of range".
        if (value > 0x1FFFFFFFFULL) return value;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    // Only leading spaces are skipped; a trailing space reaches ReadDigits and is refused.
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(pos);
    std::size_t prefix = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        prefix = 1;
    else if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    if (prefix > 0) {
        auto value = ReadDigits(rest.substr(prefix), 16);
        if (!value || *value > 0xFFFFFFFFULL) return std::nullopt;
        // "$FFFFFFFF" gives -1, and "0x80000000" gives -2147483648.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    }
    bool negative = false;
    if (rest.starts_with('+') || rest.starts_with('-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    auto value = ReadDigits(rest, 10);
    if (!value) return std::nullopt;
    // A negative magnitude may reach 2147483648, which gives the smallest int32.
    std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    if (*value > limit) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value));
}

std::optional<std::int32_t> RoundToInteger(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    // The range is checked after rounding, so 2147483647.4 rounds to 2147483647 and passes.
    // 2147483647.5 rounds to the even 2147483648 and fails.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

}  // namespace dbaccess
