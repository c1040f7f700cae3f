#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dbaccess {

// Reads a text as a 32-bit integer: leading spaces, then an optional sign and
// decimal digits, or without a sign one of the prefixes $ x X 0x 0X and up to
// FFFFFFFF in hexadecimal, taken as two's complement. nullopt otherwise.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Rounds to the nearest integer, halves to even; nullopt without a 32-bit form.
std::optional<std::int32_t> RoundToInteger(double value);

}  // namespace dbaccess
