/*
 * Converts between raw bytes and the hexadecimal texts of uuid and bytea. Parsing accepts digits
 * in either case; writing always uses lower case.
 */
#include "PgHexText.h"

namespace dbaccess::postgresql {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// A hexadecimal digit's value, or -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendHexByte(char c, std::string& text) {
    auto byte = static_cast<unsigned char>(c);
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 15];
}

}  // namespace

// A hyphen is skipped only after every second byte (four digits) and never after the last byte.
// That accepts the 8-4-4-4-12 form, plain digits, or any mix.
bool ParseUuid(std::string_view text, std::uint8_t (&bytes)[16]) {
    std::size_t pos = 0;
    bool braces = text.starts_with('{');
    if (braces) ++pos;
    for (int i = 0; i < 16; ++i) {
        // The condition pos + 1 < size makes sure both digits of a byte are present before either
        // is read.
        int high = pos + 1 < text.size() ? HexValue(text[pos]) : -1;
        int low = pos + 1 < text.size() ? HexValue(text[pos + 1]) : -1;
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        pos += 2;
        if (i % 2 == 1 && i < 15 && pos < text.size() && text[pos] == '-') ++pos;
    }
    // A closing brace is required exactly when an opening one was seen, and any text left after it
    // fails.
    if (braces && !(pos < text.size() && text[pos++] == '}')) return false;
    return pos == text.size();
}

void WriteUuidText(std::string_view bytes, std::string& text) {
    text.clear();
    for (std::size_t i = 0; i < 16; ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 digit groups.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        AppendHexByte(bytes[i], text);
    }
}

bool ParseByteaHex(std::string_view text, std::string& bytes) {
    // The text must be "\x" plus whole digit pairs; for example, "\x0aff" gives 2 bytes.
    if (!text.starts_with("\\x") || text.size() % 2 != 0) return false;
    bytes.resize((text.size() - 2) / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int high = HexValue(text[2 + 2 * i]);
        int low = HexValue(text[3 + 2 * i]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return true;
}

void AppendByteaHex(std::string_view bytes, std::string& line) {
    // In the C++ source this is two backslashes and an x, which a text COPY unescapes to "\x".
    line += "\\\\x";
    for (char c : bytes) AppendHexByte(c, line);
}

}  // namespace dbaccess::postgresql
