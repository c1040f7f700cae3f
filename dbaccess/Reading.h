#pragma once

#include "Driver.h"
#include "StoredValue.h"
#include "Variant.h"

// The reading table: what a stored value (StoredValue.h) becomes in a column of
// a given type code, exactly or refused naming the field. It mirrors the
// conversions table of Convert.cpp, which writes values into columns; every
// driver reads through it, so one stored value reads alike from any database.
namespace dbaccess {

// What a column does with the values it reads, by its type code.
enum TReadKind {
    rkAny,       // ftVariant: every value as the kind it was stored in
    rkText,      // text and memo codes
    rkBytes,     // bytes, blobs, and the codes that hold no value of their own
    rkInteger,   // the integer codes with a 32-bit or smaller range
    rkLargeint,  // ftLargeint
    rkFloat,     // ftFloat and ftCurrency
    rkBcd,       // ftBCD
    rkBoolean,   // ftBoolean
    rkDateTime,  // ftDate, ftTime, ftDateTime
    kReadKinds
};

TReadKind ReadKind(TFieldType type);

// Puts `stored` into `out` as the kind of `def`'s type code. Fails with "Valor
// inválido para o campo '%s'" when the stored value is not one of the column's
// (a text that is no number, a fraction in an integer column), and "Valor do
// campo '%s' está fora de faixa" for a number the column's kind cannot hold
// exactly. A column that keeps any decimal exactly (exactDecimals) keeps a
// decimal text as text where its kind would change the number: in a float
// column always (but numeric's NaN and infinities), in a BCD column beyond the
// fixed point's range. Text and bytes reuse the buffer `out` already holds.
void ReadStored(const TFieldDef& def, const TStoredValue& stored, TVariant& out);

// Fails with "Valor inválido para o campo '%s'": for a driver whose storage
// holds something that is no value of its format at all (bytes that are not
// text of the code page, a mark that means nothing).
[[noreturn]] void RefuseStored(const TFieldDef& def);

}  // namespace dbaccess
