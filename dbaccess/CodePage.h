#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbaccess {

// The code page that a table's language driver byte names, or nullopt when
// the byte names none this driver knows.
std::optional<int> CodePageOfLanguageDriver(unsigned char languageDriver);

// The character set that a code page's name names, as iconv calls it
// ("CP1252", "UTF-8", "ISO-8859-1"), or nullopt when the text is empty: the
// text of a .cpg file, or an alias's LANGDRIVER. Knows the forms writers use:
// "1252", "ANSI 1252", "CP1252", "UTF-8", "88591", "ISO-8859-1", "LDID/87",
// and the engine's driver names "DB850PT0" (its code page) and "DBWINUS0"
// (Windows ANSI); other names are passed on as written.
std::optional<std::string> CharsetOfName(std::string_view text);

// Whether iconv can convert text of the character set.
bool IsKnownCharset(const std::string& charset);

// The iconv name of a Windows code page number.
std::string CharsetOfCodePage(int codePage);

// Converts a table's text to UTF-8, and UTF-8 text to the code page. A
// single-byte code page converts through a table built once; bytes it leaves
// undefined keep their own code point, as Windows does. Other character sets
// convert through iconv.
class TCodePage {
public:
    // Fails naming `fileName`, whose text this is, when iconv does not know
    // the character set.
    TCodePage(const std::string& charset, const std::string& fileName);
    ~TCodePage();
    TCodePage(TCodePage&&) noexcept;
    TCodePage& operator=(TCodePage&&) noexcept;

    const std::string& Charset() const { return m_charset; }

    // Replaces `out` with the UTF-8 form of `bytes`. An incomplete character at
    // the end, cut by a fixed-width field, is dropped; false when the bytes are
    // not text of this character set.
    bool Decode(std::string_view bytes, std::string& out) const;
    // Replaces `out` with `text`, UTF-8, in this character set: the bytes that
    // Decode turns back into the same text. False when a character has no form
    // in it, or the text is not UTF-8.
    bool Encode(std::string_view text, std::string& out) const;

private:
    struct TIconv;
    bool DecodeByIconv(std::string_view bytes, std::string& out) const;
    bool EncodeByIconv(std::string_view text, std::string& out) const;

    std::string m_charset;
    // For single-byte code pages: each byte's UTF-8 form, its length first.
    std::unique_ptr<std::array<std::array<char, 4>, 256>> m_byteTable;
    // The table the other way: each UTF-8 form (its bytes from the high end of
    // the key) and its byte, in key order.
    std::vector<std::pair<std::uint32_t, unsigned char>> m_formTable;
    std::unique_ptr<TIconv> m_iconv;
    // From UTF-8, for the other character sets; opened on the first need.
    mutable std::unique_ptr<TIconv> m_encoder;
};

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace dbaccess
