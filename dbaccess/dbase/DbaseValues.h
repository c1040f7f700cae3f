#pragma once

#include <optional>
#include <string_view>

#include "dbaccess/Variant.h"

// The texts in which dBASE keeps values: the padding of a field and dates (D
// fields). Numbers in text are read by the engine's NumberText.h.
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

// A date as dBASE writes it, "YYYYMMDD"; nullopt for anything else and for year 0.
std::optional<TDateTime> ParseDbaseDate(std::string_view text);

}  // namespace dbaccess::dbase
