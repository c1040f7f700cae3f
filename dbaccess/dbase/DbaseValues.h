#pragma once

#include <charconv>
#include <optional>
#include <string_view>

#include "dbaccess/Variant.h"

// The texts in which dBASE keeps values: the padding of a field, numbers (N
// and F fields) and dates (D fields), read exactly or refused. The parsers
// take text whose padding is already trimmed.
namespace dbaccess::dbase {

inline bool IsPadding(char c) {
    return c == ' ' || c == '\0';
}

// The text without the blanks and NULs that pad a field: at its end, or at both
// ends. Inline, since every value read passes here.
inline std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsPadding(text.back())) text.remove_suffix(1);
    return text;
}

inline std::string_view Trim(std::string_view text) {
    text = TrimEnd(text);
    while (!text.empty() && IsPadding(text.front())) text.remove_prefix(1);
    return text;
}

bool IsDigit(char c);

// A whole number as dBASE writes N fields: a sign and digits.
template <typename TInteger>
std::optional<TInteger> ParseWhole(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    TInteger value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Whether the text is a whole number too large for 64 bits, rather than no number.
bool IsWholeOutOfRange(std::string_view text);

// A decimal number as dBASE writes N and F fields: a sign, digits with at
// most one point, and for F an exponent; nullopt for anything else, "inf"
// and "nan" among them.
std::optional<double> ParseDecimal(std::string_view text);

// Whether the double is exactly the decimal that `text` writes, in the sense
// that its shortest decimal form has the same digits: true for every decimal
// of up to 15 digits, false when the text has more than the double kept.
bool HoldsExactly(double value, std::string_view text);

// A decimal number of at most four places as a fixed-point number, exactly:
// nullopt when the text is no such number, `outOfRange` set when it is a
// number the fixed point does not hold.
std::optional<TBcd> ParseFixed(std::string_view text, bool& outOfRange);

// A date as dBASE writes it, "YYYYMMDD"; nullopt for anything else and for year 0.
std::optional<TDateTime> ParseDbaseDate(std::string_view text);

}  // namespace dbaccess::dbase
