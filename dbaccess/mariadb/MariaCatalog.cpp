/*
 * Reads a MariaDB database's catalog from information_schema: its base tables, one table's columns
 * with their primary-key places, and its engine facts. Every query is confined to DATABASE(), the
 * session's current schema, and typed names are matched locally rather than sent as SQL.
 */
#include "MariaCatalog.h"

#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/TableNames.h"

namespace dbaccess::mariadb {

namespace {

constexpr const char* kBaseTables =
    "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' "
    "ORDER BY TABLE_NAME";

// A NULL column counts as 0; text that is not a number makes stoll throw.
std::int64_t Number(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}

}  // namespace

std::vector<std::string> BaseTableNames(TMariaSession& session) {
    std::vector<std::string> names;
    // A NULL name becomes the empty string, so every row yields one entry.
    for (auto& row : session.Query(kBaseTables)) names.push_back(row.at(0).value_or(""));
    return names;
}

TMariaTableRef ResolveTable(TMariaSession& session, const std::string& typedName) {
    // Every name comes back and the typed one is compared here: it never
    // becomes SQL, and the comparison is the engine's own.
    std::vector<std::string> names = BaseTableNames(session);
    std::vector<TNameCandidate> candidates;
    // Each candidate carries its index, so the index ResolveTableName returns picks the exact
    // server spelling back out of names.
    for (std::size_t i = 0; i < names.size(); ++i) candidates.push_back({names[i], i, 0});
    if (auto found = ResolveTableName(candidates, typedName)) return {names[*found]};
    throw EDatabaseError(Format(dbaccess::msg::kTableNotFound, {typedName}));
}

std::vector<TMariaColumn> ReadColumns(TMariaSession& session, const TMariaTableRef& table) {
    // The name comes from ResolveTable's list and is quoted as a literal before it joins the SQL.
    const std::string where = " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = " + Quoted(table.name);
    // The key's columns arrive in primary-key order, so row i of key is key position i + 1.
    TRows key = session.Query("SELECT COLUMN_NAME FROM information_schema.STATISTICS" + where +
                                  " AND INDEX_NAME = 'PRIMARY' ORDER BY SEQ_IN_INDEX",
                              table.name);
    TRows rows = session.Query(
        "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
        "DATETIME_PRECISION, IS_NULLABLE, COLUMN_DEFAULT IS NOT NULL, EXTRA FROM information_schema.COLUMNS" +
            where + " ORDER BY ORDINAL_POSITION",
        table.name);
    std::vector<TMariaColumn> columns;
    for (auto& row : rows) {
        TMariaColumn column;
        column.def.name = row.at(0).value_or("");
        const std::string extra = row.at(9).value_or("");
        TMariaColumnInfo info;
        info.dataType = *row.at(1);
        info.columnType = *row.at(2);
        info.length = Number(row.at(3));
        info.precision = static_cast<int>(Number(row.at(4)));
        info.scale = static_cast<int>(Number(row.at(5)));
        info.fraction = static_cast<int>(Number(row.at(6)));
        info.autoIncrement = extra.find("auto_increment") != std::string::npos;
        column.type = MapMariaType(info);
        column.def.type = column.type.type;
        column.def.size = column.type.size;
        column.def.exactDecimals = column.type.exactDecimals;
        // A generated column is read only and, like an auto-increment one, counts as having a
        // default because the server fills it.
        const bool generated = extra.find("GENERATED") != std::string::npos;
        column.def.readOnly = generated;
        column.hasDefault = row.at(8).value_or("0") == "1" || info.autoIncrement || generated;
        // A column is required only when it is NOT NULL and nothing fills it, so an auto-increment
        // NOT NULL column is not required.
        column.def.required = row.at(7).value_or("YES") == "NO" && !column.hasDefault;
        // Every column scans the whole key list; a column outside the key keeps position 0.
        for (std::size_t i = 0; i < key.size(); ++i) {
            if (key[i].at(0) == column.def.name) column.keyPosition = static_cast<int>(i) + 1;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

TMariaTableInfo ReadTableInfo(TMariaSession& session, const TMariaTableRef& table) {
    TRows rows = session.Query(
        "SELECT t.ENGINE, e.TRANSACTIONS, t.TABLE_ROWS FROM information_schema.TABLES t "
        "LEFT JOIN information_schema.ENGINES e ON e.ENGINE = t.ENGINE "
        "WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = " +
            Quoted(table.name),
        table.name);
    TMariaTableInfo info;
    // With no row the defaults stand: transactional, with no engine name and no estimate.
    if (rows.empty()) return info;
    info.engine = rows[0].at(0).value_or("");
    // The LEFT JOIN leaves TRANSACTIONS NULL for an engine that ENGINES does not list, and that
    // reads as not transactional.
    info.transactional = rows[0].at(1).value_or("NO") == "YES";
    if (rows[0].at(2)) {
        const std::int64_t count = std::stoll(*rows[0].at(2));
        // A zero or negative count is left unset, as unknown rather than as an empty table.
        if (count > 0) info.estimatedRows = count;
    }
    return info;
}

}  // namespace dbaccess::mariadb
