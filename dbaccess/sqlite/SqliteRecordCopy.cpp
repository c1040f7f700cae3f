#include "SqliteRecordCopy.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "SqliteCopyValue.h"
#include "dbaccess/Ascii.h"
#include "dbaccess/DateText.h"
#include "dbaccess/Waiting.h"

namespace dbaccess::sqlite {

namespace {

constexpr const char* kSavepoint = "traslado_registros";
// The proof tells how far it got every this many rows.
constexpr std::int64_t kProofStride = 1024;

// What the proof asks of one column's stored values.
struct TProvedColumn {
    TLane lane;
    const TFieldDef* def;  // the destination's
    bool nullAllowed;      // a null the rules leave a null: no default fills it, none is refused
};

// The declared types of a table, and what decides the order SQLite reads it in.
struct TShape {
    std::vector<std::string> declared;  // upper case, by column
    int keys = 0;
    bool integerKey = false;  // its one key is an INTEGER PRIMARY KEY: the rowid
    bool withoutRowid = false;
    std::string sql;  // upper case
};

bool Step(sqlite3_stmt* statement) {
    return sqlite3_step(statement) == SQLITE_ROW;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? text : "";
}

std::int64_t Count(TSqliteHandle& handle, const std::string& sql, const std::string& name) {
    TStatement statement = handle.Prepare(sql);
    sqlite3_bind_text(statement.get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    return Step(statement.get()) ? sqlite3_column_int64(statement.get(), 0) : -1;
}

TShape ReadShape(TSqliteHandle& handle, const std::string& name) {
    TShape shape;
    TStatement columns = handle.Prepare("SELECT type, pk FROM main.pragma_table_xinfo(?1)");
    sqlite3_bind_text(columns.get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    while (Step(columns.get())) {
        shape.declared.push_back(AsciiUppercase(ColumnText(columns.get(), 0)));
        if (sqlite3_column_int(columns.get(), 1) > 0) {
            ++shape.keys;
            shape.integerKey = shape.declared.back() == "INTEGER";
        }
    }
    shape.integerKey = shape.integerKey && shape.keys == 1;
    TStatement table = handle.Prepare("SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1");
    sqlite3_bind_text(table.get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (Step(table.get())) shape.sql = AsciiUppercase(ColumnText(table.get(), 0));
    TStatement list = handle.Prepare("SELECT wr FROM main.pragma_table_list WHERE schema = 'main' AND name = ?1");
    sqlite3_bind_text(list.get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    shape.withoutRowid = !Step(list.get()) || sqlite3_column_int(list.get(), 0) != 0;
    return shape;
}

// Whether nothing of the destination acts on a row as it goes in, nor on the
// table being refilled: no trigger, no reference either way, no check (a
// record copy takes a checked row on trust), text in UTF-8 as read.
bool TakesRecordsAsTheyAre(TSqliteHandle& handle, const std::string& name, const TShape& shape) {
    if (shape.sql.empty() || shape.sql.find("CHECK") != std::string::npos) return false;
    TStatement encoding = handle.Prepare("PRAGMA main.encoding");
    if (!Step(encoding.get()) || ColumnText(encoding.get(), 0) != "UTF-8") return false;
    return Count(handle,
                 "SELECT count(*) FROM main.sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE",
                 name) == 0 &&
           Count(handle, "SELECT count(*) FROM main.pragma_foreign_key_list(?1)", name) == 0 &&
           Count(handle,
                 "SELECT count(*) FROM main.sqlite_schema s, main.pragma_foreign_key_list(s.name) f "
                 "WHERE s.type = 'table' AND f.\"table\" = ?1 COLLATE NOCASE",
                 name) == 0;
}

// The length in steps of the first loop of `sql`'s program, the one over the
// source's rows: no row takes more steps than that, so the steps the statement
// has run, over this length, never count more rows than it has written. 0 when
// the program shows no such loop.
int LoopSteps(TSqliteHandle& handle, const std::string& sql) {
    TStatement explain = handle.Prepare("EXPLAIN " + sql);
    while (Step(explain.get())) {
        const std::string opcode = ColumnText(explain.get(), 1);
        const int address = sqlite3_column_int(explain.get(), 0);
        const int target = sqlite3_column_int(explain.get(), 3);
        if ((opcode == "Next" || opcode == "Prev") && target <= address) return address - target + 1;
    }
    return 0;
}

// What the proof must check of each column, when the two tables are alike
// enough that copying a record whole gives the row the rules give for values
// that prove: the columns pair one to one and in order, with the same declared
// types (so the same affinity), each pair in a lane, and SQLite reads the
// source in the order a copy row by row reads it (its rowid order).
std::optional<std::vector<TProvedColumn>> ProvedColumns(const TCopySource& source,
                                                        const TCopyDestination& destination,
                                                        const std::vector<TColumnPair>& pairs) {
    const std::size_t count = source.defs.size();
    if (count == 0 || pairs.size() != count || destination.defs.size() != count) return std::nullopt;
    std::vector<TProvedColumn> columns;
    for (std::size_t k = 0; k < count; ++k) {
        const TColumnPair& pair = pairs[k];
        if (pair.source != static_cast<int>(k) || pair.destination != static_cast<int>(k)) return std::nullopt;
        const TFieldDef& to = destination.defs[k];
        TLane lane = LaneOf(source.defs[k], to, pair.movesGenericValue);
        if (lane == lnNone) return std::nullopt;
        columns.push_back({lane, &to, !to.required && !to.readOnly && destination.hasDefault[k] == 0});
    }
    try {
        TShape from = ReadShape(source.handle, source.name);
        TShape to = ReadShape(destination.handle, destination.name);
        if (from.declared != to.declared || from.declared.size() != count || from.withoutRowid ||
            to.withoutRowid) {
            return std::nullopt;
        }
        if (!source.orderBy.empty() && !from.integerKey) return std::nullopt;
        if (!TakesRecordsAsTheyAre(destination.handle, destination.name, to)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return columns;
}

// Whether one stored value is exactly what reading, moving and writing it by
// the pair's lane would store (PassedAsStored in SqliteCopyValue.cpp hands such
// a value back as it is; a date text must also be written as it reads).
bool Proves(const TProvedColumn& column, sqlite3_stmt* row, int index, TDateText& dateText) {
    const int storage = sqlite3_column_type(row, index);
    if (storage == SQLITE_NULL) return column.nullAllowed;
    switch (column.lane) {
        case lnInteger32: {
            if (storage != SQLITE_INTEGER) return false;
            const std::int64_t integer = sqlite3_column_int64(row, index);
            return integer >= INT32_MIN && integer <= INT32_MAX;
        }
        case lnInteger:
            return storage == SQLITE_INTEGER;
        case lnReal:
            return storage == SQLITE_FLOAT;
        case lnText:
            return storage == SQLITE_TEXT;
        case lnSizedText: {
            if (storage != SQLITE_TEXT) return false;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, index));
            const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(row, index));
            return bytes <= static_cast<std::size_t>(column.def->size) && !std::memchr(text, 0, bytes);
        }
        case lnDateText: {
            if (storage != SQLITE_TEXT) return false;
            const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(row, index)),
                                        static_cast<std::size_t>(sqlite3_column_bytes(row, index)));
            auto read = ParseDateText(column.def->type, text);
            return read && std::string_view(dateText.data(), WriteDateText(column.def->type, *read, dateText.data())) ==
                               text;
        }
        case lnNone:
            break;
    }
    return false;
}

// The proof, on a thread and a read-only connection of its own: every stored
// value of the source, read in any order, proves.
class TProof {
public:
    TProof(const std::string& path, std::string select, std::vector<TProvedColumn> columns)
        : m_path(path), m_select(std::move(select)), m_columns(std::move(columns)), m_thread([this] { Run(); }) {}
    ~TProof() {
        Stop();
        m_thread.join();
    }
    TProof(const TProof&) = delete;
    TProof& operator=(const TProof&) = delete;

    std::int64_t Rows() const { return m_rows.load(std::memory_order_relaxed); }
    bool Done() const { return m_done.load(std::memory_order_acquire); }
    // Once Done: whether every value proved.
    bool Held() const { return m_held; }
    void Stop() { m_stop.store(true, std::memory_order_relaxed); }

private:
    void Run() noexcept {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 3000);
            m_held = Prove(db);
        }
        sqlite3_close_v2(db);
        m_done.store(true, std::memory_order_release);
    }

