#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dbaccess {

// A finite decimal number held exactly, however many digits it has. A number
// field whose own kind (a double, a fixed-point count) would change a value
// holds the value's decimal text instead; these read, round and convert it.
struct TDecimal {
    bool negative = false;
    std::string digits;  // without leading or trailing zeros; empty for zero
    int exponent = 0;    // the value is digits × 10^exponent
    friend bool operator==(const TDecimal&, const TDecimal&) = default;

    // The digits before the point, or less than none for a number below 0.1:
    // 4 for 1234.5, 0 for 0.5, -3 for 0.00099; the number is below 10^Magnitude.
    // Meaningless for zero.
    int Magnitude() const { return static_cast<int>(digits.size()) + exponent; }
};

// Reads "-12.50", "+.5", "7.", "1e-10"; nullopt for anything else, NaN and the
// infinities included, and for exponents beyond any database's decimals.
std::optional<TDecimal> ParseDecimal(std::string_view text);
// The plain text, without exponent: "-12.5", "0.0001", "1200".
std::string FormatDecimal(const TDecimal& value);
// Rounded to `places` decimal places, halves to the even neighbour; a negative
// count rounds to tens, hundreds and so on.
TDecimal RoundDecimal(TDecimal value, int places);
// The double whose shortest text reads as this number; nullopt when no double
// holds it exactly.
std::optional<double> DecimalToDouble(const TDecimal& value);
// The number that a double's shortest text gives; nullopt for NaN and the infinities.
std::optional<TDecimal> DecimalFromDouble(double value);
// The value when it is a whole number that fits 64 bits.
std::optional<std::int64_t> DecimalToInteger(const TDecimal& value);

}  // namespace dbaccess
