/*
 * Converts between Firebird message buffers and the driver's values. On reading, FieldsOf takes
 * each field's type, scale, length and offsets from message metadata, and StoredOf decodes one
 * field of a fetched row, placing any text or bytes in the caller's buffer. Blob contents are read
 * and written one segment at a time, each library call going through the session's Watched. On
 * writing, ParametersAsSent makes every parameter nullable and sends CHAR as VARCHAR. CheckValue,
 * EncodeNoneText and CheckFits judge or adjust a value, and PutValue stores it, taking the value's
 * kind as given, since it uses std::get and dereferences ScaledUnits.
 */
#include "FbValues.h"

#include <ibase.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "dbaccess/Calendar.h"
#include "dbaccess/CodePage.h"
#include "dbaccess/Decimal.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Reading.h"

namespace dbaccess::firebird {

namespace {

// ISC_DATE counts days from 17 November 1858; the engine's calendar from 1970.
constexpr std::int64_t kDaysBefore1970 = 40587;
// ISC_TIME counts ten-thousandths of a second from midnight.
constexpr std::int64_t kTimeUnitsPerSecond = 10000;
// 1,000,000 microseconds over 10,000 units per second.
constexpr int kMicrosecondsPerUnit = 100;
// What one putSegment call takes at most.
constexpr std::size_t kSegmentBytes = 32768;

// Reading with memcpy needs no alignment of the row pointer for T and does not alias the byte
// buffer as T.
template <typename T>
T Load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void Store(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// The message pattern gets the column's name as its single argument.
[[noreturn]] void Fail(const char* pattern, const TFbColumn& column) {
    throw EDatabaseError(Format(pattern, {column.def.name}));
}

// The first `characters` characters of UTF-8 text: CHAR's value, without the
// blanks that fill its bytes beyond them.
std::string_view FirstCharacters(std::string_view text, std::size_t characters) {
    // The lead byte gives each character's length: below 0x80 one byte, 110xxxxx two, 1110xxxx
    // three, otherwise four. For example, for a CHAR(1) holding é (two bytes) followed by blanks,
    // the result is those two bytes. The final substr clamps when the last character's length runs
    // past the end.
    std::size_t i = 0;
    for (std::size_t count = 0; count < characters && i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        i += lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    }
    return text.substr(0, i < text.size() ? i : text.size());
}

// Text of character set NONE: the alias's code page, else UTF-8 as it is.
TStoredValue NoneText(const TFbColumn& column, std::string_view bytes, const TCodePage* codePage, std::string& buffer) {
    // A code page that cannot decode the bytes refuses the value; otherwise the buffer holds the
    // UTF-8 result.
    if (codePage) {
        if (!codePage->Decode(bytes, buffer)) RefuseStored(column.def);
        return TStoredValue::TextIn(buffer);
    }
    // Without a code page, the bytes must already be valid UTF-8.
    if (!IsUtf8(bytes)) RefuseStored(column.def);
    buffer.assign(bytes);
    return TStoredValue::TextIn(buffer);
}

// Opens the blob in the place's transaction and appends segments of up to kSegmentBytes to the
// buffer until getSegment returns RESULT_NO_DATA. The bytes got with that last result are appended
// before the loop stops.
void ReadBlob(ISC_QUAD id, TFbBlobPlace place, std::string& buffer) {
    TFbSession& session = *place.session;
    TFbStatus status;
    TFbRef<Firebird::IBlob> blob(
        session.Watched([&] { return session.Attachment()->openBlob(&status, place.transaction, &id, 0, nullptr); }));
    // Watched fails only for the connection's silence; the library's own failure stays in status
    // until this check.
    status.Check();
    buffer.clear();
    char chunk[kSegmentBytes];
    for (;;) {
        unsigned got = 0;
        int result = session.Watched([&] { return blob->getSegment(&status, sizeof chunk, chunk, &got); });
        status.Check();
        buffer.append(chunk, got);
        if (result == Firebird::IStatus::RESULT_NO_DATA) break;
    }
    session.Watched([&] { blob->close(&status); });
    status.Check();
    blob.release();
}

// Writes the contents in pieces of at most kSegmentBytes: 70000 bytes go as 32768, 32768 and 4464.
// Empty contents make and close an empty blob. createBlob fills id, which is returned so that it
// can be put in the parameter.
ISC_QUAD WriteBlob(std::string_view contents, TFbBlobPlace place) {
    TFbSession& session = *place.session;
    TFbStatus status;
    ISC_QUAD id{};
    TFbRef<Firebird::IBlob> blob(
        session.Watched([&] { return session.Attachment()->createBlob(&status, place.transaction, &id, 0, nullptr); }));
    status.Check();
    for (std::size_t at = 0; at < contents.size(); at += kSegmentBytes) {
        std::size_t length = std::min(kSegmentBytes, contents.size() - at);
        session.Watched([&] { blob->putSegment(&status, static_cast<unsigned>(length), contents.data() + at); });
        status.Check();
    }
    session.Watched([&] { blob->close(&status); });
    status.Check();
    blob.release();
    return id;
}

// A scaled integer's exact decimal text: 12345 at scale -2 is "123.45".
std::string_view ScaledText(std::int64_t units, int scale, std::string& buffer) {
    const bool negative = units < 0;
    // The magnitude as unsigned, so that the smallest BIGINT has one too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    const std::size_t places = static_cast<std::size_t>(-scale);
    if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
    buffer.assign(negative ? "-" : "");
    buffer.append(digits, 0, digits.size() - places);
    buffer += '.';
    buffer.append(digits, digits.size() - places);
    return buffer;
}

// ISC_DATE 40587 becomes day 0 of the engine's calendar. A nullopt from DateTimeOfDay makes
// callers refuse the value.
std::optional<TDateTime> DateOf(ISC_DATE date) {
    return DateTimeOfDay(static_cast<std::int64_t>(date) - kDaysBefore1970, 0);
}

// For example, 450005000 units are 45000 seconds with 5000 units left over, which gives 12:30:00
// and 500000 microseconds.
void SetTimeOf(ISC_TIME time, TDateTime& value) {
    std::int64_t seconds = time / kTimeUnitsPerSecond;
    value.hour = static_cast<int>(seconds / 3600);
    value.minute = static_cast<int>(seconds / 60 % 60);
    value.second = static_cast<int>(seconds % 60);
    value.microsecond = static_cast<int>(time % kTimeUnitsPerSecond) * kMicrosecondsPerUnit;
}

ISC_DATE DateUnits(const TDateTime& value) {
    return static_cast<ISC_DATE>(DayOfDate(value) + kDaysBefore1970);
}

// Microseconds below one unit are truncated; CheckValue refuses times that are not a multiple of
// 100 microseconds, so none are lost on writing.
ISC_TIME TimeUnits(const TDateTime& value) {
    return static_cast<ISC_TIME>(((value.hour * 60 + value.minute) * 60 + value.second) * kTimeUnitsPerSecond +
                                 value.microsecond / kMicrosecondsPerUnit);
}

// The number of a value bound for NUMERIC or DECIMAL, as a count of the
// column's units; nullopt when it would be rounded or does not fit.
std::optional<std::int64_t> ScaledUnits(const TFbColumn& column, const TFbField& field, const TVariant& value) {
    // A non-finite double gives nullopt, so it is out of range rather than a bad value.
    if (auto* real = std::get_if<double>(&value); real && !std::isfinite(*real)) return std::nullopt;
    std::optional<TDecimal> decimal = DecimalOfValue(value);
    // A value with no decimal form fails at once as a bad value.
    if (!decimal) Fail(msg::kFieldBadValue, column);
    if (decimal->digits.empty()) return 0;
    // Digits below the column's scale would need rounding. For example, 1.234 has exponent -3,
    // below scale -2, and is refused.
    if (decimal->exponent < field.scale) return std::nullopt;
    // Keeps the shifted number within the 19 digits an int64 can hold; FitsStorage then checks the
    // width of the storage type.
    if (decimal->Magnitude() - field.scale > 19) return std::nullopt;
    decimal->exponent -= field.scale;
    return DecimalToInteger(*decimal);
}

// SQL_INT64 and every other type accept any int64.
bool FitsStorage(unsigned type, std::int64_t units) {
    switch (type) {
        case SQL_SHORT:
            return units >= std::numeric_limits<std::int16_t>::min() &&
                   units <= std::numeric_limits<std::int16_t>::max();
        case SQL_LONG:
            return units >= std::numeric_limits<std::int32_t>::min() &&
                   units <= std::numeric_limits<std::int32_t>::max();
        default:
            return true;
    }
}

// Only the int32 and int64 alternatives are read; callers check for one of them first.
std::int64_t IntegerOf(const TVariant& value) {
    if (auto* small = std::get_if<std::int32_t>(&value)) return *small;
    return std::get<std::int64_t>(value);
}

// Whether a single-precision number shows the same shortest digits as the double.
bool FitsReal(double value) {
    // The largest single's shortest text reads as a double a little above it,
    // which still narrows to it; far beyond, narrowing would be undefined.
    if (!(std::fabs(value) < 2 * static_cast<double>(std::numeric_limits<float>::max()))) return false;
    // Any value below twice the largest float narrows. The two texts match only when the float
    // shows the double's shortest digits: 0.1 passes, while 0.123456789 fails because the float
    // shows 0.12345679. NaN fails the range test.
    char wide[32];
    char narrow[32];
    auto wideEnd = std::to_chars(wide, wide + sizeof wide, value).ptr;
    auto narrowEnd = std::to_chars(narrow, narrow + sizeof narrow, static_cast<float>(value)).ptr;
    return std::string_view(wide, wideEnd - wide) == std::string_view(narrow, narrowEnd - narrow);
}

}  // namespace

std::vector<TFbField> FieldsOf(Firebird::IMessageMetadata* metadata) {
    TFbStatus status;
    std::vector<TFbField> fields(metadata->getCount(&status));
    for (unsigned i = 0; i < fields.size(); ++i) {
        // Clearing the low bit drops the nullable flag, so types compare directly with the SQL_
        // codes.
        fields[i].type = metadata->getType(&status, i) & ~1u;
        fields[i].scale = metadata->getScale(&status, i);
        fields[i].length = metadata->getLength(&status, i);
        fields[i].offset = metadata->getOffset(&status, i);
        fields[i].nullOffset = metadata->getNullOffset(&status, i);
    }
    // Failures of the metadata calls are collected in one status and checked once, after every
    // field.
    status.Check();
    return fields;
}

TStoredValue StoredOf(const TFbColumn& column, const TFbField& field, const unsigned char* row, TFbBlobPlace blobs,
                      const TCodePage* noneCodePage, std::string& buffer) {
    // A nonzero null flag returns null before the rule is looked at, so even a column of unknown
    // type reads its nulls.
    if (Load<std::int16_t>(row + field.nullOffset) != 0) return TStoredValue::Null();
    const unsigned char* at = row + field.offset;
    if (column.rule == vrUnknown) RefuseStored(column.def);
    switch (field.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            std::int64_t units = field.type == SQL_SHORT  ? Load<std::int16_t>(at)
                                 : field.type == SQL_LONG ? Load<std::int32_t>(at)
                                                          : Load<std::int64_t>(at);
            // Scale 0 is a plain integer; any other scale becomes exact decimal text.
            if (field.scale == 0) return TStoredValue::Integer(units);
            return TStoredValue::DecimalText(ScaledText(units, field.scale, buffer));
        }
        case SQL_FLOAT: {
            // The number the single-precision value shows, as PostgreSQL's real reads.
            char text[32];
            // Going through the float's shortest text makes 0.1f read as the double 0.1 and not as
            // 0.100000001490116.
            auto end = std::to_chars(text, text + sizeof text, Load<float>(at)).ptr;
            double value = 0;
            std::from_chars(text, end, value);
            return TStoredValue::Double(value);
        }
        case SQL_DOUBLE:
            return TStoredValue::Double(Load<double>(at));
        case SQL_BOOLEAN:
            return TStoredValue::Boolean(Load<FB_BOOLEAN>(at) != 0);
        case SQL_TYPE_DATE: {
            auto value = DateOf(Load<ISC_DATE>(at));
            if (!value) RefuseStored(column.def);
            return TStoredValue::DateTime(*value);
        }
        case SQL_TYPE_TIME: {
            TDateTime value;
            SetTimeOf(Load<ISC_TIME>(at), value);
            return TStoredValue::DateTime(value);
        }
        case SQL_TIMESTAMP: {
            auto stamp = Load<ISC_TIMESTAMP>(at);
            auto value = DateOf(stamp.timestamp_date);
            if (!value) RefuseStored(column.def);
            SetTimeOf(stamp.timestamp_time, *value);
            return TStoredValue::DateTime(*value);
        }
        case SQL_TEXT:
        case SQL_VARYING: {
            // SQL_TEXT spans the field's full byte length, blanks included; SQL_VARYING has its
            // own length in the first two bytes.
            std::string_view bytes =
                field.type == SQL_TEXT
                    ? std::string_view(reinterpret_cast<const char*>(at), field.length)
                    : std::string_view(reinterpret_cast<const char*>(at + 2), Load<std::uint16_t>(at));
            if (column.rule == vrBytes) {
                buffer.assign(bytes);
                return TStoredValue::BytesIn(buffer);
            }
            // NONE text goes to NoneText untrimmed.
            if (column.charset == kCharsetNone) return NoneText(column, bytes, noneCodePage, buffer);
            // Fixed text is cut to the column's size in characters. CHAR(3) holding "ab" keeps "ab
            // " and drops the padding bytes that follow.
            if (field.type == SQL_TEXT) bytes = FirstCharacters(bytes, static_cast<std::size_t>(column.def.size));
            buffer.assign(bytes);
            return TStoredValue::TextIn(buffer);
        }
        case SQL_BLOB: {
            ReadBlob(Load<ISC_QUAD>(at), blobs, buffer);
            if (column.rule != vrTextBlob) return TStoredValue::BytesIn(buffer);
            if (column.charset == kCharsetNone) {
                // The blob's bytes are moved out first because NoneText writes its result into the
                // same buffer.
                std::string bytes = std::move(buffer);
                return NoneText(column, bytes, noneCodePage, buffer);
            }
            // A text blob of OCTETS is returned as bytes.
            if (column.charset == kCharsetOctets) return TStoredValue::BytesIn(buffer);
            return TStoredValue::TextIn(buffer);
        }
        default:
            RefuseStored(column.def);
    }
}

TFbRef<Firebird::IMessageMetadata> ParametersAsSent(Firebird::IMessageMetadata* metadata) {
    TFbStatus status;
    TFbRef<Firebird::IMetadataBuilder> builder(metadata->getBuilder(&status));
    status.Check();
    const unsigned count = metadata->getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        // Every parameter may be null: the null flag says so, not the column.
        unsigned type = metadata->getType(&status, i) & ~1u;
        // Adding 1 sets the nullable flag on each parameter. CHAR goes as VARCHAR so that PutValue
        // writes a length prefix and shorter text is not padded here.
        builder->setType(&status, i, (type == SQL_TEXT ? SQL_VARYING : type) + 1);
    }
    TFbRef<Firebird::IMessageMetadata> sent(builder->getMetadata(&status));
    status.Check();
    return sent;
}

