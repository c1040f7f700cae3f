#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "PgCatalog.h"
#include "dbaccess/StoredValue.h"
#include "dbaccess/Variant.h"

// The types' binary send and receive forms, as a binary COPY carries them:
// integers big-endian, floating-point numbers as their IEEE bits, numeric as
// base-10000 digits, dates as days and times as microseconds from 2000-01-01.
namespace dbaccess::postgresql {

// What a value's binary form stands for, for the reading table: the same
// stored value as StoredFromText gives for the text the server would have sent
// (a real as the double of the digits the server writes for it, numeric as its
// decimal text with the places it shows). Decoded texts go into `buffer`.
// Fails with "Valor inválido para o campo '%s'" for bytes that are no value of
// the type, and for the dates the engine has none for.
TStoredValue StoredFromBinary(const TPgColumn& column, std::string_view bytes, std::string& buffer);

// The binary form of AppendCopyValue: the value's length and bytes, -1 for a null.
void AppendBinaryValue(const TPgColumn& column, const TVariant& value, std::string& row);

// The bytes whose binary form is those bytes as they stand (text, bytea), after
// the same checks as AppendBinaryValue; nothing for other values and nulls.
std::optional<std::string_view> BinaryBytesAsTheyStand(const TPgColumn& column, const TVariant& value);

}  // namespace dbaccess::postgresql
