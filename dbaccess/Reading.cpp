#include "Reading.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "Ascii.h"
#include "Decimal.h"
#include "Errors.h"
#include "Messages.h"
#include "NumberText.h"

namespace dbaccess {

namespace {

constexpr std::array<TReadKind, ftGuid + 1> kReadKindOfType = [] {
    std::array<TReadKind, ftGuid + 1> kinds{};
    kinds.fill(rkBytes);
    for (TFieldType type : {ftString, ftFixedChar, ftWideString, ftGuid, ftMemo, ftFmtMemo, ftOraClob}) {
        kinds[type] = rkText;
    }
    for (TFieldType type : {ftSmallint, ftInteger, ftWord, ftAutoInc}) kinds[type] = rkInteger;
    kinds[ftLargeint] = rkLargeint;
    kinds[ftFloat] = kinds[ftCurrency] = rkFloat;
    kinds[ftBCD] = rkBcd;
    kinds[ftBoolean] = rkBoolean;
    kinds[ftDate] = kinds[ftTime] = kinds[ftDateTime] = rkDateTime;
    kinds[ftVariant] = rkAny;
    return kinds;
}();

// The stored value as a 64-bit integer where it is exactly one.
std::optional<std::int64_t> ExactInteger(const TStoredValue& stored) {
    switch (stored.Kind()) {
        case TStoredValue::skInteger:
            return stored.AsInteger();
        case TStoredValue::skDouble: {
            double value = stored.AsDouble();
            if (std::trunc(value) != value || std::fabs(value) >= 9.2e18) return std::nullopt;
            return static_cast<std::int64_t>(value);
        }
        case TStoredValue::skText:
        case TStoredValue::skDecimalText:
            return ParseWholeNumber<std::int64_t>(stored.View());
        default:
            return std::nullopt;
    }
}

[[noreturn]] void FailField(const TFieldDef& def, const char* pattern) {
    throw EDatabaseError(Format(pattern, {def.name}));
}

using TReading = void (*)(const TFieldDef& def, const TStoredValue& stored, TVariant& out);

void Refuse(const TFieldDef& def, const TStoredValue&, TVariant&) {
    FailField(def, msg::kFieldBadValue);
}

void TakeNull(const TFieldDef&, const TStoredValue&, TVariant& out) {
    out = TNull{};
}

void TakeInteger64(const TFieldDef&, const TStoredValue& stored, TVariant& out) {
    out = stored.AsInteger();
}

void TakeDouble(const TFieldDef&, const TStoredValue& stored, TVariant& out) {
    out = stored.AsDouble();
}

void TakeBoolean(const TFieldDef&, const TStoredValue& stored, TVariant& out) {
    out = stored.AsBoolean();
}

void TakeDateTime(const TFieldDef&, const TStoredValue& stored, TVariant& out) {
    out = stored.AsDateTime();
}

// Text and bytes in a buffer of the driver's change hands with the value's
// own buffer, which the driver then fills with the next ones.
void TakeText(const TFieldDef&, const TStoredValue& stored, TVariant& out) {
    if (!stored.Buffer()) return AssignText(out, stored.View());
    if (!std::holds_alternative<std::string>(out)) out.emplace<std::string>();
    std::get<std::string>(out).swap(*stored.Buffer());
}

void TakeBytes(const TFieldDef&, const TStoredValue& stored, TVariant& out) {
    if (!stored.Buffer()) return AssignBytes(out, stored.View());
    if (!std::holds_alternative<TBytes>(out)) out.emplace<TBytes>();
    std::get<TBytes>(out).data.swap(*stored.Buffer());
}

void ToInteger(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    auto value = ExactInteger(stored);
    if (!value || !IntegerRange(def.type)->Contains(*value)) FailField(def, msg::kFieldBadValue);
    out = static_cast<std::int32_t>(*value);
}

void ToLargeint(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    auto value = ExactInteger(stored);
    if (!value) FailField(def, msg::kFieldBadValue);
    out = *value;
}

// A decimal text too long for 64 bits is a number out of range, not a bad value.
void DecimalToLargeint(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    auto value = ParseWholeNumber<std::int64_t>(stored.View());
    if (!value) FailField(def, IsWholeNumberText(stored.View()) ? msg::kFieldOutOfRange : msg::kFieldBadValue);
    out = *value;
}

void IntegerToFloat(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    constexpr std::int64_t kExact = std::int64_t{1} << 53;
    std::int64_t value = stored.AsInteger();
    if (value > kExact || value < -kExact) FailField(def, msg::kFieldBadValue);
    out = static_cast<double>(value);
}

void TextToFloat(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    std::string_view text = stored.View();
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) FailField(def, msg::kFieldBadValue);
    out = value;
}

// More digits than a double keeps: no exact reading, so no reading.
void DecimalToFloat(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    auto value = DecimalTextToDouble(stored.View());
    if (!value) FailField(def, msg::kFieldBadValue);
    if (!HoldsExactly(*value, stored.View())) FailField(def, msg::kFieldOutOfRange);
    out = *value;
}

void IntegerToBcd(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    std::int64_t integer = stored.AsInteger();
    if (integer > std::numeric_limits<std::int64_t>::max() / kBcdScale ||
        integer < std::numeric_limits<std::int64_t>::min() / kBcdScale) {
        FailField(def, msg::kFieldOutOfRange);
    }
    out = TBcd{integer * kBcdScale};
}

void DoubleToBcd(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    auto value = BcdFromDouble(stored.AsDouble());
    if (!value) FailField(def, msg::kFieldOutOfRange);
    out = *value;
}

// A text that reads as a number but not as the fixed point is out of range.
void TextToBcd(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    std::string_view text = stored.View();
    auto value = ParseBcd(text);
    if (!value) {
        double number = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        bool numeric = end == text.data() + text.size() && ec != std::errc::invalid_argument;
        FailField(def, numeric ? msg::kFieldOutOfRange : msg::kFieldBadValue);
    }
    out = *value;
}

// A decimal text is not rounded: places past the fourth must be zeros.
void DecimalToBcd(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    bool outOfRange = false;
    auto value = ParseFixedPoint(stored.View(), outOfRange);
    if (!value) FailField(def, outOfRange ? msg::kFieldOutOfRange : msg::kFieldBadValue);
    out = *value;
}

// A column that keeps any decimal exactly (TFieldDef::exactDecimals) keeps its
// decimal text where the double would change it, which is anywhere: only a
// destination decimal column takes it as it is. The texts of numeric's
// non-finite values are no decimals, and a double holds them exactly.
void KeepDecimalAsFloat(const TFieldDef&, const TStoredValue& stored, TVariant& out) {
    std::string_view text = stored.View();
    if (text == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
    } else if (text == "Infinity" || text == "-Infinity") {
        out = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    } else {
        AssignText(out, text);
    }
}

// ... and in a fixed-point column, its text where the fixed point cannot hold the number.
void KeepDecimalAsBcd(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    if (auto value = ParseBcd(stored.View())) {
        out = *value;
        return;
    }
    if (!ParseDecimal(stored.View())) FailField(def, msg::kFieldBadValue);
    AssignText(out, stored.View());
}

void ToBoolean(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    if (stored.Kind() == TStoredValue::skText) {
        if (EqualsAsciiUpper(stored.View(), "TRUE")) {
            out = true;
            return;
        }
        if (EqualsAsciiUpper(stored.View(), "FALSE")) {
            out = false;
            return;
        }
    }
    auto value = ExactInteger(stored);
    if (!value || (*value != 0 && *value != 1)) FailField(def, msg::kFieldBadValue);
    out = *value == 1;
}

void TextToDateTime(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    auto value = ParseDateText(def.type, stored.View());
    if (!value) FailField(def, msg::kFieldBadValue);
    out = *value;
}

constexpr TReading N = TakeNull;
constexpr TReading R = Refuse;

// Rows: the column's read kind. Columns: the stored kind, in the order of
// TStoredValue::TKind: null, integer, double, text, bytes, boolean, date/time,
// decimal text.
constexpr std::array<std::array<TReading, 8>, kReadKinds> kReadings = {{
    /* rkAny      */ {N, TakeInteger64, TakeDouble, TakeText, TakeBytes, TakeBoolean, TakeDateTime, TakeText},
    /* rkText     */ {N, R, R, TakeText, TakeText, R, R, TakeText},
    /* rkBytes    */ {N, R, R, TakeBytes, TakeBytes, R, R, R},
    /* rkInteger  */ {N, ToInteger, ToInteger, ToInteger, R, R, R, ToInteger},
    /* rkLargeint */ {N, ToLargeint, ToLargeint, ToLargeint, R, R, R, DecimalToLargeint},
    /* rkFloat    */ {N, IntegerToFloat, TakeDouble, TextToFloat, R, R, R, DecimalToFloat},
    /* rkBcd      */ {N, IntegerToBcd, DoubleToBcd, TextToBcd, R, R, R, DecimalToBcd},
    /* rkBoolean  */ {N, ToBoolean, ToBoolean, ToBoolean, R, TakeBoolean, R, ToBoolean},
    /* rkDateTime */ {N, R, R, TextToDateTime, R, R, TakeDateTime, R},
}};

// A decimal text in a column that keeps any decimal exactly reads by these, by
// the column's read kind, instead of the decimal text's column above.
constexpr std::array<TReading, kReadKinds> kExactDecimalReadings = {
    /* rkAny      */ TakeText,
    /* rkText     */ TakeText,
    /* rkBytes    */ R,
    /* rkInteger  */ ToInteger,
    /* rkLargeint */ DecimalToLargeint,
    /* rkFloat    */ KeepDecimalAsFloat,
    /* rkBcd      */ KeepDecimalAsBcd,
    /* rkBoolean  */ ToBoolean,
    /* rkDateTime */ R,
};

}  // namespace

// Inline here: it runs for every value read.
inline TReadKind ReadKindOf(TFieldType type) {
    return static_cast<std::size_t>(type) < kReadKindOfType.size() ? kReadKindOfType[type] : rkBytes;
}

TReadKind ReadKind(TFieldType type) {
    return ReadKindOf(type);
}

void ReadStored(const TFieldDef& def, const TStoredValue& stored, TVariant& out) {
    const TReadKind kind = ReadKindOf(def.type);
    if (def.exactDecimals && stored.Kind() == TStoredValue::skDecimalText) return kExactDecimalReadings[kind](def, stored, out);
    kReadings[kind][stored.Kind()](def, stored, out);
}

void RefuseStored(const TFieldDef& def) {
    FailField(def, msg::kFieldBadValue);
}

}  // namespace dbaccess