// Null always passes. Otherwise the value must be of a kind the rule takes, failing with
// kFieldBadValue, and within the column's range, failing with kFieldOutOfRange. For example, the
// int64 70000 bound for SMALLINT is out of range, while text bound for an integer column is a bad
// value.
void CheckValue(const TFbColumn& column, const TFbField& field, const TVariant& value) {
    if (IsNull(value)) return;
    bool takes = false;
    switch (column.rule) {
        case vrUnknown:
            break;
        case vrScaled: {
            auto units = ScaledUnits(column, field, value);
            if (!units || !FitsStorage(field.type, *units)) Fail(msg::kFieldOutOfRange, column);
            return;
        }
        case vrReal:
            // A FLOAT column takes only a double; integers fall through as a bad value.
            if (!std::holds_alternative<double>(value)) break;
            if (!FitsReal(std::get<double>(value))) Fail(msg::kFieldOutOfRange, column);
            return;
        case vrFixedText:
        case vrTextBlob:
            takes = std::holds_alternative<std::string>(value);
            break;
        case vrBytes:
        case vrBlob:
            // Byte and blob columns take text as well as bytes.
            takes = std::holds_alternative<TBytes>(value) || std::holds_alternative<std::string>(value);
            break;
        case vrOwnKind:
            switch (field.type) {
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64:
                    if (!std::holds_alternative<std::int32_t>(value) && !std::holds_alternative<std::int64_t>(value))
                        break;
                    if (!FitsStorage(field.type, IntegerOf(value))) Fail(msg::kFieldOutOfRange, column);
                    return;
                case SQL_DOUBLE:
                    if (!std::holds_alternative<double>(value)) break;
                    if (!std::isfinite(std::get<double>(value))) Fail(msg::kFieldOutOfRange, column);
                    return;
                case SQL_VARYING:
                    takes = std::holds_alternative<std::string>(value);
                    break;
                case SQL_BOOLEAN:
                    takes = std::holds_alternative<bool>(value);
                    break;
                case SQL_TYPE_DATE:
                case SQL_TYPE_TIME:
                case SQL_TIMESTAMP: {
                    auto* stamp = std::get_if<TDateTime>(&value);
                    if (!stamp) break;
                    const bool date = field.type != SQL_TYPE_TIME;
                    const bool time = field.type != SQL_TYPE_DATE;
                    // An invalid date or time is a bad value. A valid one outside years 1 to 9999,
                    // or with microseconds that are not a multiple of 100, is out of range.
                    if ((date && !IsValidDate(*stamp)) || (time && !IsValidTime(*stamp))) break;
                    if (date && (stamp->year < 1 || stamp->year > 9999)) Fail(msg::kFieldOutOfRange, column);
                    if (time && stamp->microsecond % kMicrosecondsPerUnit != 0) Fail(msg::kFieldOutOfRange, column);
                    return;
                }
                default:
                    break;
            }
            break;
    }
    if (!takes) Fail(msg::kFieldBadValue, column);
}

