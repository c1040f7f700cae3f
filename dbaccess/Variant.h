#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "BcdText.h"
#include "DateText.h"
#include "Decimal.h"

namespace dbaccess {

// Binary contents, kept apart from text so that the kind says which it is.
struct TBytes {
    std::string data;
    friend bool operator==(const TBytes&, const TBytes&) = default;
};

struct TNull {
    friend bool operator==(const TNull&, const TNull&) = default;
};

// The generic value of a field: its value together with its kind.
using TVariant = std::variant<TNull, std::string, std::int32_t, double, TBcd, bool, TDateTime, TBytes, std::int64_t>;

inline bool IsNull(const TVariant& value) {
    return std::holds_alternative<TNull>(value);
}

// Copies `from` into `to` when it holds no text or bytes, and returns whether
// it did. Costs a jump on the kind, less than the generic assignment does on
// a path that passes every value.
inline bool CopyScalar(const TVariant& from, TVariant& to) {
    static_assert(std::is_same_v<std::variant_alternative_t<0, TVariant>, TNull> &&
                  std::is_same_v<std::variant_alternative_t<2, TVariant>, std::int32_t> &&
                  std::is_same_v<std::variant_alternative_t<3, TVariant>, double> &&
                  std::is_same_v<std::variant_alternative_t<4, TVariant>, TBcd> &&
                  std::is_same_v<std::variant_alternative_t<5, TVariant>, bool> &&
                  std::is_same_v<std::variant_alternative_t<6, TVariant>, TDateTime> &&
                  std::is_same_v<std::variant_alternative_t<8, TVariant>, std::int64_t>);
    switch (from.index()) {
        case 0:
            to.emplace<0>();
            return true;
        case 2:
            to.emplace<2>(*std::get_if<2>(&from));
            return true;
        case 3:
            to.emplace<3>(*std::get_if<3>(&from));
            return true;
        case 4:
            to.emplace<4>(*std::get_if<4>(&from));
            return true;
        case 5:
            to.emplace<5>(*std::get_if<5>(&from));
            return true;
        case 6:
            to.emplace<6>(*std::get_if<6>(&from));
            return true;
        case 8:
            to.emplace<8>(*std::get_if<8>(&from));
            return true;
        default:
            return false;
    }
}

// Assigns text to a variant, reusing the capacity of the text it already holds.
void AssignText(TVariant& value, std::string_view text);
// Assigns bytes to a variant, reusing the capacity of the bytes it already holds.
void AssignBytes(TVariant& value, std::string_view bytes);

// The exact number of a value bound for an exact numeric column: an integer, a
// BCD, a finite double as its shortest digits, a text that reads as a number;
// nullopt for anything else, a double that is not finite included.
std::optional<TDecimal> DecimalOfValue(const TVariant& value);

}  // namespace dbaccess