    bool Prove(sqlite3* db) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, m_select.c_str(), static_cast<int>(m_select.size()), &raw, nullptr) != SQLITE_OK) {
            return false;
        }
        TStatement select(raw);
        TDateText dateText{};
        std::int64_t rows = 0;
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            for (std::size_t k = 0; k < m_columns.size(); ++k) {
                if (!Proves(m_columns[k], raw, static_cast<int>(k), dateText)) return false;
            }
            if (++rows % kProofStride == 0) {
                m_rows.store(rows, std::memory_order_relaxed);
                if (m_stop.load(std::memory_order_relaxed)) return false;
            }
        }
        m_rows.store(rows, std::memory_order_relaxed);
        return rc == SQLITE_DONE;
    }

    std::string m_path;
    std::string m_select;
    std::vector<TProvedColumn> m_columns;
    std::atomic<std::int64_t> m_rows{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    bool m_held = false;
    std::thread m_thread;  // last: it starts on the members above
};

}  // namespace

TRecordCopy CopyRecords(const TCopySource& source, const TCopyDestination& destination,
                        const std::vector<TColumnPair>& pairs, const std::string& schema, TPairTransfer& transfer) {
    if (&source.handle == &destination.handle) return rcNotTried;
    std::optional<std::vector<TProvedColumn>> columns = ProvedColumns(source, destination, pairs);
    if (!columns) return rcNotTried;
    TSqliteHandle& handle = destination.handle;
    std::string select = "SELECT ";
    for (std::size_t k = 0; k < source.defs.size(); ++k) {
        select += (k > 0 ? ", " : "") + QuoteIdentifier(source.defs[k].name);
    }
    select += " FROM " + QuoteIdentifier(source.name);
    const std::string sql = "INSERT INTO main." + QuoteIdentifier(destination.name) + " SELECT * FROM " +
                            QuoteIdentifier(schema) + "." + QuoteIdentifier(source.name);
    TStatement insert;
    int loopSteps = 0;
    try {
        insert = handle.Prepare(sql);
        loopSteps = LoopSteps(handle, sql);
    } catch (const std::exception&) {
        return rcNotTried;
    }
    handle.Execute(std::string("SAVEPOINT ") + kSavepoint);

    int rc = SQLITE_OK;
    bool stopped = false;
    bool held = false;
    std::int64_t told = 0;
    {
        const std::uint64_t stepsBefore = StepsRunOnThisThread();
        TProof proof(source.handle.CanonicalPath(), select, std::move(*columns));
        // The copy's report counts the rows both SQLite's statement (by the
        // steps it ran) and the proof have got past, so that it runs ahead of
        // neither. A stop cannot end SQLite's statement without ending the
        // transaction: it ends the proof, and the records go back once the
        // statement ends.
        TWaitScope report([&] {
            std::int64_t rows = proof.Rows();
            if (loopSteps > 0) {
                const std::uint64_t steps = StepsRunOnThisThread() - stepsBefore;
                rows = std::min(rows, static_cast<std::int64_t>(steps / static_cast<std::uint64_t>(loopSteps)));
            }
            try {
                transfer.RowsCopied(std::max<std::int64_t>(rows - told, 0));
                told = std::max(rows, told);
            } catch (...) {
                stopped = true;
                proof.Stop();
                throw;
            }
        });
        rc = sqlite3_step(insert.get());
        while (!proof.Done()) {
            try {
                WhileWaiting();
            } catch (...) {
                // Kept in `stopped`.
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        held = proof.Held();
    }
    const std::int64_t rowsIn = sqlite3_changes64(handle.Db());
    insert.reset();
    if (rc == SQLITE_DONE && held && !stopped) {
        handle.Execute(std::string("RELEASE ") + kSavepoint);
        transfer.RowsCopied(rowsIn - told);
        return rcCopied;
    }
    // Some failures end the whole transaction: nothing is left to take back.
    if (sqlite3_get_autocommit(handle.Db())) handle.ThrowWriteError(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    handle.Execute(std::string("ROLLBACK TO ") + kSavepoint);
    handle.Execute(std::string("RELEASE ") + kSavepoint);
    return stopped ? rcStopped : rcTakenBack;
}

}  // namespace dbaccess::sqlite
