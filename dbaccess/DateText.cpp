/*
 * Formats and parses the fixed text forms of dates and times: YYYY-MM-DD, HH:MM:SS with an
 * optional fraction, and the two joined by a space. It also checks calendar and clock validity.
 * The writers fill a caller's buffer and return the length, and the Format functions wrap them in
 * strings. The parsers read parts left to right through a shared position and accept a text only
 * when every character is used. The type-code functions choose the form by field type, and any
 * type other than ftDate or ftTime takes the date-time form.
 */
#include "DateText.h"

#include <cstring>

namespace dbaccess {

namespace {

// Two characters per number from 0 to 99: the digits of n start at offset 2*n, so 7 is "07" and 42
// is "42".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `value` as exactly `width` digits; dates are formatted per row, so no printf
// and, for the widths of a date, two digits at a time.
char* WriteDigits(char* out, int value, int width) {
    // Negative parts print as zeros.
    if (value < 0) value = 0;
    if (width == 2 && value < 100) {
        std::memcpy(out, kDigitPairs + 2 * value, 2);
        return out + 2;
    }
    if (width == 4 && value < 10000) {
        // A four-digit value splits into two pairs: 2024 writes "20", then "24".
        std::memcpy(out, kDigitPairs + 2 * (value / 100), 2);
        std::memcpy(out + 2, kDigitPairs + 2 * (value % 100), 2);
        return out + 4;
    }
    // Everything else goes digit by digit from the right, zero-padded to width.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

char* WriteFraction(char* out, int microsecond) {
    // Zero microseconds write no fraction. Whole milliseconds print as three digits, so 250000
    // becomes ".250" while 123456 stays ".123456".
    if (microsecond == 0) return out;
    *out++ = '.';
    if (microsecond % 1000 == 0) return WriteDigits(out, microsecond / 1000, 3);
    return WriteDigits(out, microsecond, 6);
}

// Reads exactly `width` digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, int width, int& out) {
    // Fails when fewer than `width` characters are left or any of them is not a digit; `pos` and
    // `out` change only on success.
    if (pos + width > text.size()) return false;
    int value = 0;
    for (int i = 0; i < width; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += width;
    out = value;
    return true;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Four-digit year, two-digit month and day, then the calendar check, so "2024-02-30" fails.
bool ReadDatePart(std::string_view text, std::size_t& pos, TDateTime& v) {
    if (!ReadDigits(text, pos, 4, v.year)) return false;
    if (pos >= text.size() || text[pos++] != '-') return false;
    if (!ReadDigits(text, pos, 2, v.month)) return false;
    if (pos >= text.size() || text[pos++] != '-') return false;
    if (!ReadDigits(text, pos, 2, v.day)) return false;
    return IsValidDate(v);
}

bool ReadTimePart(std::string_view text, std::size_t& pos, TDateTime& v) {
    if (!ReadDigits(text, pos, 2, v.hour)) return false;
    if (pos >= text.size() || text[pos++] != ':') return false;
    if (!ReadDigits(text, pos, 2, v.minute)) return false;
    // Seconds are optional, and a fraction may follow only the seconds.
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ReadDigits(text, pos, 2, v.second)) return false;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            int digits = 0;
            int micro = 0;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                // One to six fraction digits are padded on the right to microseconds: ".5" is
                // 500000 and ".123" is 123000; seven or more digits fail.
                if (digits < 6) micro = micro * 10 + (text[pos] - '0');
                ++digits;
                ++pos;
            }
            if (digits == 0 || digits > 6) return false;
            for (int i = digits; i < 6; ++i) micro *= 10;
            v.microsecond = micro;
        }
    }
    return IsValidTime(v);
}

}  // namespace

bool IsValidDate(const TDateTime& v) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (v.month < 1 || v.month > 12 || v.day < 1) return false;
    // February gets 29 days in a leap year.
    int days = kDays[v.month - 1] + (v.month == 2 && IsLeapYear(v.year) ? 1 : 0);
    return v.day <= days;
}

bool IsValidTime(const TDateTime& v) {
    // No leap second: a second of 60 fails.
    return v.hour >= 0 && v.hour < 24 && v.minute >= 0 && v.minute < 60 && v.second >= 0 && v.second < 60 &&
           v.microsecond >= 0 && v.microsecond < 1000000;
}

std::size_t WriteDate(const TDateTime& v, char* out) {
    char* end = WriteDigits(out, v.year, 4);
    *end++ = '-';
    end = WriteDigits(end, v.month, 2);
    *end++ = '-';
    end = WriteDigits(end, v.day, 2);
    return static_cast<std::size_t>(end - out);
}

std::size_t WriteTime(const TDateTime& v, char* out) {
    char* end = WriteDigits(out, v.hour, 2);
    *end++ = ':';
    end = WriteDigits(end, v.minute, 2);
    *end++ = ':';
    end = WriteDigits(end, v.second, 2);
    end = WriteFraction(end, v.microsecond);
    return static_cast<std::size_t>(end - out);
}

std::size_t WriteDateTime(const TDateTime& v, char* out) {
    std::size_t length = WriteDate(v, out);
    out[length++] = ' ';
    // A single space joins the two parts.
    return length + WriteTime(v, out + length);
}

std::string FormatDate(const TDateTime& v) {
    char buffer[kDateTimeTextMax];
    return std::string(buffer, WriteDate(v, buffer));
}

std::string FormatTime(const TDateTime& v) {
    char buffer[kDateTimeTextMax];
    return std::string(buffer, WriteTime(v, buffer));
}

std::string FormatDateTime(const TDateTime& v) {
    char buffer[kDateTimeTextMax];
    return std::string(buffer, WriteDateTime(v, buffer));
}

std::optional<TDateTime> ParseDate(std::string_view text) {
    TDateTime v;
    std::size_t pos = 0;
    // Any trailing characters make the whole text fail.
    if (!ReadDatePart(text, pos, v) || pos != text.size()) return std::nullopt;
    return v;
}

std::optional<TDateTime> ParseTime(std::string_view text) {
    TDateTime v;
    std::size_t pos = 0;
    if (!ReadTimePart(text, pos, v) || pos != text.size()) return std::nullopt;
    return v;
}

std::optional<TDateTime> ParseDateTime(std::string_view text) {
    TDateTime v;
    std::size_t pos = 0;
    if (!ReadDatePart(text, pos, v)) return std::nullopt;
    // A date alone is accepted.
    if (pos == text.size()) return v;
    // A space or a 'T' may separate the date from the time.
    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    ++pos;
    if (!ReadTimePart(text, pos, v) || pos != text.size()) return std::nullopt;
    return v;
}

std::optional<TDateTime> ParseDateText(TFieldType type, std::string_view text) {
    switch (type) {
        case ftDate:
            return ParseDate(text);
        case ftTime:
            return ParseTime(text);
        default:
            return ParseDateTime(text);
    }
}

std::size_t WriteDateText(TFieldType type, const TDateTime& value, char* out) {
    switch (type) {
        case ftDate:
            return WriteDate(value, out);
        case ftTime:
            return WriteTime(value, out);
        default:
            return WriteDateTime(value, out);
    }
}

}  // namespace dbaccess
