#include "SqliteValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "SqliteHandle.h"
#include "dbaccess/DateText.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Text.h"

namespace dbaccess::sqlite {

namespace {

// A stored value as SQLite hands it over: a statement's column, or an argument
// of one of our functions. Reading goes through one piece of code for both, so
// that a copy SQLite runs by itself reads exactly as a copy we step through.
struct TColumnCell {
    sqlite3_stmt* statement;
    int column;
    int Type() const { return sqlite3_column_type(statement, column); }
    std::int64_t Int64() const { return sqlite3_column_int64(statement, column); }
    double Double() const { return sqlite3_column_double(statement, column); }
    const unsigned char* TextPointer() const { return sqlite3_column_text(statement, column); }
    const void* BlobPointer() const { return sqlite3_column_blob(statement, column); }
    int Bytes() const { return sqlite3_column_bytes(statement, column); }
};

struct TArgumentCell {
    sqlite3_value* value;
    int Type() const { return sqlite3_value_type(value); }
    std::int64_t Int64() const { return sqlite3_value_int64(value); }
    double Double() const { return sqlite3_value_double(value); }
    const unsigned char* TextPointer() const { return sqlite3_value_text(value); }
    const void* BlobPointer() const { return sqlite3_value_blob(value); }
    int Bytes() const { return sqlite3_value_bytes(value); }
};

template <class Cell>
std::string_view CellText(const Cell& cell) {
    const auto* text = reinterpret_cast<const char*>(cell.TextPointer());
    return {text ? text : "", static_cast<std::size_t>(cell.Bytes())};
}

template <class Cell>
std::string_view CellBlob(const Cell& cell) {
    const auto* bytes = static_cast<const char*>(cell.BlobPointer());
    return {bytes ? bytes : "", static_cast<std::size_t>(cell.Bytes())};
}

// The stored value as a 64-bit integer where it is exactly one.
template <class Cell>
std::optional<std::int64_t> ExactInteger(const Cell& cell, int storage) {
    switch (storage) {
        case SQLITE_INTEGER:
            return cell.Int64();
        case SQLITE_FLOAT: {
            double value = cell.Double();
            if (std::trunc(value) != value || std::fabs(value) >= 9.2e18) return std::nullopt;
            return static_cast<std::int64_t>(value);
        }
        case SQLITE_TEXT: {
            auto text = CellText(cell);
            std::int64_t value = 0;
            const char* begin = text.data();
            if (!text.empty() && text[0] == '+') ++begin;
            auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || begin == end) return std::nullopt;
            return value;
        }
        default:
            return std::nullopt;
    }
}

template <class Cell>
std::optional<double> ExactDouble(const Cell& cell, int storage) {
    switch (storage) {
        case SQLITE_FLOAT:
            return cell.Double();
        case SQLITE_INTEGER: {
            auto value = cell.Int64();
            if (value > (std::int64_t{1} << 53) || value < -(std::int64_t{1} << 53)) return std::nullopt;
            return static_cast<double>(value);
        }
        case SQLITE_TEXT: {
            auto text = CellText(cell);
            double value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
            return value;
        }
        default:
            return std::nullopt;
    }
}

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

[[noreturn]] void BadValue(const TFieldDef& def) {
    throw EDatabaseError(Format(msg::kFieldBadValue, {def.name}));
}

template <class Cell>
void ReadCell(const Cell& cell, const TFieldDef& def, TVariant& out) {
    int storage = cell.Type();
    if (storage == SQLITE_NULL) {
        out = TNull{};
        return;
    }
    switch (def.type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc: {
            auto value = ExactInteger(cell, storage);
            if (!value || !IntegerRange(def.type)->Contains(*value)) BadValue(def);
            out = static_cast<std::int32_t>(*value);
            return;
        }
        case ftLargeint: {
            auto value = ExactInteger(cell, storage);
            if (!value) BadValue(def);
            out = *value;
            return;
        }
        case ftFloat:
        case ftCurrency: {
            auto value = ExactDouble(cell, storage);
            if (!value) BadValue(def);
            out = *value;
            return;
        }
        case ftBCD: {
            std::optional<TBcd> value;
            if (storage == SQLITE_INTEGER) {
                auto integer = cell.Int64();
                if (integer > std::numeric_limits<std::int64_t>::max() / kBcdScale ||
                    integer < std::numeric_limits<std::int64_t>::min() / kBcdScale) {
                    throw EDatabaseError(Format(msg::kFieldOutOfRange, {def.name}));
                }
                value = TBcd{integer * kBcdScale};
            } else if (storage == SQLITE_FLOAT) {
                value = BcdFromDouble(cell.Double());
                if (!value) throw EDatabaseError(Format(msg::kFieldOutOfRange, {def.name}));
            } else if (storage == SQLITE_TEXT) {
                auto text = CellText(cell);
                value = ParseBcd(text);
                if (!value) {
                    double number = 0;
                    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
                    bool numeric = end == text.data() + text.size() && ec != std::errc::invalid_argument;
                    throw EDatabaseError(Format(numeric ? msg::kFieldOutOfRange : msg::kFieldBadValue, {def.name}));
                }
            } else {
                BadValue(def);
            }
            out = *value;
            return;
        }
        case ftBoolean: {
            if (storage == SQLITE_TEXT) {
                auto text = Upper(CellText(cell));
                if (text == "TRUE" || text == "FALSE") {
                    out = text == "TRUE";
                    return;
                }
            }
            auto value = ExactInteger(cell, storage);
            if (!value || (*value != 0 && *value != 1)) BadValue(def);
            out = *value == 1;
            return;
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            if (storage != SQLITE_TEXT) BadValue(def);
            auto text = CellText(cell);
            auto value = ParseDateText(def.type, text);
            if (!value) BadValue(def);
            out = *value;
            return;
        }
        case ftVariant:
            switch (storage) {
                case SQLITE_INTEGER:
                    out = std::int64_t{cell.Int64()};
                    return;
                case SQLITE_FLOAT:
                    out = cell.Double();
                    return;
                case SQLITE_TEXT:
                    AssignText(out, CellText(cell));
                    return;
                default:
                    AssignBytes(out, CellBlob(cell));
                    return;
            }
        default:
            AssignBytes(out, CellBlob(cell));
            return;
    }
}

// A column read as text takes SQLite's text of whatever is stored; SQLite gives
// no text pointer for a null, which spares asking for the storage class.
template <class Cell>
void ReadAny(const Cell& cell, const TFieldDef& def, bool asText, TVariant& out) {
    if (!asText) return ReadCell(cell, def, out);
    const auto* text = reinterpret_cast<const char*>(cell.TextPointer());
    if (!text) {
        out = TNull{};
    } else {
        AssignText(out, {text, static_cast<std::size_t>(cell.Bytes())});
    }
}

}  // namespace

