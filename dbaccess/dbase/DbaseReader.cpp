#include "DbaseReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "BinaryValues.h"
#include "DbaseMessages.h"
#include "DbaseTypes.h"
#include "DbaseValues.h"
#include "dbaccess/Ascii.h"
#include "dbaccess/Binary.h"
#include "dbaccess/NumberText.h"
#include "dbaccess/Reading.h"

namespace dbaccess::dbase {

namespace {

// Visual FoxPro's system field of null flags, named in any case.
bool IsNullFlagsName(std::string_view name) {
    constexpr std::string_view kName = "_nullflags";
    return EqualsIgnoringAsciiCase(name, kName);
}

}  // namespace

bool TDbaseReader::HasMemoFields(const TDbfFile& table) {
    const auto& columns = table.Columns();
    return std::any_of(columns.begin(), columns.end(), [&table](const TDbfColumn& column) {
        return IsMemoStorage(
            MapFieldType(table.Flavour(), column.letter, column.length, column.decimals, column.flags).storage);
    });
}

TDbaseReader::TDbaseReader(TDbfFile table, std::optional<TMemoFile> memos, TCodePage codePage)
    : m_table(std::move(table)), m_memos(std::move(memos)), m_codePage(std::move(codePage)) {
    const std::string& fileName = m_table.File().Name();
    const auto& columns = m_table.Columns();
    bool visualFoxPro = m_table.Flavour() == dfVisualFoxPro;
    const TDbfColumn* nullFlags = nullptr;
    int bits = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TDbfColumn& column = columns[i];
        std::string number = std::to_string(i + 1);
        TDbaseType mapped =
            MapFieldType(m_table.Flavour(), column.letter, column.length, column.decimals, column.flags);
        if (!mapped.valid) throw msg::Damaged(fileName, Format(msg::kFieldDescriptor, {number}));
        if (mapped.storage == stSystem) {
            if (visualFoxPro && IsNullFlagsName(column.name)) nullFlags = &column;
            continue;
        }
        TFieldRead read{i, mapped.storage};
        // Visual FoxPro gives each V and Q field a bit, then each nullable field one.
        if (visualFoxPro && (read.storage == stVarText || read.storage == stVarBytes)) read.lengthBit = bits++;
        if (visualFoxPro && (column.flags & kFieldNullable) != 0) read.nullBit = bits++;
        TFieldDef def;
        if (!m_codePage.Decode(column.name, def.name) || def.name.empty()) {
            throw msg::Damaged(fileName, Format(msg::kFieldName, {number, m_codePage.Charset()}));
        }
        def.type = mapped.type;
        def.size = mapped.size;
        def.readOnly = mapped.readOnly;
        m_defs.push_back(std::move(def));
        m_reads.push_back(read);
    }
    if (!nullFlags) {
        // Writers other than Visual FoxPro mark fields nullable without the
        // field of flags: no value of theirs is null or shortened.
        for (TFieldRead& read : m_reads) read.lengthBit = read.nullBit = -1;
    } else {
        for (const TFieldRead& read : m_reads) {
            if (std::max(read.lengthBit, read.nullBit) >= nullFlags->length * 8) {
                throw msg::Damaged(fileName, Format(msg::kFieldDescriptor, {std::to_string(read.column + 1)}));
            }
        }
        m_nullFlagsOffset = static_cast<std::size_t>(nullFlags->offset);
    }
    First();
}

void TDbaseReader::First() {
    m_table.Rewind();
    m_record = m_table.NextLiveRecord();
}

void TDbaseReader::Next() {
    if (m_record) m_record = m_table.NextLiveRecord();
}

std::string_view TDbaseReader::Bytes(int column) const {
    const TDbfColumn& where = m_table.Columns()[m_reads[static_cast<std::size_t>(column)].column];
    return {m_record + where.offset, static_cast<std::size_t>(where.length)};
}

bool TDbaseReader::FlagSet(int bit) const {
    auto byte = static_cast<unsigned char>(m_record[m_nullFlagsOffset + static_cast<std::size_t>(bit / 8)]);
    return (byte >> (bit % 8) & 1) != 0;
}

std::optional<std::string_view> TDbaseReader::VarValue(int column) const {
    std::string_view bytes = Bytes(column);
    int bit = m_reads[static_cast<std::size_t>(column)].lengthBit;
    if (bit < 0 || !FlagSet(bit)) return bytes;
    auto length = static_cast<unsigned char>(bytes.back());
    if (length >= bytes.size()) return std::nullopt;
    return bytes.substr(0, length);
}