void EncodeNoneText(const TFbColumn& column, const TCodePage* noneCodePage, TVariant& value) {
    // Acts only when a code page is set and the column has character set NONE.
    if (!noneCodePage || column.charset != kCharsetNone) return;
    const bool text = column.rule == vrFixedText || column.rule == vrTextBlob ||
                      (column.rule == vrOwnKind && column.def.type == ftString);
    auto* utf8 = std::get_if<std::string>(&value);
    if (!text || !utf8) return;
    std::string bytes;
    // UTF-8 text the code page cannot encode is a bad value; otherwise the text is replaced by its
    // encoded bytes.
    if (!noneCodePage->Encode(*utf8, bytes)) Fail(msg::kFieldBadValue, column);
    *utf8 = std::move(bytes);
}

void CheckFits(const TFbColumn& column, const TFbField& field, const TVariant& value) {
    // Only VARYING fields are measured, and metadata from ParametersAsSent has turned CHAR into
    // one.
    if (field.type != SQL_VARYING) return;
    std::size_t size = 0;
    if (auto* text = std::get_if<std::string>(&value)) size = text->size();
    if (auto* bytes = std::get_if<TBytes>(&value)) size = bytes->data.size();
    // The limit is the field's byte length, not a count of characters.
    if (size > field.length) Fail(msg::kFieldOutOfRange, column);
}

