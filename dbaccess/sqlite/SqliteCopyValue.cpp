/*
 * Supplies the SQL functions that an INSERT ... SELECT calls once per pair for each source value,
 * so the copy inside SQLite reads, converts and writes values as a row-by-row copy would.
 * TRegisteredFunctions registers one function per TPairState, named by FunctionName, with that
 * state as user data, and unregisters them all when destroyed. On each call, ValueFunction first
 * lets the row's starting pair tell the transfer, then tries PassedAsStored for values already in
 * written form. Otherwise it reads the value, handles nulls and read-only columns, transfers it
 * into the pair's TPairColumn and returns the checked result. A throw from RowStarting is kept in
 * TCopyState::stop, while any other failure becomes an SQL error that ends the statement.
 */
#include "SqliteCopyValue.h"

#include <cstring>

#include "dbaccess/DateText.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::sqlite {

namespace {

// One function a pair, named by this and the pair's number.
constexpr const char* kValueFunction = "traslado_valor_";

// Hands back a value of the pair's lane as a write would give it; false for
// any other, which then takes the whole way.
bool PassedAsStored(sqlite3_context* context, const TFieldDef& def, TLane lane, sqlite3_value* value,
                    TDateText& dateText) {
    const int storage = sqlite3_value_type(value);
    switch (lane) {
        case lnInteger32: {
            // Each lane accepts only its own storage class: an ftInteger pair given the text "12"
            // takes the full conversion.
            if (storage != SQLITE_INTEGER) return false;
            std::int64_t integer = sqlite3_value_int64(value);
            // A value such as 3000000000 leaves the lane, and the full conversion decides what
            // happens to it.
            if (integer < INT32_MIN || integer > INT32_MAX) return false;
            sqlite3_result_int64(context, integer);
            return true;
        }
        case lnInteger:
            if (storage != SQLITE_INTEGER) return false;
            sqlite3_result_int64(context, sqlite3_value_int64(value));
            return true;
        case lnReal:
            if (storage != SQLITE_FLOAT) return false;
            sqlite3_result_double(context, sqlite3_value_double(value));
            return true;
        case lnText: {
            if (storage != SQLITE_TEXT) return false;
            const unsigned char* text = sqlite3_value_text(value);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the argument's buffer belongs to
            // the current row.
            sqlite3_result_text64(context, reinterpret_cast<const char*>(text),
                                  static_cast<sqlite3_uint64>(sqlite3_value_bytes(value)), SQLITE_TRANSIENT,
                                  SQLITE_UTF8);
            return true;
        }
        case lnSizedText: {
            if (storage != SQLITE_TEXT) return false;
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(value));
            // The byte count bounds the character count: with def.size 10, a 10-byte text passes
            // and an 11-byte one does not.
            if (bytes > static_cast<std::size_t>(def.size) || std::memchr(text, 0, bytes)) return false;
            sqlite3_result_text64(context, text, bytes, SQLITE_TRANSIENT, SQLITE_UTF8);
            return true;
        }
        case lnDateText: {
            if (storage != SQLITE_TEXT) return false;
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            // Text that does not parse takes the full conversion; parsed text is rewritten into
            // the form a write produces.
            auto read = ParseDateText(def.type, {text, static_cast<std::size_t>(sqlite3_value_bytes(value))});
            if (!read) return false;
            std::size_t length = WriteDateText(def.type, *read, dateText.data());
            sqlite3_result_text64(context, dateText.data(), length, SQLITE_STATIC, SQLITE_UTF8);
            return true;
        }
        case lnNone:
            return false;
    }
    return false;
}

// The value of one pair on the current row, or a failure of the statement.
void ValueFunction(sqlite3_context* context, int /*count*/, sqlite3_value** arguments) {
    TPairState& pair = *static_cast<TPairState*>(sqlite3_user_data(context));
    TCopyState& state = pair.state;
    // CopyInSqlite marks exactly one pair, the one whose function SQLite calls first, so
    // RowStarting runs once a row.
    if (pair.startsRow) {
        try {
            state.transfer.RowStarting();
        } catch (...) {
            // The exception is not thrown through SQLite; CopyInSqlite rethrows it once
            // sqlite3_step returns.
            state.stop = std::current_exception();
            sqlite3_result_error(context, "stop", -1);
            return;
        }
    }
    if (PassedAsStored(context, pair.destinationDef, pair.lane, arguments[0], pair.dateText)) return;
    try {
        ReadStored(pair.sourceDef, StoredValue(arguments[0], pair.readKind), pair.value);
        // A column nobody may write lets only nulls by, which filter no row out.
        if (pair.destinationDef.readOnly && !IsNull(pair.value)) pair.column.Slot();
        if (IsNull(pair.value)) {
            if (pair.nullRefused) throw EDatabaseError(Format(msg::kFieldRequired, {pair.destinationDef.name}));
            sqlite3_result_null(context);
            return;
        }
        TFieldValue source(pair.sourceDef, pair.value);
        // The transfer writes through pair.write into pair.column, whose slot CheckStorable and
        // ResultValue then read.
        state.transfer.Transfer(pair.index, source, pair.write);
        CheckStorable(pair.destinationDef, pair.column.Value());
        ResultValue(context, pair.destinationDef, pair.column.Value(), pair.dateText);
    } catch (const std::exception& error) {
        // The text becomes the statement's failure, and CopyInSqlite decides from the transaction
        // state whether to throw it.
        sqlite3_result_error(context, error.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "value", -1);
    }
}

}  // namespace

TVariant& TPairColumn::Slot() {
    // Only that it fails matters: a copy row by row tells how.
    if (m_def.readOnly) throw EDatabaseError(Format(msg::kFieldReadOnly, {m_def.name}));
    return m_slot;
}

TLane LaneOf(const TFieldDef& from, const TFieldDef& to, bool generic) {
    // Only an unchanged generic value between equal types into a writable column can use a lane;
    // ftInteger into ftLargeint gets lnNone.
    if (!generic || from.type != to.type || to.readOnly) return lnNone;
    switch (from.type) {
        case ftInteger:
        case ftAutoInc:
            return lnInteger32;
        case ftLargeint:
            return lnInteger;
        case ftFloat:
        case ftCurrency:
            return lnReal;
        case ftMemo:
        case ftFmtMemo:
            return lnText;
        case ftString:
            // A string column with no positive size gives no bound to check against.
            return to.size > 0 ? lnSizedText : lnNone;
        case ftDate:
        case ftTime:
        case ftDateTime:
            return lnDateText;
        default:
            return lnNone;
    }
}

std::string FunctionName(std::size_t pair) {
    return kValueFunction + std::to_string(pair);
}

TRegisteredFunctions::TRegisteredFunctions(sqlite3* db, TCopyState& state) : m_db(db), m_count(state.pairs.size()) {
    const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    for (std::size_t k = 0; k < m_count; ++k) {
        if (sqlite3_create_function_v2(db, FunctionName(k).c_str(), 1, flags, state.pairs[k].get(), ValueFunction,
                                       nullptr, nullptr, nullptr) != SQLITE_OK) {
            // One failure marks the whole set, yet the loop still registers the rest, all of which
            // the destructor removes.
            m_registered = false;
        }
    }
}

TRegisteredFunctions::~TRegisteredFunctions() {
    for (std::size_t k = 0; k < m_count; ++k) {
        // Null function pointers delete the function of that name and argument count.
        sqlite3_create_function_v2(m_db, FunctionName(k).c_str(), 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
    }
}

}  // namespace dbaccess::sqlite
