#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "BcdText.h"
#include "DateText.h"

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

// Assigns text to a variant, reusing the capacity of the text it already holds.
void AssignText(TVariant& value, std::string_view text);
// Assigns bytes to a variant, reusing the capacity of the bytes it already holds.
void AssignBytes(TVariant& value, std::string_view bytes);

}  // namespace dbaccess
