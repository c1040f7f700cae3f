/*
 * Matches source fields to destination fields by name and picks, from the two field types, the
 * rule that moves each value.
 */
#include "TransferRules.h"

namespace copy {

using namespace dbaccess;

TField* FindCounterpart(std::string_view fieldName, TTable& destination) {
    return destination.FindField(fieldName);
}

int CounterpartColumn(std::string_view fieldName, const TTable& destination) {
    return destination.FindFieldIndex(fieldName);
}

bool IsCompatiblePair(TFieldType destinationType, TFieldType sourceType) {
    TTransferRule rule = SelectTransferRule(destinationType, sourceType);
    // Memo and string conversions still copy values but cannot alone make two tables compatible.
    return rule == trGeneric || rule == trFloatToInteger || rule == trIntegerToFloat;
}

TTransferRule SelectTransferRule(TFieldType destinationType, TFieldType sourceType) {
    // Equal types come first, so ftInteger into ftInteger is trGeneric; an unlisted pair, such as
    // ftFloat into ftString, gets trNone.
    if (destinationType == sourceType) return trGeneric;
    if (destinationType == ftInteger && sourceType == ftFloat) return trFloatToInteger;
    if (destinationType == ftFloat && sourceType == ftInteger) return trIntegerToFloat;
    if (destinationType == ftString && sourceType == ftMemo) return trMemoToString;
    if (destinationType == ftString && sourceType == ftInteger) return trIntegerToString;
    if (destinationType == ftInteger && sourceType == ftString) return trStringToInteger;
    return trNone;
}

}  // namespace copy
