#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dbaccess {

// A fixed-point number with four decimal places, held as a count of
// ten-thousandths so that it is exact.
struct TBcd {
    std::int64_t units = 0;
    friend bool operator==(const TBcd&, const TBcd&) = default;
};
inline constexpr std::int64_t kBcdScale = 10000;

// Decimal text of a fixed-point number: "-12.5000" keeps its four places.
std::string FormatBcd(TBcd value);
// Reads a decimal text exactly, rounding past four places with halves to even;
// nullopt when the text is not a decimal number or is out of range.
std::optional<TBcd> ParseBcd(std::string_view text);
// The nearest count of ten-thousandths, halves to even; nullopt out of range.
std::optional<TBcd> BcdFromDouble(double value);
double BcdToDouble(TBcd value);
// Rounds to the given number of decimal places (0 to 4), halves to even.
TBcd RoundBcd(TBcd value, int places);

}  // namespace dbaccess
