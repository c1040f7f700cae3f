#include "dbaccess/Ascii.h"
#include "SqliteCopy.h"

#include <cctype>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "SqliteTable.h"
#include "SqliteValues.h"
#include "dbaccess/DateText.h"
#include "dbaccess/Engine.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Field.h"
#include "dbaccess/Messages.h"

namespace dbaccess::sqlite {

namespace {

// One function a pair, named by this and the pair's number.
constexpr const char* kValueFunction = "traslado_valor_";

// The destination column of one pair, written apart from any row.
class TPairColumn final : public TColumnWrite {
public:
    explicit TPairColumn(const TFieldDef& def) : m_def(def) {}
    const TFieldDef& Def() const override { return m_def; }
    TVariant& Slot() override {
        // Only that it fails matters: a copy row by row tells how.
        if (m_def.readOnly) throw EDatabaseError(Format(msg::kFieldReadOnly, {m_def.name}));
        return m_slot;
    }
    const TVariant& Value() const { return m_slot; }

private:
    const TFieldDef& m_def;
    TVariant m_slot;
};

struct TCopyState;

// The stored values that are already exactly what reading, moving and writing
// them would give SQLite, which then gets them back without our conversions.
// Only for a pair that moves the generic value between columns of one type code.
enum TLane {
    lnNone,
    lnInteger32,  // an integer within 32 bits
    lnInteger,    // any integer
    lnReal,       // any double: SQLite never stores a NaN, the one a write refuses
    lnText,       // any text: memos are neither cut nor checked
    lnSizedText,  // a text without NULs within the column's size in bytes, so within it in characters
    lnDateText,   // a date or time text that reads, and is written back as it reads
};

TLane LaneOf(const TFieldDef& from, const TFieldDef& to, bool generic) {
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
            return to.size > 0 ? lnSizedText : lnNone;
        case ftDate:
        case ftTime:
        case ftDateTime:
            return lnDateText;
        default:
            return lnNone;
    }
}

// Hands back a value of the pair's lane as a write would give it; false for
// any other, which then takes the whole way.
bool PassedAsStored(sqlite3_context* context, const TFieldDef& def, TLane lane, sqlite3_value* value,
                    TDateText& dateText) {
    const int storage = sqlite3_value_type(value);
    switch (lane) {
        case lnInteger32: {
            if (storage != SQLITE_INTEGER) return false;
            std::int64_t integer = sqlite3_value_int64(value);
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
            sqlite3_result_text64(context, reinterpret_cast<const char*>(text),
                                  static_cast<sqlite3_uint64>(sqlite3_value_bytes(value)), SQLITE_TRANSIENT,
                                  SQLITE_UTF8);
            return true;
        }
        case lnSizedText: {
            if (storage != SQLITE_TEXT) return false;
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(value));
            if (bytes > static_cast<std::size_t>(def.size) || std::memchr(text, 0, bytes)) return false;
            sqlite3_result_text64(context, text, bytes, SQLITE_TRANSIENT, SQLITE_UTF8);
            return true;
        }
        case lnDateText: {
            if (storage != SQLITE_TEXT) return false;
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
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

struct TPairState {
    TPairState(TCopyState& copyState, const TFieldDef& sourceField, TReadKind sourceKind, const TFieldDef& destinationField, bool hasDefault)
        : state(copyState),
          sourceDef(sourceField),
          readKind(sourceKind),
          destinationDef(destinationField),
          // A row by row copy leaves the column unwritten for a null: the table
          // then fills in its default, or refuses a required column.
          nullRefused(!destinationField.readOnly && (destinationField.required || hasDefault)),
          column(destinationField),
          write(column) {}

    TCopyState& state;
    const TFieldDef& sourceDef;
    TReadKind readKind;
    const TFieldDef& destinationDef;
    bool nullRefused;
    TVariant value;  // the source's, as read
    TPairColumn column;
    TFieldWrite write;
    TDateText dateText;
    std::size_t index = 0;  // in the copy's pairs
    TLane lane = lnNone;
    bool startsRow = false;  // the function SQLite calls first on each row
};

struct TCopyState {
    TPairTransfer& transfer;
    std::vector<std::unique_ptr<TPairState>> pairs;
    std::exception_ptr stop;  // what RowStarting threw
};

// The value of one pair on the current row, or a failure of the statement.
void ValueFunction(sqlite3_context* context, int /*count*/, sqlite3_value** arguments) {
    TPairState& pair = *static_cast<TPairState*>(sqlite3_user_data(context));
    TCopyState& state = pair.state;
    if (pair.startsRow) {
        try {
            state.transfer.RowStarting();
        } catch (...) {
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
        state.transfer.Transfer(pair.index, source, pair.write);
        CheckStorable(pair.destinationDef, pair.column.Value());
        ResultValue(context, pair.destinationDef, pair.column.Value(), pair.dateText);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "value", -1);
    }
}

std::string FunctionName(std::size_t pair) {
    return kValueFunction + std::to_string(pair);
}

// Our functions exist on the connection only while its copy runs: they point at its state.
class TRegisteredFunctions {
public:
    TRegisteredFunctions(sqlite3* db, TCopyState& state) : m_db(db), m_count(state.pairs.size()) {
        // Direct only: no trigger or view of the file can call them.
        const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
        for (std::size_t k = 0; k < m_count; ++k) {
            if (sqlite3_create_function_v2(db, FunctionName(k).c_str(), 1, flags, state.pairs[k].get(), ValueFunction,
                                           nullptr, nullptr, nullptr) != SQLITE_OK) {
                m_registered = false;
            }
        }
    }
    ~TRegisteredFunctions() {
        for (std::size_t k = 0; k < m_count; ++k) {
            sqlite3_create_function_v2(m_db, FunctionName(k).c_str(), 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
        }
    }
    TRegisteredFunctions(const TRegisteredFunctions&) = delete;
    TRegisteredFunctions& operator=(const TRegisteredFunctions&) = delete;
    bool Registered() const { return m_registered; }

private:
    sqlite3* m_db;
    std::size_t m_count;
    bool m_registered = true;
};

std::string JournalMode(TSqliteHandle& handle) {
    try {
        TStatement statement = handle.Prepare("PRAGMA journal_mode");
        if (sqlite3_step(statement.get()) != SQLITE_ROW) return {};
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        return AsciiLowercase(text ? text : "");
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

bool CanCopyInSqlite(const TSqliteTable& source, const TSqliteTable& destination,
                     const std::vector<TColumnPair>& pairs) {
    if (PlainPaths() || (&source.Handle() == &destination.Handle() && source.Name() == destination.Name())) {
        return false;
    }
    const auto& defs = destination.FieldDefs();
    std::vector<char> paired(defs.size(), 0);
    bool writes = false;
    for (const TColumnPair& pair : pairs) {
        char& seen = paired[static_cast<std::size_t>(pair.destination)];
        if (seen) return false;
        seen = 1;
        if (!defs[static_cast<std::size_t>(pair.destination)].readOnly) writes = true;
    }
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].required && !paired[i]) return false;
    }
    return writes;
}

bool CopyInSqlite(TSqliteTable& source, TSqliteTable& destination, const std::vector<TColumnPair>& pairs,
                  TPairTransfer& transfer) {
    TSqliteHandle& handle = destination.Handle();
    std::string schema = "main";
    if (&source.Handle() != &handle) {
        // The attached file takes no lock: the source's own read keeps other
        // programs from writing while SQLite reads it. A file that keeps a log
        // is read with its log only by a connection of its own.
        if (!source.HoldsRead()) return false;
        if (std::string mode = JournalMode(source.Handle()); mode.empty() || mode == "wal") return false;
        if (!handle.AttachSource(source.Handle().CanonicalPath())) return false;
        schema = TSqliteHandle::kSourceSchema;
    }

    TCopyState state{transfer, {}, nullptr};
    std::string names;
    std::string values;
    std::string checks;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const TFieldDef& from = source.FieldDefs()[static_cast<std::size_t>(pairs[k].source)];
        const TFieldDef& to = destination.FieldDefs()[static_cast<std::size_t>(pairs[k].destination)];
        auto& pair = state.pairs.emplace_back(std::make_unique<TPairState>(
            state, from, source.ReadKindOf(pairs[k].source), to, destination.HasDefault(pairs[k].destination)));
        pair->index = k;
        pair->lane = LaneOf(from, to, transfer.MovesGenericValue(k));
        const std::string column = QuoteIdentifier(from.name);
        std::string call = FunctionName(k) + "(" + column + ")";
        // A column nobody may write takes no value; a copy row by row fails at the first one.
        if (to.readOnly) {
            checks += (checks.empty() ? " WHERE " : " AND ") + call + " IS NULL";
            continue;
        }
        if (!names.empty()) {
            names += ", ";
            values += ", ";
        }
        names += QuoteIdentifier(to.name);
        values += call;
    }
    // SQLite tests the WHERE clause before it works out the values.
    for (const auto& pair : state.pairs) {
        if (pair->destinationDef.readOnly == !checks.empty()) {
            pair->startsRow = true;
            break;
        }
    }
    // The source's own order, so that rows arrive as a copy row by row sends them.
    std::string sql = "INSERT INTO " + QuoteIdentifier(destination.Name()) + " (" + names + ") SELECT " + values +
                      " FROM " + QuoteIdentifier(schema) + "." + QuoteIdentifier(source.Name()) + checks +
                      source.OrderBy();

    sqlite3* db = handle.Db();
    TRegisteredFunctions functions(db, state);
    if (!functions.Registered()) return false;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) return false;
    TStatement statement(raw);
    int rc = sqlite3_step(raw);
    if (state.stop) std::rethrow_exception(state.stop);
    if (rc == SQLITE_DONE) return true;
    // Some failures end the whole transaction: nothing is left to copy again in.
    if (sqlite3_get_autocommit(db)) handle.ThrowWriteError(rc);
    return false;
}

}  // namespace dbaccess::sqlite