void PutValue(const TFbColumn& column, const TFbField& field, const TVariant& value, unsigned char* row,
              TFbBlobPlace blobs) {
    // The null flag is -1 for null and 0 otherwise; nothing else is written for a null.
    Store<std::int16_t>(row + field.nullOffset, IsNull(value) ? -1 : 0);
    if (IsNull(value)) return;
    unsigned char* at = row + field.offset;
    auto putBytes = [&](std::string_view bytes) {
        // ParametersAsSent made every CHAR a VARCHAR; CheckFits refused what its bytes cannot hold.
        std::size_t length = std::min<std::size_t>(bytes.size(), field.length);
        Store<std::uint16_t>(at, static_cast<std::uint16_t>(length));
        std::memcpy(at + 2, bytes.data(), length);
    };
    switch (field.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // ScaledUnits is dereferenced because CheckValue has already accepted the value for
            // the column.
            std::int64_t units = column.rule == vrScaled ? *ScaledUnits(column, field, value) : IntegerOf(value);
            if (field.type == SQL_SHORT) Store(at, static_cast<std::int16_t>(units));
            if (field.type == SQL_LONG) Store(at, static_cast<std::int32_t>(units));
            if (field.type == SQL_INT64) Store(at, units);
            return;
        }
        case SQL_FLOAT:
            // Narrows a double that FitsReal accepted.
            Store(at, static_cast<float>(std::get<double>(value)));
            return;
        case SQL_DOUBLE:
            Store(at, std::get<double>(value));
            return;
        case SQL_BOOLEAN:
            Store<FB_BOOLEAN>(at, std::get<bool>(value) ? 1 : 0);
            return;
        case SQL_TYPE_DATE:
            Store(at, DateUnits(std::get<TDateTime>(value)));
            return;
        case SQL_TYPE_TIME:
            Store(at, TimeUnits(std::get<TDateTime>(value)));
            return;
        case SQL_TIMESTAMP: {
            const auto& stamp = std::get<TDateTime>(value);
            Store(at, ISC_TIMESTAMP{DateUnits(stamp), TimeUnits(stamp)});
            return;
        }
        case SQL_VARYING:
            if (auto* bytes = std::get_if<TBytes>(&value)) return putBytes(bytes->data);
            return putBytes(std::get<std::string>(value));
        case SQL_BLOB: {
            auto* bytes = std::get_if<TBytes>(&value);
            // The blob is written first, in the place's transaction, and only its id goes into the
            // row.
            Store(at, WriteBlob(bytes ? std::string_view(bytes->data) : std::string_view(std::get<std::string>(value)),
                                blobs));
            return;
        }
        default:
            Fail(msg::kFieldBadValue, column);
    }
}

}  // namespace dbaccess::firebird
