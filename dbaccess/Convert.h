#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Driver.h"
#include "Variant.h"

namespace dbaccess {

// A column of a new row being written: its definition, and its slot in the row.
// The slot is asked for only once a write starts, so that a value the column
// could never take is refused before the column's own refusal (read-only).
class TColumnWrite {
public:
    virtual const TFieldDef& Def() const = 0;
    // Marks the column as written; fails for a column that takes no writes.
    virtual TVariant& Slot() = 0;

protected:
    ~TColumnWrite() = default;
};

// The variant index that a column of this type stores exactly as given, or
// variant_npos when every value needs converting or checking (cut, range,
// rounding, padding).
std::size_t PlainKind(TFieldType type);
// The value goes into the column as it is: the kind is the plain one, or a text
// already within the column's Size.
bool StoresUnchanged(const TFieldDef& def, std::size_t plainKind, const TVariant& value);

// Writes a generic value, converted to the column's kind: text is cut to Size
// characters and at a NUL, BCD rounded to Size places, bytes padded to Size.
// A number's decimal text into ftFloat, ftCurrency or ftBCD stays text where
// the column keeps decimals exactly, else becomes the kind when that holds it
// exactly, else fails with "Valor do campo '%s' está fora de faixa".
void WriteVariant(TColumnWrite& column, const TVariant& value);
// WriteVariant, but a value of the column's plain kind goes in as it is.
void WriteValue(TColumnWrite& column, std::size_t plainKind, const TVariant& value);
// Into a text column the decimal text, which must fit Size.
void WriteInteger(TColumnWrite& column, std::int32_t value);
void WriteFloat(TColumnWrite& column, double value);
void WriteText(TColumnWrite& column, std::string_view text);

// A column's value as an integer: ftFloat rounds to the nearest integer, halves
// to even ("Valor do campo '%s' está fora de faixa" without a 32-bit form);
// text reads as a 32-bit integer in decimal or hexadecimal ("'%s' is not a
// valid integer value").
std::int32_t ReadInteger(const TFieldDef& def, const TVariant& value);
// A column's value as text; the whole contents of a memo.
std::string ReadText(const TFieldDef& def, const TVariant& value);

// A column's value held apart from any table, as a database that copies by
// itself hands them over, read as TField reads its value.
class TFieldValue {
public:
    TFieldValue(const TFieldDef& def, TVariant& value) : m_def(def), m_value(value) {}
    const TFieldDef& Def() const { return m_def; }
    // The value; a write may take it, leaving another in its place.
    TVariant& Value() { return m_value; }
    std::int32_t AsInteger() const { return ReadInteger(m_def, m_value); }

private:
    const TFieldDef& m_def;
    TVariant& m_value;
};

// A column of a new row held apart from any table, written as TField writes.
class TFieldWrite {
public:
    explicit TFieldWrite(TColumnWrite& column) : m_column(column), m_plainKind(PlainKind(column.Def().type)) {}
    // As TField::SetFromField; the source's value may change hands.
    void SetFromField(TFieldValue& source);
    void SetInteger(std::int32_t value) { WriteInteger(m_column, value); }
    void SetFloat(double value) { WriteFloat(m_column, value); }

private:
    TColumnWrite& m_column;
    std::size_t m_plainKind;
};

}  // namespace dbaccess
