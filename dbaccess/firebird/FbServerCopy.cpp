#include "FbServerCopy.h"

#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "FbTable.h"
#include "dbaccess/Text.h"

namespace dbaccess::firebird {

namespace {

// The catalog's codes of the types read as text, and of integer keys.
constexpr int kChar = 14;
constexpr int kVarchar = 37;
constexpr int kBlob = 261;
constexpr int kSmallint = 7;
constexpr int kInteger = 8;
constexpr int kBigint = 16;
constexpr int kTextBlob = 1;

// A run takes about this long, from this many rows up to that many.
constexpr std::chrono::milliseconds kRunTime{500};
constexpr std::int64_t kFirstRunRows = 2000;
constexpr std::int64_t kMostRunRows = 200000;

bool ReadAsText(const TFbColumn& column) {
    return column.fieldType == kChar || column.fieldType == kVarchar ||
           (column.fieldType == kBlob && column.subType == kTextBlob);
}

bool StoredAlike(const TFbColumn& from, const TFbColumn& to) {
    return from.fieldType == to.fieldType && from.subType == to.subType && from.scale == to.scale &&
           from.byteLength == to.byteLength && from.charset == to.charset && from.rule != vrUnknown;
}

// The source's key column, when it is one integer column.
const TFbColumn* IntegerKey(const std::vector<TFbColumn>& columns) {
    const TFbColumn* key = nullptr;
    for (const auto& column : columns) {
        if (column.keyPosition == 0) continue;
        if (key) return nullptr;
        key = &column;
    }
    if (!key || key->scale != 0) return nullptr;
    return key->fieldType == kSmallint || key->fieldType == kInteger || key->fieldType == kBigint ? key : nullptr;
}

}  // namespace

bool CanCopyInServer(const TFbTable& source, const TFbTable& destination, const std::vector<TColumnPair>& pairs) {
    if (source.Session().DatabaseKey() != destination.Session().DatabaseKey()) return false;
    if (source.Relation() == destination.Relation() || !IntegerKey(source.Columns())) return false;
    std::vector<char> paired(destination.Columns().size(), 0);
    for (const TColumnPair& pair : pairs) {
        const TFbColumn& from = source.Columns()[static_cast<std::size_t>(pair.source)];
        const TFbColumn& to = destination.Columns()[static_cast<std::size_t>(pair.destination)];
        char& seen = paired[static_cast<std::size_t>(pair.destination)];
        if (seen || !pair.movesGenericValue || !StoredAlike(from, to) || to.def.readOnly) return false;
        seen = 1;
        if (ReadAsText(from) && from.charset == kCharsetNone) return false;
        // A null the copy leaves out gets the default; the server would write it.
        if (to.hasDefault && !from.notNull) return false;
    }
    return !pairs.empty();
}

bool CopyInServer(TFbTable& source, TFbTable& destination, const std::vector<TColumnPair>& pairs,
                  TPairTransfer& transfer) {
    TFbSession& session = destination.Session();
    const TFbColumn& key = *IntegerKey(source.Columns());
    std::string names;
    std::string values;
    for (const TColumnPair& pair : pairs) {
        names += (names.empty() ? "" : ", ") +
                 QuoteIdentifier(destination.Columns()[static_cast<std::size_t>(pair.destination)].def.name);
        values += (values.empty() ? "" : ", ") +
                  QuoteIdentifier(source.Columns()[static_cast<std::size_t>(pair.source)].def.name);
    }
    const std::string keyName = QuoteIdentifier(key.def.name);
    const std::string insert = "INSERT INTO " + QuoteIdentifier(destination.Relation()) + " (" + names + ") SELECT " +
                               values + " FROM " + QuoteIdentifier(source.Relation()) + " WHERE " + keyName + " <= ";

    std::optional<std::int64_t> after;
    std::int64_t runRows = kFirstRunRows;
    for (;;) {
        const auto started = std::chrono::steady_clock::now();
        TKeyRun run = NextKeyRun(session, source.Relation(), key.def.name, after, runRows);
        if (run.rows == 0) return true;
        // Names from the catalog, quoted; the keys are numbers the server gave.
        const std::string sql = insert + std::to_string(run.lastKey) +
                                (after ? " AND " + keyName + " > " + std::to_string(*after) : "") + " ORDER BY " +
                                keyName;
        TFbStatus status;
        session.Watched([&] {
            session.Attachment()->execute(&status, session.Transaction(), static_cast<unsigned>(sql.size()),
                                          sql.c_str(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        });
        if (status.Failed()) {
            if (IsConnectionLost(status)) status.Check(destination.Relation());
            return false;
        }
        transfer.RowsCopied(run.rows);
        after = run.lastKey;
        const auto took = std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
        runRows = std::clamp<std::int64_t>(run.rows * std::chrono::microseconds(kRunTime).count() / took,
                                           kFirstRunRows, kMostRunRows);
    }
}

}  // namespace dbaccess::firebird
