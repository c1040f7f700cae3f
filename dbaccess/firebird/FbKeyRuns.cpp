/*
 * Picks out a one-column integer primary key and walks a table along it in runs: each run asks
 * NextKeyRun for the rows past the last key, hands the caller a range condition, and sizes the
 * next run from how long this one took.
 */
#include "FbKeyRuns.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "dbaccess/Text.h"

namespace dbaccess::firebird {

namespace {

// The catalog's codes of the integer types.
constexpr int kSmallint = 7;
constexpr int kInteger = 8;
constexpr int kBigint = 16;

// A run takes about this long, from this many rows up to that many.
constexpr std::chrono::milliseconds kRunTime{500};
constexpr std::int64_t kFirstRunRows = 2000;
constexpr std::int64_t kMostRunRows = 200000;

}  // namespace

const TFbColumn* IntegerKey(const std::vector<TFbColumn>& columns) {
    const TFbColumn* key = nullptr;
    for (const auto& column : columns) {
        if (column.keyPosition == 0) continue;
        // A second key column means a compound key, which the runs cannot walk.
        if (key) return nullptr;
        key = &column;
    }
    if (!key || key->scale != 0) return nullptr;
    return key->fieldType == kSmallint || key->fieldType == kInteger || key->fieldType == kBigint ? key : nullptr;
}

void ForEachKeyRun(TFbSession& session, const std::string& relation, const TFbColumn& key,
                   const std::function<bool(const std::string& condition, std::int64_t rows)>& run) {
    const std::string keyName = QuoteIdentifier(key.def.name);
    std::optional<std::int64_t> after;
    std::int64_t runRows = kFirstRunRows;
    for (;;) {
        const auto started = std::chrono::steady_clock::now();
        TKeyRun next = NextKeyRun(session, relation, key.def.name, after, runRows);
        if (next.rows == 0) return;
        // The keys are numbers the server gave.
        const std::string condition = keyName + " <= " + std::to_string(next.lastKey) +
                                      (after ? " AND " + keyName + " > " + std::to_string(*after) : "");
        // The first run is bounded above only, as in key <= 2000; once it ended at 2000, the next
        // reads key <= 4100 AND key > 2000.
        if (!run(condition, next.rows)) return;
        after = next.lastKey;
        // At least one microsecond, so the division below is never by zero.
        const auto took = std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
        // Example: 2000 rows in 100 ms give 2000 * 500000 / 100000 = 10000 rows for the next run,
        // held between 2000 and 200000.
        runRows = std::clamp<std::int64_t>(next.rows * std::chrono::microseconds(kRunTime).count() / took,
                                           kFirstRunRows, kMostRunRows);
    }
}

}  // namespace dbaccess::firebird
