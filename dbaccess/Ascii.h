#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Case folding of the ASCII letters only, for names and marks that databases
// keep in ASCII whatever the text's encoding; other bytes stay as they are.
namespace dbaccess {

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the two texts are the same but for the case of ASCII letters.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Whether `text` in upper case is `upper`, which is upper case already.
constexpr bool EqualsAsciiUpper(std::string_view text, std::string_view upper) {
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(), [](char x, char y) { return AsciiUpper(x) == y; });
}

inline std::string AsciiUppercase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiUpper(c);
    return result;
}

inline std::string AsciiLowercase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiLower(c);
    return result;
}

}  // namespace dbaccess
