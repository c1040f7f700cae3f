#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "BcdText.h"

// Numbers kept as text, read exactly or refused: the forms that databases store
// (an SQLite text, a dBASE N field, a server's decimal text) and that the
// reading table (Reading.h) turns into the engine's kinds.
namespace dbaccess {

inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Text to an exact integer: an optional sign and decimal digits, nothing else;
// nullopt for anything else and for a number the type does not hold.
template <typename TInteger>
std::optional<TInteger> ParseWholeNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    TInteger value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Whether the text is a sign and digits only, a whole number however large.
bool IsWholeNumberText(std::string_view text);

// A decimal number: a sign, digits with at most one point, an exponent;
// nullopt for anything else, "inf" and "nan" among them.
std::optional<double> DecimalTextToDouble(std::string_view text);

// Whether the double is exactly the decimal that `text` writes, in the sense
// that its shortest decimal form has the same digits: true for every decimal
// of up to 15 digits, false when the text has more than the double kept.
bool HoldsExactly(double value, std::string_view text);

// A decimal number (sign, digits, at most one point) of at most four places
// as a fixed-point number, exactly: nullopt when the text is no such number,
// `outOfRange` set when it is a number the fixed point does not hold.
std::optional<TBcd> ParseFixedPoint(std::string_view text, bool& outOfRange);

}  // namespace dbaccess
