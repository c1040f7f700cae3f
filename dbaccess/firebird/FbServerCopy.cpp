/*
 * Decides whether a copy between two tables can run inside the server, then runs it:
 * CanCopyInServer checks the database, the source key and every column pair, and CopyInServer
 * builds one INSERT ... SELECT that it executes once per key run in the destination session's
 * transaction, reporting each run's rows.
 */
#include "FbServerCopy.h"

#include <string>

#include "FbKeyRuns.h"
#include "FbTable.h"
#include "dbaccess/Text.h"

namespace dbaccess::firebird {

namespace {

// The catalog's codes of the types read as text.
constexpr int kChar = 14;
constexpr int kVarchar = 37;
constexpr int kBlob = 261;
constexpr int kTextBlob = 1;

bool ReadAsText(const TFbColumn& column) {
    return column.fieldType == kChar || column.fieldType == kVarchar ||
           (column.fieldType == kBlob && column.subType == kTextBlob);
}

// A column with rule vrUnknown never counts as alike, whatever its type.
bool StoredAlike(const TFbColumn& from, const TFbColumn& to) {
    return from.fieldType == to.fieldType && from.subType == to.subType && from.scale == to.scale &&
           from.byteLength == to.byteLength && from.charset == to.charset && from.rule != vrUnknown;
}

}  // namespace

bool CanCopyInServer(const TFbTable& source, const TFbTable& destination, const std::vector<TColumnPair>& pairs) {
    if (source.Session().DatabaseKey() != destination.Session().DatabaseKey()) return false;
    // Copying a table onto itself is refused; so is a source whose key the runs cannot walk.
    if (source.Relation() == destination.Relation() || !IntegerKey(source.Columns())) return false;
    std::vector<char> paired(destination.Columns().size(), 0);
    for (const TColumnPair& pair : pairs) {
        const TFbColumn& from = source.Columns()[static_cast<std::size_t>(pair.source)];
        const TFbColumn& to = destination.Columns()[static_cast<std::size_t>(pair.destination)];
        // One flag per destination column: a second pair aimed at the same column refuses the
        // copy.
        char& seen = paired[static_cast<std::size_t>(pair.destination)];
        if (seen || !pair.movesGenericValue || !StoredAlike(from, to) || to.def.readOnly) return false;
        seen = 1;
        if (ReadAsText(from) && from.charset == kCharsetNone) return false;
        // A null the copy leaves out gets the default; the server would write it.
        if (to.hasDefault && !from.notNull) return false;
    }
    // No pairs, nothing to copy: false.
    return !pairs.empty();
}

bool CopyInServer(TFbTable& source, TFbTable& destination, const std::vector<TColumnPair>& pairs,
                  TPairTransfer& transfer) {
    TFbSession& session = destination.Session();
    // Called only after CanCopyInServer said yes, which makes IntegerKey non-null here.
    const TFbColumn& key = *IntegerKey(source.Columns());
    std::string names;
    std::string values;
    for (const TColumnPair& pair : pairs) {
        names += (names.empty() ? "" : ", ") +
                 QuoteIdentifier(destination.Columns()[static_cast<std::size_t>(pair.destination)].def.name);
        values += (values.empty() ? "" : ", ") +
                  QuoteIdentifier(source.Columns()[static_cast<std::size_t>(pair.source)].def.name);
    }
    // With pairs A to X and B to Y this reads INSERT INTO DST (X, Y) SELECT A, B FROM SRC WHERE,
    // names quoted, and each run adds its condition and the order.
    const std::string insert = "INSERT INTO " + QuoteIdentifier(destination.Relation()) + " (" + names + ") SELECT " +
                               values + " FROM " + QuoteIdentifier(source.Relation()) + " WHERE ";
    const std::string order = " ORDER BY " + QuoteIdentifier(key.def.name);
    bool copied = true;
    ForEachKeyRun(session, source.Relation(), key, [&](const std::string& condition, std::int64_t rows) {
        // Names from the catalog, quoted.
        const std::string sql = insert + condition + order;
        TFbStatus status;
        session.Execute(session.Transaction(), sql, status);
        if (status.Failed()) {
            // A lost connection leaves as an exception; any other refusal ends the walk with
            // false.
            if (IsConnectionLost(status)) status.Check(destination.Relation());
            copied = false;
            return false;
        }
        transfer.RowsCopied(rows);
        return true;
    });
    return copied;
}

}  // namespace dbaccess::firebird
