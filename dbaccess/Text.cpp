/*
 * Compares names and builds keys for them without regard to case, cuts text to a count of UTF-8
 * characters, and quotes SQL identifiers. Pure ASCII takes a byte-wise path, while other text is
 * case-folded through Qt's QString.
 */
#include "Text.h"

#include <QString>

namespace dbaccess {

namespace {
bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    // When both are ASCII, sizes are compared first and then each lowered byte; otherwise the
    // folded keys decide, so SameText always agrees with CaseKey.
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
        }
        return true;
    }
    return CaseKey(a) == CaseKey(b);
}

std::string CaseKey(std::string_view text) {
    if (IsAscii(text)) {
        std::string key(text);
        for (char& c : key) c = AsciiLower(c);
        return key;
    }
    // Non-ASCII text is read as UTF-8, folded by Qt and written back as UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded().toStdString();
}

std::string_view CutText(std::string_view text, std::size_t maxChars) {
    if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    if (text.size() <= maxChars) return text;  // never more characters than bytes
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character, and any other byte starts one. For
        // example, "ação" with maxChars 2 is cut before the byte that starts "ã", giving "aç".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == maxChars) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        // Each embedded quote is doubled, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace dbaccess
