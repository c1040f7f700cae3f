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

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

std::string_view ColumnBlob(sqlite3_stmt* statement, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// The stored value as a 64-bit integer where it is exactly one.
std::optional<std::int64_t> ExactInteger(sqlite3_stmt* statement, int column, int storage) {
    switch (storage) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement, column);
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(statement, column);
            if (std::trunc(value) != value || std::fabs(value) >= 9.2e18) return std::nullopt;
            return static_cast<std::int64_t>(value);
        }
        case SQLITE_TEXT: {
            auto text = ColumnText(statement, column);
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

std::optional<double> ExactDouble(sqlite3_stmt* statement, int column, int storage) {
    switch (storage) {
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_INTEGER: {
            auto value = sqlite3_column_int64(statement, column);
            if (value > (std::int64_t{1} << 53) || value < -(std::int64_t{1} << 53)) return std::nullopt;
            return static_cast<double>(value);
        }
        case SQLITE_TEXT: {
            auto text = ColumnText(statement, column);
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

}  // namespace

bool ReadsAsText(TFieldType type) {
    return IsStringType(type) || type == ftMemo || type == ftFmtMemo || type == ftOraClob;
}

void ReadValue(sqlite3_stmt* statement, int column, const TFieldDef& def, TVariant& out) {
    int storage = sqlite3_column_type(statement, column);
    if (storage == SQLITE_NULL) {
        out = TNull{};
        return;
    }
    switch (def.type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc: {
            auto value = ExactInteger(statement, column, storage);
            if (!value || !IntegerRange(def.type)->Contains(*value)) BadValue(def);
            out = static_cast<std::int32_t>(*value);
            return;
        }
        case ftLargeint: {
            auto value = ExactInteger(statement, column, storage);
            if (!value) BadValue(def);
            out = *value;
            return;
        }
        case ftFloat:
        case ftCurrency: {
            auto value = ExactDouble(statement, column, storage);
            if (!value) BadValue(def);
            out = *value;
            return;
        }
        case ftBCD: {
            std::optional<TBcd> value;
            if (storage == SQLITE_INTEGER) {
                auto integer = sqlite3_column_int64(statement, column);
                if (integer > std::numeric_limits<std::int64_t>::max() / kBcdScale ||
                    integer < std::numeric_limits<std::int64_t>::min() / kBcdScale) {
                    throw EDatabaseError(Format(msg::kFieldOutOfRange, {def.name}));
                }
                value = TBcd{integer * kBcdScale};
            } else if (storage == SQLITE_FLOAT) {
                value = BcdFromDouble(sqlite3_column_double(statement, column));
                if (!value) throw EDatabaseError(Format(msg::kFieldOutOfRange, {def.name}));
            } else if (storage == SQLITE_TEXT) {
                auto text = ColumnText(statement, column);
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
                auto text = Upper(ColumnText(statement, column));
                if (text == "TRUE" || text == "FALSE") {
                    out = text == "TRUE";
                    return;
                }
            }
            auto value = ExactInteger(statement, column, storage);
            if (!value || (*value != 0 && *value != 1)) BadValue(def);
            out = *value == 1;
            return;
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            if (storage != SQLITE_TEXT) BadValue(def);
            auto text = ColumnText(statement, column);
            auto value = ParseDateText(def.type, text);
            if (!value) BadValue(def);
            out = *value;
            return;
        }
        case ftVariant:
            switch (storage) {
                case SQLITE_INTEGER:
                    out = std::int64_t{sqlite3_column_int64(statement, column)};
                    return;
                case SQLITE_FLOAT:
                    out = sqlite3_column_double(statement, column);
                    return;
                case SQLITE_TEXT:
                    AssignText(out, ColumnText(statement, column));
                    return;
                default:
                    AssignBytes(out, ColumnBlob(statement, column));
                    return;
            }
        default:
            AssignBytes(out, ColumnBlob(statement, column));
            return;
    }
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

int BindValue(sqlite3_stmt* statement, int parameter, const TFieldDef& def, const TVariant& variant,
              TDateText& dateText) {
    return std::visit(
        [&](const auto& value) -> int {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, TNull>) {
                return sqlite3_bind_null(statement, parameter);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return sqlite3_bind_text64(statement, parameter, value.data(), value.size(), SQLITE_STATIC,
                                           SQLITE_UTF8);
            } else if constexpr (std::is_same_v<T, TBytes>) {
                if (value.data.empty()) return sqlite3_bind_zeroblob(statement, parameter, 0);
                return sqlite3_bind_blob64(statement, parameter, value.data.data(), value.data.size(), SQLITE_STATIC);
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(statement, parameter, value);
            } else if constexpr (std::is_same_v<T, bool>) {
                return sqlite3_bind_int(statement, parameter, value ? 1 : 0);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(statement, parameter, value);
            } else if constexpr (std::is_same_v<T, TBcd>) {
                if (value.units % kBcdScale == 0) {
                    return sqlite3_bind_int64(statement, parameter, value.units / kBcdScale);
                }
                return sqlite3_bind_double(statement, parameter, BcdToDouble(value));
            } else {
                // The column's own buffer outlives the step, so SQLite need not copy it.
                char* text = dateText.data();
                std::size_t length = WriteDateText(def.type, value, text);
                return sqlite3_bind_text(statement, parameter, text, static_cast<int>(length), SQLITE_STATIC);
            }
        },
        variant);
}

}  // namespace dbaccess::sqlite
