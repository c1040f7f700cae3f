/*
 * Turns names found as bytes into text to show. UTF-8 bytes are kept as they are; other bytes are
 * read byte by byte as Windows-1252 and written out as UTF-8. ShowNames gives each non-UTF-8 name
 * a text that no UTF-8 name of the list and no earlier name already has. SameRawName compares two
 * names by those texts without regard to case.
 */
#include "Names.h"

#include <set>

#include "CodePage.h"
#include "Text.h"

namespace dbaccess {

namespace {

// The characters of Windows-1252 at 0x80 to 0x9F; 0 where it defines none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Code points below 0x80 take one byte, below 0x800 two, and the rest three; the 1252 reading only
// produces code points below 0x10000. For example, 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Cp1252Text(std::string_view raw) {
    std::string text;
    for (unsigned char byte : raw) {
        char32_t code = byte;
        // Only bytes 0x80 to 0x9F that have a table entry are remapped; every other byte becomes
        // the code point of its own value.
        if (byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80] != 0) code = kCp1252High[byte - 0x80];
        AppendUtf8(text, code);
    }
    return text;
}

}  // namespace

std::string ShownText(std::string_view raw) {
    return IsUtf8(raw) ? std::string(raw) : Cp1252Text(raw);
}

std::vector<TFoundName> ShowNames(std::vector<std::string> raws) {
    std::vector<TFoundName> names;
    names.reserve(raws.size());
    // UTF-8 names show as they are, so they keep their text; the others give way.
    std::set<std::string> taken;
    for (const auto& raw : raws) {
        if (IsUtf8(raw)) taken.insert(raw);
    }
    for (auto& raw : raws) {
        TFoundName name{std::move(raw), {}};
        if (IsUtf8(name.raw)) {
            name.shown = name.raw;
        } else {
            std::string text = Cp1252Text(name.raw);
            name.shown = text;
            // Suffixes count up from 2 until the text is free. A byte name reading "Café" beside a
            // UTF-8 "Café" shows as "Café (2)".
            for (int suffix = 2; taken.count(name.shown) != 0; ++suffix) {
                name.shown = text + " (" + std::to_string(suffix) + ")";
            }
            taken.insert(name.shown);
        }
        names.push_back(std::move(name));
    }
    return names;
}

bool SameRawName(std::string_view a, std::string_view b) {
    if (a == b) return true;
    bool utf8 = IsUtf8(a);
    return utf8 == IsUtf8(b) && SameText(utf8 ? std::string(a) : Cp1252Text(a), utf8 ? std::string(b) : Cp1252Text(b));
}

}  // namespace dbaccess
