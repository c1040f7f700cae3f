#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DateText.h"

namespace dbaccess {

// What a database stored in one column of the current row, as its driver
// hands it over: the driver decodes its own storage (a binary layout, a code
// page, a mark of its format) and the engine's reading table (Reading.h)
// decides what the value becomes in the column's kind. Text and bytes point
// into the driver's buffers and stay valid until the table is next used.
class TStoredValue {
public:
    enum TKind {
        skNull,
        skInteger,      // a whole number of up to 64 bits
        skDouble,       // a binary floating-point number
        skText,         // text in UTF-8, as the database's own text type keeps it
        skBytes,        // binary contents
        skBoolean,
        skDateTime,     // a date, a time of day or both, by the column's type code
        skDecimalText,  // a decimal number as exact text: sign, digits, a point, an exponent
    };

    static TStoredValue Null() { return TStoredValue(skNull); }
    static TStoredValue Integer(std::int64_t value) {
        TStoredValue stored(skInteger);
        stored.m_integer = value;
        return stored;
    }
    static TStoredValue Double(double value) {
        TStoredValue stored(skDouble);
        stored.m_double = value;
        return stored;
    }
    static TStoredValue Text(std::string_view text) { return Viewed(skText, text); }
    static TStoredValue Bytes(std::string_view bytes) { return Viewed(skBytes, bytes); }
    // Text or bytes that fill a buffer of the driver's, which the engine may
    // take in exchange for a buffer of its own instead of copying them.
    static TStoredValue TextIn(std::string& buffer) { return Buffered(skText, buffer); }
    static TStoredValue BytesIn(std::string& buffer) { return Buffered(skBytes, buffer); }
    static TStoredValue DecimalText(std::string_view text) { return Viewed(skDecimalText, text); }
    static TStoredValue Boolean(bool value) {
        TStoredValue stored(skBoolean);
        stored.m_integer = value ? 1 : 0;
        return stored;
    }
    static TStoredValue DateTime(const TDateTime& value) {
        TStoredValue stored(skDateTime);
        stored.m_dateTime = value;
        return stored;
    }

    TKind Kind() const { return m_kind; }
    std::int64_t AsInteger() const { return m_integer; }
    double AsDouble() const { return m_double; }
    bool AsBoolean() const { return m_integer != 0; }
    // The text, bytes or decimal text.
    std::string_view View() const { return m_view; }
    const TDateTime& AsDateTime() const { return m_dateTime; }
    // The driver's buffer that holds the text or bytes, or null.
    std::string* Buffer() const { return m_buffer; }

private:
    explicit TStoredValue(TKind kind) : m_kind(kind) {}
    static TStoredValue Viewed(TKind kind, std::string_view view) {
        TStoredValue stored(kind);
        stored.m_view = view;
        return stored;
    }

    static TStoredValue Buffered(TKind kind, std::string& buffer) {
        TStoredValue stored = Viewed(kind, buffer);
        stored.m_buffer = &buffer;
        return stored;
    }

    TKind m_kind;
    std::string* m_buffer = nullptr;
    std::string_view m_view;
    // One of them, by the kind; a union, since a value passes for every cell read.
    union {
        std::int64_t m_integer = 0;
        double m_double;
        TDateTime m_dateTime;
    };
};

}  // namespace dbaccess
