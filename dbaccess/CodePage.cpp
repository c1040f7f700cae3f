/*
 * Maps language-driver bytes, code-page numbers and free-form names to iconv character set names,
 * and converts a file's bytes to and from UTF-8. For a single-byte set, the TCodePage constructor
 * probes iconv once per byte to build a 256-entry decode table and a sorted table from UTF-8 forms
 * back to bytes. It then closes the handle, so Decode and Encode work from the tables alone. UTF-8
 * and multi-byte sets keep the handle and go through DecodeByIconv and EncodeByIconv, whose
 * encoder is opened on first use. EncodeByIconv checks its input with IsUtf8 first.
 */
#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "Errors.h"
#include "Messages.h"
#include "dbaccess/Ascii.h"

namespace dbaccess {

namespace {

struct TLanguageDriverRow {
    unsigned char languageDriver;
    int codePage;
};

// The language driver bytes that dBASE, FoxPro and their heirs write.
constexpr TLanguageDriverRow kLanguageDrivers[] = {
    {0x01, 437},   {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},  {0x0B, 437},
    {0x0D, 437},   {0x0E, 850},  {0x0F, 437},  {0x10, 850},   {0x11, 437},  {0x12, 850},  {0x13, 932},  {0x14, 850},
    {0x15, 437},   {0x16, 850},  {0x17, 865},  {0x18, 437},   {0x19, 437},  {0x1A, 850},  {0x1B, 437},  {0x1C, 863},
    {0x1D, 850},   {0x1F, 852},  {0x22, 852},  {0x23, 852},   {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},
    {0x40, 852},   {0x4D, 936},  {0x4E, 949},  {0x4F, 950},   {0x50, 874},  {0x57, 1252}, {0x58, 1252}, {0x59, 1252},
    {0x64, 852},   {0x65, 866},  {0x66, 865},  {0x67, 861},   {0x6A, 737},  {0x6B, 857},  {0x6C, 863},  {0x78, 950},
    {0x79, 949},   {0x7A, 936},  {0x7B, 932},  {0x7C, 874},   {0x86, 737},  {0x87, 852},  {0x88, 857},  {0x96, 10007},
    {0x97, 10029}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},  {0xCB, 1253}, {0xCC, 1257},
};

// Unlike the alias file's trim, also drops newlines, form feeds and vertical tabs.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    // A UTF-8 byte order mark is written by some editors.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The caller has checked that the text is all digits; stopping past a million leaves any such
// value unknown as a code page.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > 1000000) break;  // no code page is that large; keeps the sum from wrapping
    }
    return value;
}

// A name of iconv's own form: letters, digits and - _ : . only. Other text
// ("//" asks iconv for transliteration) is not a name.
bool IsCharsetName(std::string_view text) {
    // Only upper-case letters pass, so callers upper-case a name before testing it; longer than 40
    // characters is refused.
    return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
    });
}

// A UTF-8 form of at most three bytes as one number, its first byte highest.
std::uint32_t FormKey(std::string_view form) {
    // Left-aligns the bytes so that forms of different lengths compare as numbers: the one-byte
    // form "A" becomes 0x410000 and the two bytes C3 A9 become 0xC3A900.
    std::uint32_t key = 0;
    for (char c : form) key = (key << 8) | static_cast<unsigned char>(c);
    return key << (8 * (3 - form.size()));
}

}  // namespace

// A linear scan of the table; nullopt for a byte it does not list.
std::optional<int> CodePageOfLanguageDriver(unsigned char languageDriver) {
    for (const auto& row : kLanguageDrivers) {
        if (row.languageDriver == languageDriver) return row.codePage;
    }
    return std::nullopt;
}

std::string CharsetOfCodePage(int codePage) {
    switch (codePage) {
        case 10000:
            return "MACINTOSH";
        case 10007:
            return "MAC-CYRILLIC";
        case 10029:
            return "MAC-CENTRALEUROPE";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 65001:
            return "UTF-8";
        default:
            break;
    }
    // Windows numbers the ISO 8859 parts 28591 to 28606.
    if (codePage >= 28591 && codePage <= 28606) return "ISO-8859-" + std::to_string(codePage - 28590);
    // Any other number becomes "CP" and its digits, for example 1252 as "CP1252"; whether iconv
    // knows it is tested later.
    return "CP" + std::to_string(codePage);
}

