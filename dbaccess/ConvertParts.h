#pragma once

#include <string>
#include <string_view>

#include "Driver.h"
#include "Variant.h"

// The pieces that the conversions of Convert.cpp share: which codes take text,
// bytes or decimals, and how a text or a decimal text is stored.
namespace dbaccess {

bool IsTextKind(TFieldType type);
// Text codes whose Size bounds the characters they hold.
bool IsSizedText(TFieldType type);
// Number codes whose value may be the number's exact decimal text.
bool IsDecimalKind(TFieldType type);
bool IsBytesKind(TFieldType type);

// The shortest text that reads back as the same double.
std::string DoubleText(double value);

// Fails with the pattern, the column's name in place of %s.
[[noreturn]] void FailField(const TFieldDef& def, const char* pattern);

// The part of a text that a column keeps: Size characters, up to a NUL.
std::string_view KeptText(const TFieldDef& def, std::string_view text);
void StoreText(const TFieldDef& def, TVariant& slot, std::string_view text);
// A number's decimal text into ftFloat, ftCurrency or ftBCD.
void StoreDecimal(const TFieldDef& def, TVariant& slot, std::string_view text);

}  // namespace dbaccess