bool ReadsAsText(TFieldType type) {
    return IsStringType(type) || type == ftMemo || type == ftFmtMemo || type == ftOraClob;
}

void ReadValue(sqlite3_stmt* statement, int column, const TFieldDef& def, bool asText, TVariant& out) {
    ReadAny(TColumnCell{statement, column}, def, asText, out);
}

void ReadValue(sqlite3_value* value, const TFieldDef& def, bool asText, TVariant& out) {
    ReadAny(TArgumentCell{value}, def, asText, out);
}

void CheckStorable(const TFieldDef& def, const TVariant& variant) {
    if (const auto* number = std::get_if<double>(&variant)) {
        // SQLite would store a NaN as NULL: refuse rather than lose it.
        if (std::isnan(*number)) throw EDatabaseError(Format(msg::kFieldBadValue, {def.name}));
    } else if (const auto* decimal = std::get_if<TBcd>(&variant)) {
        // SQLite keeps a decimal as an integer or a double, whatever the column says;
        // a value neither holds exactly would be stored rounded, so it is refused.
        if (decimal->units % kBcdScale == 0) return;
        auto back = BcdFromDouble(BcdToDouble(*decimal));
        if (!back || !(*back == *decimal)) throw EDatabaseError(Format(msg::kFieldOutOfRange, {def.name}));
    }
}