std::optional<std::string> CharsetOfName(std::string_view text) {
    std::string upper = AsciiUppercase(Trimmed(text));
    if (upper.empty()) return std::nullopt;
    std::string_view name = upper;

    if (name == "UTF-8" || name == "UTF8") return "UTF-8";
    if (name.starts_with("LDID/") && AllDigits(name.substr(5))) {
        int languageDriver = Number(name.substr(5));
        auto codePage =
            languageDriver <= 255 ? CodePageOfLanguageDriver(static_cast<unsigned char>(languageDriver)) : std::nullopt;
        // A driver byte over 255 or not in the table leaves the upper-cased text for iconv to
        // judge.
        return codePage ? CharsetOfCodePage(*codePage) : upper;
    }
    // The engine's language drivers: DB, the code page, the country and a number;
    // DBWIN and a country for Windows ANSI.
    if (name.starts_with("DBWIN")) return CharsetOfCodePage(1252);
    // "DB", three digits and then a non-digit: "DB437US0" gives CP437.
    if (name.size() > 5 && name.starts_with("DB") && AllDigits(name.substr(2, 3)) && !AllDigits(name.substr(5, 1))) {
        return CharsetOfCodePage(Number(name.substr(2, 3)));
    }
    // A prefix is stripped only when all digits follow it, so "ANSI 1252" and "WINDOWS-1252" both
    // reach CP1252.
    for (std::string_view prefix : {"ANSI ", "OEM ", "CP", "WINDOWS-", "IBM", "MS"}) {
        if (name.starts_with(prefix) && AllDigits(name.substr(prefix.size()))) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    if (AllDigits(name)) {
        // ESRI writes ISO 8859 parts as 8859 and the part's number: "88591", "885915".
        if (name.size() >= 5 && name.starts_with("8859")) return "ISO-8859-" + std::string(name.substr(4));
        return CharsetOfCodePage(Number(name));
    }
    for (std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-", "ISO_8859_", "ISO8859_", "8859_", "8859-"}) {
        if (name.starts_with(prefix) && AllDigits(name.substr(prefix.size()))) {
            return "ISO-8859-" + std::string(name.substr(prefix.size()));
        }
    }
    // Anything else is returned upper-cased, for iconv to accept or refuse.
    return upper;
}

// Opens a converter only to see whether iconv accepts the name, then closes it.
bool IsKnownCharset(const std::string& charset) {
    if (!IsCharsetName(charset)) return false;
    iconv_t handle = iconv_open("UTF-8", charset.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(handle);
    return true;
}

// Owns one iconv handle and closes it on destruction; not copyable, so each handle is closed once.
struct TCodePage::TIconv {
    iconv_t handle;
    explicit TIconv(iconv_t opened) : handle(opened) {}
    ~TIconv() { iconv_close(handle); }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
};

TCodePage::TCodePage(const std::string& charset, const std::string& fileName) : m_charset(charset) {
    iconv_t handle = IsCharsetName(charset) ? iconv_open("UTF-8", charset.c_str()) : reinterpret_cast<iconv_t>(-1);
    if (handle == reinterpret_cast<iconv_t>(-1))
        throw EDatabaseError(Format(msg::kCodePageUnknown, {charset, fileName}));
    m_iconv = std::make_unique<TIconv>(handle);
    // UTF-8 keeps the iconv handle and builds no tables.
    if (charset == "UTF-8") return;

    // A code page is single-byte when every byte converts on its own.
    auto table = std::make_unique<std::array<std::array<char, 4>, 256>>();
    for (int byte = 0; byte < 256; ++byte) {
        char input = static_cast<char>(byte);
        char output[8];
        char* in = &input;
        std::size_t inLeft = 1;
        char* out = output;
        std::size_t outLeft = sizeof output;
        // Resets the converter's shift state so that one byte's probe does not affect the next.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        std::size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
        auto length = static_cast<std::size_t>(out - output);
        // An incomplete input means the byte begins a longer sequence; returning here leaves no
        // byte table and keeps the handle, so the iconv paths are used.
        if (result == static_cast<std::size_t>(-1) && errno == EINVAL) return;  // a lead byte: multi-byte
        if (result == static_cast<std::size_t>(-1) || length == 0 || length > 3) {
            // Undefined in this code page: the byte stands for the code point of its own value.
            output[0] = byte < 0x80 ? static_cast<char>(byte) : static_cast<char>(0xC0 | (byte >> 6));
            output[1] = static_cast<char>(0x80 | (byte & 0x3F));
            length = byte < 0x80 ? 1 : 2;
        }
        auto& entry = (*table)[static_cast<std::size_t>(byte)];
        entry[0] = static_cast<char>(length);
        std::copy(output, output + length, entry.begin() + 1);
    }
    // Pairs each byte's form key with the byte; once sorted below, Encode can search it with
    // lower_bound.
    for (int byte = 0; byte < 256; ++byte) {
        const auto& entry = (*table)[static_cast<std::size_t>(byte)];
        m_formTable.emplace_back(FormKey(std::string_view(entry.data() + 1, static_cast<std::size_t>(entry[0]))),
                                 static_cast<unsigned char>(byte));
    }
    // Two bytes of one form: the first keeps it, as Decode gives it for both.
    std::stable_sort(m_formTable.begin(), m_formTable.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_byteTable = std::move(table);
    // The tables now do all conversions, so the handle is closed.
    m_iconv.reset();
}

TCodePage::~TCodePage() = default;
TCodePage::TCodePage(TCodePage&&) noexcept = default;
TCodePage& TCodePage::operator=(TCodePage&&) noexcept = default;

// With a byte table every byte has a form, so this path always succeeds.
bool TCodePage::Decode(std::string_view bytes, std::string& out) const {
    out.clear();
    if (!m_byteTable) return DecodeByIconv(bytes, out);
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto& entry = (*m_byteTable)[static_cast<unsigned char>(c)];
        out.append(entry.data() + 1, static_cast<std::size_t>(entry[0]));
    }
    return true;
}

bool TCodePage::Encode(std::string_view text, std::string& out) const {
    out.clear();
    if (!m_byteTable) return EncodeByIconv(text, out);
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The form's length comes from its lead byte alone; bad continuation bytes give a key that
        // is not in the table, and Encode returns false.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        // Every byte's form is at most three bytes long: a longer character has none.
        if (length > 3 || i + length > text.size()) return false;
        const std::uint32_t key = FormKey(text.substr(i, length));
        auto found = std::lower_bound(m_formTable.begin(), m_formTable.end(), key,
                                      [](const auto& entry, std::uint32_t wanted) { return entry.first < wanted; });
        if (found == m_formTable.end() || found->first != key) return false;
        out.push_back(static_cast<char>(found->second));
        i += length;
    }
    return true;
}

bool TCodePage::EncodeByIconv(std::string_view text, std::string& out) const {
    if (!IsUtf8(text)) return false;
    if (m_charset == "UTF-8") {
        out.assign(text);
        return true;
    }
    // Opened on the first call and kept in the object, even though Encode is const.
    if (!m_encoder) {
        iconv_t handle = iconv_open(m_charset.c_str(), "UTF-8");
        if (handle == reinterpret_cast<iconv_t>(-1)) return false;
        m_encoder = std::make_unique<TIconv>(handle);
    }
    iconv(m_encoder->handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());  // iconv's signature; it does not write the input
    std::size_t inLeft = text.size();
    std::size_t written = 0;
    // Starts at the input's size plus 16 and doubles whenever iconv reports the output full;
    // `written` keeps what is already converted.
    out.resize(text.size() + 16);
    // The input, then a call without it, which writes what ends a stateful character set.
    for (bool ending = false;;) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        std::size_t result = ending ? iconv(m_encoder->handle, nullptr, nullptr, &outPtr, &outLeft)
                                    : iconv(m_encoder->handle, &in, &inLeft, &outPtr, &outLeft);
        written = static_cast<std::size_t>(outPtr - out.data());
        if (result == static_cast<std::size_t>(-1)) {
            if (errno != E2BIG) {
                out.clear();
                return false;
            }
            // The next pass resumes from `written`, with `in` and `inLeft` already past the
            // converted input.
            out.resize(out.size() * 2);
        } else if (ending) {
            break;
        } else {
            ending = true;
        }
    }
    out.resize(written);
    return true;
}

bool TCodePage::DecodeByIconv(std::string_view bytes, std::string& out) const {
    iconv(m_iconv->handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write the input
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    // Twice the input plus 16, doubled on E2BIG as in EncodeByIconv.
    out.resize(bytes.size() * 2 + 16);
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        std::size_t result = iconv(m_iconv->handle, &in, &inLeft, &outPtr, &outLeft);
        written = static_cast<std::size_t>(outPtr - out.data());
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // A trailing partial character is dropped, and the call still returns true with what came
        // before.
        if (errno == EINVAL) break;  // an incomplete character at the end
        out.clear();
        return false;
    }
    out.resize(written);
    return true;
}

// Strict UTF-8: leads C0, C1 and F5 to FF are refused, and the two-byte range starting at C2
// already excludes overlong two-byte forms. ED A0 80 decodes to D800, a surrogate, and F4 90 80 80
// to 110000, past Unicode; both are refused.
bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        char32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are not UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace dbaccess
