#pragma once

#include <string>
#include <vector>

#include "FbCatalog.h"
#include "FbHandle.h"
#include "dbaccess/StoredValue.h"
#include "dbaccess/Variant.h"

namespace dbaccess {
class TCodePage;
}

namespace dbaccess::firebird {

// Where one column's value sits in a message (a row of a cursor or the
// parameters of a statement), as the statement's metadata places it.
struct TFbField {
    unsigned type = 0;  // SQL_LONG, SQL_VARYING, ..., without the nullable bit
    int scale = 0;
    unsigned length = 0;  // bytes, past VARCHAR's length word
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// The fields of a message, in its order.
std::vector<TFbField> FieldsOf(Firebird::IMessageMetadata* metadata);

// The transaction that blobs are read and made in.
struct TFbBlobPlace {
    TFbSession* session;
    Firebird::ITransaction* transaction;
};

// What the column holds in `row`, decoded: integers, exact decimal text for
// NUMERIC and DECIMAL, doubles (a FLOAT as the number it shows), UTF-8 text
// (CHAR to its length in characters, with the blanks that pad it), bytes for
// OCTETS and blobs, read whole segment by segment into `buffer`, dates and
// times to the ten-thousandth of a second. Text of character set NONE is read
// in `noneCodePage` when the alias names one, else must be UTF-8. Fails with
// "Valor inválido para o campo '%s'" for text that is not, and for a type the
// driver does not know; with the library's text when a blob cannot be read.
TStoredValue StoredOf(const TFbColumn& column, const TFbField& field, const unsigned char* row, TFbBlobPlace blobs,
                      const TCodePage* noneCodePage, std::string& buffer);

// The metadata of a statement's parameters with every CHAR sent as VARCHAR of
// the same length, so that a value goes without padding of ours.
TFbRef<Firebird::IMessageMetadata> ParametersAsSent(Firebird::IMessageMetadata* metadata);

// Checks a value, already of the column's kind, against what the column keeps:
// "Valor inválido para o campo '%s'" for a value of another kind or of a type
// the driver does not know, "Valor do campo '%s' está fora de faixa" for a
// number the column would round or cannot hold, a date outside the years 1 to
// 9999 or a time finer than a ten-thousandth of a second.
void CheckValue(const TFbColumn& column, const TFbField& field, const TVariant& value);

// Text for a column of character set NONE (CHAR, VARCHAR, BLOB SUB_TYPE TEXT)
// goes in `noneCodePage`, the alias's LANGDRIVER, when it names one: replaces
// the UTF-8 text in `value` with the code page's bytes, which reading gives
// back as the same text. Without a code page, and for other columns, the text
// stays UTF-8. Fails with "Valor inválido para o campo '%s'" for a character
// the code page cannot hold.
void EncodeNoneText(const TFbColumn& column, const TCodePage* noneCodePage, TVariant& value);

// Fails with "Valor do campo '%s' está fora de faixa" for a text or bytes
// longer than `field` holds: the core cuts text to the column's characters,
// and in character set NONE (UTF-8, or a code page of many bytes a
// character) they may take more bytes than it has.
void CheckFits(const TFbColumn& column, const TFbField& field, const TVariant& value);

// Puts a value that CheckValue took into the message `row` (a null as the
// null flag); a memo or blob is written as a new blob in `blobs`' transaction.
void PutValue(const TFbColumn& column, const TFbField& field, const TVariant& value, unsigned char* row,
              TFbBlobPlace blobs);

}  // namespace dbaccess::firebird
