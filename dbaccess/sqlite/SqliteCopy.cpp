#include "SqliteCopy.h"

#include <exception>
#include <memory>
#include <string>

#include "SqliteCopyValue.h"
#include "SqliteRecordCopy.h"
#include "dbaccess/Ascii.h"

namespace dbaccess::sqlite {

namespace {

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

bool CanCopyInSqlite(const TCopySource& source, const TCopyDestination& destination,
                     const std::vector<TColumnPair>& pairs) {
    if (&source.handle == &destination.handle && source.name == destination.name) return false;
    const auto& defs = destination.defs;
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

bool CopyInSqlite(const TCopySource& source, const TCopyDestination& destination,
                  const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) {
    TSqliteHandle& handle = destination.handle;
    std::string schema = "main";
    if (&source.handle != &handle) {
        // The attached file takes no lock: the source's own read keeps other
        // programs from writing while SQLite reads it. A file that keeps a log
        // is read with its log only by a connection of its own.
        if (!source.holdsRead) return false;
        if (std::string mode = JournalMode(source.handle); mode.empty() || mode == "wal") return false;
        if (!handle.AttachSource(source.handle.CanonicalPath())) return false;
        schema = TSqliteHandle::kSourceSchema;
    }
    switch (CopyRecords(source, destination, pairs, schema, transfer)) {
        case rcCopied:
            return true;
        case rcStopped:
            return false;
        case rcNotTried:
        case rcTakenBack:
            break;
    }

    TCopyState state{transfer, {}, nullptr};
    std::string names;
    std::string values;
    std::string checks;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const auto sourceColumn = static_cast<std::size_t>(pairs[k].source);
        const auto destinationColumn = static_cast<std::size_t>(pairs[k].destination);
        const TFieldDef& from = source.defs[sourceColumn];
        const TFieldDef& to = destination.defs[destinationColumn];
        auto& pair = state.pairs.emplace_back(std::make_unique<TPairState>(
            state, from, source.readKinds[sourceColumn], to, destination.hasDefault[destinationColumn] != 0));
        pair->index = k;
        pair->lane = LaneOf(from, to, pairs[k].movesGenericValue);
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
    std::string sql = "INSERT INTO " + QuoteIdentifier(destination.name) + " (" + names + ") SELECT " + values +
                      " FROM " + QuoteIdentifier(schema) + "." + QuoteIdentifier(source.name) + checks +
                      source.orderBy;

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
