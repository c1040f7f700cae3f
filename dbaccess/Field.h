#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Convert.h"
#include "Driver.h"
#include "Numbers.h"
#include "Variant.h"

namespace dbaccess {

class TTable;

// A handle on one column of an open table. Reads see the table's current row,
// or its new row while the table is appending; writes go to the new row. The
// values live in the table's rows; the field only knows its column.
class TField : private TColumnWrite {
public:
    TField(TTable& table, int index, TFieldDef def);

    const std::string& FieldName() const { return m_def.name; }
    TFieldType DataType() const { return m_def.type; }
    // Characters for ftString and ftFixedChar, bytes for ftBytes and ftVarBytes,
    // decimal places for ftBCD.
    int Size() const { return m_def.size; }
    bool ReadOnly() const { return m_def.readOnly; }
    bool Required() const { return m_def.required; }

    bool IsNull();
    // The generic value, of the kind of the type code; a number of ftFloat,
    // ftCurrency or ftBCD that the kind would change is its exact decimal text.
    const TVariant& AsVariant();
    // As ReadInteger (Convert.h) reads it.
    std::int32_t AsInteger() { return ReadInteger(m_def, AsVariant()); }
    // Text of the value; the whole contents of a memo.
    std::string AsString() { return ReadText(m_def, AsVariant()); }

    // Each write fails with "Campo '%s' não pode ser modificado" on a ReadOnly
    // field (prefixed with the table's name for the blob family), and converts
    // as the Write functions of Convert.h say.
    void SetVariant(const TVariant& value);
    // SetVariant(source.AsVariant()), but a value that needs no converting changes
    // hands instead of being copied; the source reads it again if asked.
    void SetFromField(TField& source);
    void SetInteger(std::int32_t value) { WriteInteger(*this, value); }
    void SetFloat(double value) { WriteFloat(*this, value); }
    void SetString(std::string_view text) { WriteText(*this, text); }

private:
    const TFieldDef& Def() const override { return m_def; }
    TVariant& Slot() override;

    TTable& m_table;
    int m_index;
    TFieldDef m_def;
    std::size_t m_plainKind;  // see PlainKind
};

}  // namespace dbaccess
