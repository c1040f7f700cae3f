/*
 * Reads an SQLite file's catalog: its ordinary tables' names, the table a typed name resolves to,
 * a row estimate from sqlite_stat1, and a table's columns with the SELECT that reads them in
 * primary key order. Names serves TableNames, sorted by name, and ResolveTable, in schema order.
 * Each function prepares its own statements on the handle it is given and shares no state with the
 * others.
 */
#include "dbaccess/Ascii.h"
#include "SqliteCatalog.h"

#include <algorithm>

#include "SqliteTypes.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/TableNames.h"

namespace dbaccess::sqlite {

namespace {

// The escaped underscore matches only itself, so only names that start with sqlite and an
// underscore (SQLite's own tables) are left out; callers append an ORDER BY to this text.
constexpr const char* kOrdinaryTables =
    "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";

// A NULL column gives a null pointer and zero bytes, read as an empty view; the view points into
// the statement and lasts only until its next step, so callers copy it at once.
std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// The ordinary tables' names, in the order the query gives them.
std::vector<std::string> Names(TSqliteHandle& handle, const std::string& sql) {
    auto statement = handle.Prepare(sql);
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) names.emplace_back(ColumnText(statement.get(), 0));
    // The loop stops at the first code other than SQLITE_ROW, which check then judges, so an error
    // partway through is not taken for the end of the rows.
    check(handle.Db(), rc);
    return names;
}

}  // namespace

std::vector<std::string> TableNames(TSqliteHandle& handle) {
    return Names(handle, std::string(kOrdinaryTables) + " ORDER BY name");
}

std::string ResolveTable(TSqliteHandle& handle, const std::string& typedName) {
    // In the schema's own order, which decides between two names equal without regard to case.
    auto names = Names(handle, kOrdinaryTables);
    std::vector<TNameCandidate> candidates;
    // Each candidate carries its index in names, which is what ResolveTableName hands back.
    for (std::size_t i = 0; i < names.size(); ++i) candidates.push_back({names[i], i});
    auto found = ResolveTableName(candidates, typedName);
    if (!found) throw EDatabaseError(Format(msg::kTableNotFound, {typedName}));
    return names[*found];
}

std::optional<std::int64_t> StatisticsRowCount(TSqliteHandle& handle, const std::string& tableName) {
    // Each row's stat starts with the rows of its table or index: the largest
    // is the table's, a partial index holding fewer. Before the first ANALYZE
    // the statistics table does not exist and the statement does not prepare.
    sqlite3_stmt* raw = nullptr;
    // A prepare that fails (no sqlite_stat1 yet) ends in nullopt, and raw is finalized there
    // because no TStatement holds it yet. CAST keeps a stat's leading number: "1200 3 1" gives
    // 1200.
    if (sqlite3_prepare_v2(handle.Db(), "SELECT max(CAST(stat AS INTEGER)) FROM sqlite_stat1 WHERE tbl = ?1", -1, &raw,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    TStatement statement(raw);
    sqlite3_bind_text(raw, 1, tableName.data(), static_cast<int>(tableName.size()), SQLITE_STATIC);
    if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
    const std::int64_t rows = sqlite3_column_int64(raw, 0);
    // A table with no stat rows gives NULL, which sqlite3_column_int64 reads as 0, so it ends in
    // nullopt like an empty table.
    if (rows <= 0) return std::nullopt;
    return rows;
}

TSqliteColumns ReadColumns(TSqliteHandle& handle, const std::string& tableName) {
    TSqliteColumns result;
    std::vector<TFieldDef>& defs = result.defs;
    std::vector<std::string> declaredTypes;
    auto schema = handle.Prepare("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    sqlite3_bind_text(schema.get(), 1, tableName.data(), static_cast<int>(tableName.size()), SQLITE_STATIC);
    std::string createSql;
    if (sqlite3_step(schema.get()) == SQLITE_ROW) createSql = AsciiUppercase(ColumnText(schema.get(), 0));
    bool autoIncrement = createSql.find("AUTOINCREMENT") != std::string::npos;

    auto info = handle.Prepare(
        "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk, hidden FROM pragma_table_xinfo(?1)");
    sqlite3_bind_text(info.get(), 1, tableName.data(), static_cast<int>(tableName.size()), SQLITE_STATIC);
    struct TKey {
        int position;
        std::string name;
    };
    std::vector<TKey> keys;
    std::vector<int> keyColumns;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        int hidden = sqlite3_column_int(info.get(), 5);
        if (hidden == 1) continue;  // a virtual table's hidden column is not a field
        TFieldDef def;
        def.name = std::string(ColumnText(info.get(), 0));
        std::string declared(ColumnText(info.get(), 1));
        auto mapped = MapDeclaredType(declared);
        def.type = mapped.type;
        def.size = mapped.size;
        bool notNull = sqlite3_column_int(info.get(), 2) != 0;
        bool hasDefault = sqlite3_column_int(info.get(), 3) != 0;
        int pk = sqlite3_column_int(info.get(), 4);
        def.readOnly = hidden == 2 || hidden == 3;  // generated columns
        // A column is required only when a row without it would be refused: NOT NULL, no default,
        // and not generated.
        def.required = notNull && !hasDefault && !def.readOnly;
        result.hasDefault.push_back(hasDefault ? 1 : 0);
        if (pk > 0) {
            keys.push_back({pk, def.name});
            keyColumns.push_back(static_cast<int>(defs.size()));
        }
        defs.push_back(std::move(def));
        declaredTypes.push_back(AsciiUppercase(declared));
    }
    check(handle.Db(), rc);
    if (defs.empty()) throw EDatabaseError(Format(msg::kTableNotFound, {tableName}));

    // An INTEGER PRIMARY KEY is the rowid: SQLite fills it when it is not written.
    if (keyColumns.size() == 1 && declaredTypes[static_cast<std::size_t>(keyColumns[0])] == "INTEGER") {
        TFieldDef& key = defs[static_cast<std::size_t>(keyColumns[0])];
        key.required = false;
        if (autoIncrement) key.type = ftAutoInc;
    }

    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += QuoteIdentifier(defs[i].name);
    }
    sql += " FROM " + QuoteIdentifier(tableName);
    if (!keys.empty()) {
        // pk is each column's 1-based place in the key: PRIMARY KEY (b, a) gives b 1 and a 2, so
        // rows come ORDER BY "b", "a".
        std::sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) { return a.position < b.position; });
        result.orderBy = " ORDER BY ";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) result.orderBy += ", ";
            result.orderBy += QuoteIdentifier(keys[i].name);
        }
    }
    sql += result.orderBy;
    result.select = std::move(sql);
    return result;
}

}  // namespace dbaccess::sqlite
