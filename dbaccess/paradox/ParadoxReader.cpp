/*
 * Turns the fixed-size records of a Paradox table into the engine's stored values. The constructor
 * runs each field descriptor through MapFieldType once. It keeps a field definition and a storage
 * form per column, in two vectors indexed like the table's columns, and then calls First, so a new
 * reader already stands on the first record. Stored slices the current record at the column's
 * offset and length and dispatches on the storage form. Memos go through Blob, BCD through Bcd and
 * text through Text; Text and Bcd both write into m_text, which the next decode overwrites.
 */
#include "ParadoxReader.h"

#include <algorithm>
#include <cmath>

#include "ParadoxMessages.h"
#include "dbaccess/Binary.h"
#include "dbaccess/Calendar.h"
#include "dbaccess/Reading.h"
#include "dbaccess/folder/SortableValues.h"

namespace dbaccess::paradox {

namespace {

// Bytes after a memo's leader in its field: a 4-byte little-endian pointer into the memo file, a
// 4-byte little-endian length, then two bytes Blob does not read.
constexpr std::size_t kBlobPointer = 10;
constexpr unsigned char kFalse = 0x80;
constexpr unsigned char kTrue = 0x81;
constexpr unsigned char kBcdPositive = 0x80;
// The low six bits of a BCD field's first byte can encode up to 63 places, and Bcd refuses any
// count above 32.
constexpr unsigned char kBcdPlaces = 0x3F;
constexpr int kBcdDigits = 32;

}  // namespace

// Looks only at the storage form, not at whether the descriptor's size is valid, so every memo,
// blob, OLE and graphic code counts.
bool TParadoxReader::HasBlobFields(const TParadoxFile& table) {
    const auto& columns = table.Columns();
    return std::any_of(columns.begin(), columns.end(), [](const TPxColumn& column) {
        return MapFieldType(column.type, column.size).storage == psMemo;
    });
}

TParadoxReader::TParadoxReader(TParadoxFile table, TBlobs blobs, TCodePage codePage)
    : m_table(std::move(table)),
      m_blobs(std::move(blobs.file)),
      m_missingBlobs(std::move(blobs.missing)),
      m_codePage(std::move(codePage)) {
    const auto& columns = m_table.Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        TPxType mapped = MapFieldType(columns[i].type, columns[i].size);
        TFieldDef def;
        // Field numbers in the message count from 1, and an empty decoded name is damage just as
        // undecodable bytes are.
        if (!m_codePage.Decode(columns[i].name, def.name) || def.name.empty()) {
            throw msg::Damaged(m_table.File().Name(),
                               Format(msg::kFieldName, {std::to_string(i + 1), m_codePage.Charset()}));
        }
        def.type = mapped.type;
        def.size = mapped.size;
        def.readOnly = mapped.readOnly;
        m_defs.push_back(std::move(def));
        m_storage.push_back(mapped.storage);
    }
    First();
}

void TParadoxReader::First() {
    m_table.Rewind();
    m_record = m_table.NextRecord();
}

void TParadoxReader::Next() {
    // At the end m_record stays null, so further calls leave the reader at the end.
    if (m_record) m_record = m_table.NextRecord();
}

void TParadoxReader::Refuse(int column) const {
    RefuseStored(m_defs[static_cast<std::size_t>(column)]);
}

TStoredValue TParadoxReader::Text(int column, std::string_view bytes) {
    if (!m_codePage.Decode(bytes, m_text)) Refuse(column);
    return TStoredValue::TextIn(m_text);
}

TStoredValue TParadoxReader::Blob(int column, std::string_view bytes) {
    // For a 30-byte field the leader is bytes 0 to 19, the pointer is bytes 20 to 23 and the
    // length is bytes 24 to 27.
    std::string_view leader = bytes.substr(0, bytes.size() - kBlobPointer);
    auto pointer = LoadLe<std::uint32_t>(bytes.substr(leader.size(), 4));
    auto length = LoadLe<std::uint32_t>(bytes.substr(leader.size() + 4, 4));
    // A length of zero is a null whatever the pointer holds.
    if (length == 0) return TStoredValue::Null();
    // A formatted memo keeps its formatting in its bytes: only a plain memo is text.
    bool text = m_defs[static_cast<std::size_t>(column)].type == ftMemo;
    if (pointer == 0) {
        // A value short enough lives wholly in its leader.
        if (length > leader.size()) throw msg::Damaged(m_table.File().Name(), msg::kLeaderLength);
        leader = leader.substr(0, length);
        return text ? Text(column, leader) : TStoredValue::Bytes(leader);
    }
    // Only values kept outside the record need the memo file, and the exception carries the text
    // BlobsOf built naming the expected .MB path.
    if (!m_blobs) throw EDatabaseError(m_missingBlobs);
    m_blobs->Read(pointer, length, m_blobBytes);
    return text ? Text(column, m_blobBytes) : TStoredValue::BytesIn(m_blobBytes);
}