bool TDbaseReader::IsNull(int column) const {
    if (!m_record) return true;
    const TFieldRead& read = m_reads[static_cast<std::size_t>(column)];
    if (read.nullBit >= 0 && FlagSet(read.nullBit)) return true;
    std::string_view bytes = Bytes(column);
    auto all = [bytes](char c) { return bytes.find_first_not_of(c) == std::string_view::npos; };
    switch (read.storage) {
        case stVarText:
        case stVarBytes: {
            auto value = VarValue(column);
            return value && value->empty();
        }
        case stIntegerLe:
        case stDoubleLe:
        case stCurrency:
            // Every pattern is a number: only _NullFlags makes these null.
            return false;
        case stMemoBlockLe:
        case stJulianDateTime:
            // Block 0 is no memo, day 0 no date; some writers fill them with blanks.
            return all('\0') || all(' ');
        case stSortableLong:
        case stSortableDouble:
        case stTimestamp:
            // dBASE 7's blank: zeros, which no value of its ranges is (its
            // longs stop at -2147483647).
            return all('\0');
        default:
            break;
    }
    std::string_view text = Trim(bytes);
    if (text.empty()) return true;
    auto allOfText = [text](char c) { return text.find_first_not_of(c) == std::string_view::npos; };
    switch (read.storage) {
        case stNumber:
        case stFloat:
            // How dBASE, GDAL and shapelib write an empty or overflowed number,
            // and dBASE II an empty one with decimal places: the point alone.
            return allOfText('*') || text == ".";
        case stLogical:
            return text == "?";  // dBASE's mark for a logical never set
        case stDate:
        case stMemoBlock:
            // Some writers fill an empty date, or the block of no memo, with zeros.
            return allOfText('0');
        default:
            return false;
    }
}

void TDbaseReader::Refuse(int column) const {
    RefuseStored(m_defs[static_cast<std::size_t>(column)]);
}

TStoredValue TDbaseReader::Text(int column, std::string_view bytes) {
    if (!m_codePage.Decode(bytes, m_text)) Refuse(column);
    return TStoredValue::TextIn(m_text);
}

TStoredValue TDbaseReader::Memo(int column, std::uint64_t block) {
    if (!m_memos) throw msg::Damaged(m_table.File().Name(), msg::kNoMemoFile);
    if (block > std::numeric_limits<std::uint32_t>::max()) {
        throw msg::Damaged(m_memos->File().Name(), Format(msg::kMemoOutOfRange, {std::to_string(block)}));
    }
    m_memos->Read(static_cast<std::uint32_t>(block), m_memoBytes);
    if (m_defs[static_cast<std::size_t>(column)].type == ftMemo) return Text(column, m_memoBytes);
    return TStoredValue::BytesIn(m_memoBytes);
}

TStoredValue TDbaseReader::Stored(int column) {
    if (IsNull(column)) return TStoredValue::Null();
    std::string_view bytes = Bytes(column);
    const TStorage storage = m_reads[static_cast<std::size_t>(column)].storage;
    switch (storage) {
        case stText:
            // Text is padded with blanks; leading ones are the value's own.
            if (m_defs[static_cast<std::size_t>(column)].type == ftBlob) return TStoredValue::Bytes(TrimEnd(bytes));
            return Text(column, TrimEnd(bytes));
        case stVarText:
        case stVarBytes: {
            auto value = VarValue(column);
            if (!value) Refuse(column);
            if (storage == stVarBytes) return TStoredValue::Bytes(*value);
            return Text(column, *value);
        }
        case stNumber:
            // N keeps decimals exactly: the reading table decides what they fit.
            return TStoredValue::DecimalText(Trim(bytes));
        case stFloat: {
            // F is a float in text: read as the nearest double, as dBASE does.
            auto value = DecimalTextToDouble(Trim(bytes));
            if (!value) Refuse(column);
            return TStoredValue::Double(*value);
        }
        case stLogical: {
            char mark = AsciiUpper(Trim(bytes).front());
            if (mark != 'T' && mark != 'Y' && mark != 'F' && mark != 'N') Refuse(column);
            return TStoredValue::Boolean(mark == 'T' || mark == 'Y');
        }
        case stDate: {
            auto value = ParseDbaseDate(Trim(bytes));
            if (!value) Refuse(column);
            return TStoredValue::DateTime(*value);
        }
        case stMemoBlock: {
            std::string_view digits = Trim(bytes);
            std::uint64_t block = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), block);
            if (ec != std::errc() || end != digits.data() + digits.size()) Refuse(column);
            return Memo(column, block);
        }
        case stMemoBlockLe:
            return Memo(column, LoadLe<std::uint32_t>(bytes));
        case stIntegerLe:
            return TStoredValue::Integer(LoadLe<std::int32_t>(bytes));
        case stSortableLong:
            return TStoredValue::Integer(SortableInt32(bytes));
        case stDoubleLe:
        case stSortableDouble: {
            double value = storage == stDoubleLe ? LoadLe<double>(bytes) : SortableDouble(bytes);
            // No SQL database keeps an infinity or a NaN as a number.
            if (!std::isfinite(value)) Refuse(column);
            return TStoredValue::Double(value);
        }
        case stCurrency:
            // Ten-thousandths, as exact decimal text.
            m_text = FormatBcd(TBcd{LoadLe<std::int64_t>(bytes)});
            return TStoredValue::DecimalText(m_text);
        case stJulianDateTime:
        case stTimestamp: {
            auto value = storage == stJulianDateTime ? JulianDateTime(bytes) : Dbase7Timestamp(bytes);
            if (!value) Refuse(column);
            return TStoredValue::DateTime(*value);
        }
        case stSystem:
        case stRaw:
            break;
    }
    return TStoredValue::Bytes(bytes);
}

}  // namespace dbaccess::dbase