namespace {

// Where a written value goes: a statement's parameter, or the result of one of
// our functions. Both take it through one piece of code, so that a copy SQLite
// runs by itself stores exactly what a copy we step through binds.
struct TParameterSink {
    sqlite3_stmt* statement;
    int parameter;
    // The values outlive the step, so SQLite need not copy them.
    int Null() { return sqlite3_bind_null(statement, parameter); }
    int Text(const char* text, std::size_t length) {
        return sqlite3_bind_text64(statement, parameter, text, length, SQLITE_STATIC, SQLITE_UTF8);
    }
    int Blob(const void* bytes, std::size_t length) {
        if (length == 0) return sqlite3_bind_zeroblob(statement, parameter, 0);
        return sqlite3_bind_blob64(statement, parameter, bytes, length, SQLITE_STATIC);
    }
    int Int64(std::int64_t value) { return sqlite3_bind_int64(statement, parameter, value); }
    int Double(double value) { return sqlite3_bind_double(statement, parameter, value); }
};

struct TResultSink {
    sqlite3_context* context;
    // The caller keeps the texts until SQLite has stored them, so SQLite need not copy them.
    int Null() {
        sqlite3_result_null(context);
        return SQLITE_OK;
    }
    int Text(const char* text, std::size_t length) {
        sqlite3_result_text64(context, text, length, SQLITE_STATIC, SQLITE_UTF8);
        return SQLITE_OK;
    }
    int Blob(const void* bytes, std::size_t length) {
        if (length == 0) {
            sqlite3_result_zeroblob(context, 0);
        } else {
            sqlite3_result_blob64(context, bytes, length, SQLITE_STATIC);
        }
        return SQLITE_OK;
    }
    int Int64(std::int64_t value) {
        sqlite3_result_int64(context, value);
        return SQLITE_OK;
    }
    int Double(double value) {
        sqlite3_result_double(context, value);
        return SQLITE_OK;
    }
};

template <class Sink>
int PutValue(Sink sink, const TFieldDef& def, const TVariant& variant, TDateText& dateText) {
    return std::visit(
        [&](const auto& value) -> int {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, TNull>) {
                return sink.Null();
            } else if constexpr (std::is_same_v<T, std::string>) {
                return sink.Text(value.data(), value.size());
            } else if constexpr (std::is_same_v<T, TBytes>) {
                return sink.Blob(value.data.data(), value.data.size());
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
                return sink.Int64(value);
            } else if constexpr (std::is_same_v<T, bool>) {
                return sink.Int64(value ? 1 : 0);
            } else if constexpr (std::is_same_v<T, double>) {
                return sink.Double(value);
            } else if constexpr (std::is_same_v<T, TBcd>) {
                if (value.units % kBcdScale == 0) return sink.Int64(value.units / kBcdScale);
                return sink.Double(BcdToDouble(value));
            } else {
                char* text = dateText.data();
                std::size_t length = WriteDateText(def.type, value, text);
                return sink.Text(text, length);
            }
        },
        variant);
}

}  // namespace

int BindValue(sqlite3_stmt* statement, int parameter, const TFieldDef& def, const TVariant& value,
              TDateText& dateText) {
    return PutValue(TParameterSink{statement, parameter}, def, value, dateText);
}

void ResultValue(sqlite3_context* context, const TFieldDef& def, const TVariant& value, TDateText& dateText) {
    PutValue(TResultSink{context}, def, value, dateText);
}

}  // namespace dbaccess::sqlite
