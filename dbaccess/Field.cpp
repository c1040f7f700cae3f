/*
 * Reads and writes one column of a table through the table itself. Reads take the table's Value
 * for the column. Writes pass through the Write functions of Convert.h into the slot that NewValue
 * gives.
 */
#include "Field.h"

#include "Table.h"

namespace dbaccess {

TField::TField(TTable& table, int index, TFieldDef def)
    : m_table(table), m_index(index), m_def(std::move(def)), m_plainKind(PlainKind(m_def.type)) {}

bool TField::IsNull() {
    return dbaccess::IsNull(m_table.Value(m_index));
}

const TVariant& TField::AsVariant() {
    return m_table.Value(m_index);
}

TVariant& TField::Slot() {
    return m_table.NewValue(m_index);
}

void TField::SetVariant(const TVariant& value) {
    WriteValue(*this, m_plainKind, value);
}

void TField::SetFromField(TField& source) {
    const TVariant& value = source.AsVariant();
    // A value that StoresUnchanged refuses goes through SetVariant's conversion. Otherwise the
    // source table's HandOver moves it into the slot, or CopyScalar copies a scalar, and only when
    // both fail is the whole variant copied.
    if (!StoresUnchanged(m_def, m_plainKind, value)) return SetVariant(value);
    TVariant& slot = Slot();
    if (!source.m_table.HandOver(source.m_index, slot) && !CopyScalar(value, slot)) slot = value;
}

}  // namespace dbaccess