// The first byte holds the sign (set for a positive number) and the decimal
// places; 32 digits follow, two a byte, each complemented (15 - digit) in a
// negative number.
TStoredValue TParadoxReader::Bcd(int column, std::string_view bytes) {
    auto head = static_cast<unsigned char>(bytes[0]);
    bool negative = (head & kBcdPositive) == 0;
    int places = head & kBcdPlaces;
    if (places > kBcdDigits) Refuse(column);
    char digits[kBcdDigits];
    for (int i = 0; i < kBcdDigits; ++i) {
        auto byte = static_cast<unsigned char>(bytes[1 + static_cast<std::size_t>(i / 2)]);
        int digit = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
        // In a negative number digit 3 is stored as nibble 12, and a nibble that comes out above 9
        // after complementing is refused.
        if (negative) digit = 15 - digit;
        if (digit > 9) Refuse(column);
        digits[i] = static_cast<char>('0' + digit);
    }
    // With 2 places and last digits 12345, whole is 30 and leading zeros are skipped, keeping at
    // least the last whole digit, so the text is 123.45 and a value under one keeps its 0, as in
    // 0.05.
    int whole = kBcdDigits - places;
    int first = 0;
    while (first < whole - 1 && digits[first] == '0') ++first;
    m_text.clear();
    if (negative) m_text += '-';
    m_text.append(digits + first, digits + whole);
    if (places > 0) m_text.append(".").append(digits + whole, digits + kBcdDigits);
    return TStoredValue::DecimalText(m_text);
}

TStoredValue TParadoxReader::Stored(int column) {
    if (!m_record) return TStoredValue::Null();
    const TPxColumn& where = m_table.Columns()[static_cast<std::size_t>(column)];
    std::string_view bytes(m_record + where.offset, static_cast<std::size_t>(where.length));
    // Paradox's blank, in every type: a field of zeros.
    if (bytes.find_first_not_of('\0') == std::string_view::npos) return TStoredValue::Null();
    switch (m_storage[static_cast<std::size_t>(column)]) {
        case psAlpha: {
            // Text ends at the first NUL, so a field whose first byte is NUL but which has other
            // bytes later is also null.
            std::string_view text = bytes.substr(0, bytes.find('\0'));
            if (text.empty()) return TStoredValue::Null();
            return Text(column, text);
        }
        case psDate: {
            // The stored day count is shifted to the 1970-based days DateTimeOfDay takes, and a
            // day it has no date for refuses the value.
            auto value = DateTimeOfDay(folder::SortableInt32(bytes) - folder::kDayOneOf1970, 0);
            if (!value) Refuse(column);
            return TStoredValue::DateTime(*value);
        }
        case psShort:
            return TStoredValue::Integer(folder::SortableInt16(bytes));
        case psLong:
            return TStoredValue::Integer(folder::SortableInt32(bytes));
        case psDouble: {
            double value = folder::SortableDouble(bytes);
            // No SQL database keeps an infinity or a NaN as a number.
            if (!std::isfinite(value)) Refuse(column);
            return TStoredValue::Double(value);
        }
        case psLogical: {
            auto mark = static_cast<unsigned char>(bytes[0]);
            // Only the two marks are values; any other nonzero byte is refused.
            if (mark != kFalse && mark != kTrue) Refuse(column);
            return TStoredValue::Boolean(mark == kTrue);
        }
        case psTime: {
            std::int32_t milliseconds = folder::SortableInt32(bytes);
            // Example: 45296789 milliseconds gives 12:34:56 and 789000 microseconds; a negative
            // count, or one of a full day or more, is refused.
            if (milliseconds < 0 || milliseconds >= kMillisecondsPerDay) Refuse(column);
            TDateTime value;
            value.hour = milliseconds / 3600000;
            value.minute = milliseconds / 60000 % 60;
            value.second = milliseconds / 1000 % 60;
            value.microsecond = milliseconds % 1000 * 1000;
            return TStoredValue::DateTime(value);
        }
        case psTimestamp: {
            auto value = folder::MillisecondTimestamp(bytes);
            if (!value) Refuse(column);
            return TStoredValue::DateTime(*value);
        }
        case psBcd:
            return Bcd(column, bytes);
        case psMemo:
            return Blob(column, bytes);
        case psBytes:
            break;
    }
    return TStoredValue::Bytes(bytes);
}

}  // namespace dbaccess::paradox
