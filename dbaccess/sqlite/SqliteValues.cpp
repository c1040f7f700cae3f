#include "SqliteValues.h"

#include <cmath>

#include "SqliteHandle.h"
#include "dbaccess/DateText.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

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

// What SQLite stored, in the form the column reads: SQLite's text of any
// value for a text column, its bytes of any value for a column of bytes, else
// the value in its storage class.
template <class Cell>
TStoredValue StoredOf(const Cell& cell, TReadKind kind) {
    if (kind == rkText) {
        // SQLite gives no text pointer for a null, which spares asking for the storage class.
        const auto* text = reinterpret_cast<const char*>(cell.TextPointer());
        if (!text) return TStoredValue::Null();
        return TStoredValue::Text({text, static_cast<std::size_t>(cell.Bytes())});
    }
    switch (cell.Type()) {
        case SQLITE_NULL:
            return TStoredValue::Null();
        case SQLITE_INTEGER:
            if (kind == rkBytes) break;
            return TStoredValue::Integer(cell.Int64());
        case SQLITE_FLOAT:
            if (kind == rkBytes) break;
            return TStoredValue::Double(cell.Double());
        case SQLITE_TEXT:
            if (kind == rkBytes) break;
            return TStoredValue::Text(CellText(cell));
        default:
            break;
    }
    return TStoredValue::Bytes(CellBlob(cell));
}

}  // namespace

TStoredValue StoredValue(sqlite3_stmt* statement, int column, TReadKind kind) {
    return StoredOf(TColumnCell{statement, column}, kind);
}

TStoredValue StoredValue(sqlite3_value* value, TReadKind kind) {
    return StoredOf(TArgumentCell{value}, kind);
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
