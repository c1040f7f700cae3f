/*
 * Reads the server's catalogs to list, find and describe tables. VisibleTableNames lists the names
 * the search path reaches, and ResolveTable turns a typed name into an oid, schema and name.
 * ReadColumns, HasInsertRules and EstimatedRows then query by that oid, passing the display name
 * to the session's Exec so its errors can name the table. Both listing queries share one filter on
 * relation kind and schema. Cells are read in their text form through two small helpers.
 */
#include "PgCatalog.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>

#include "PgTypes.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/TableNames.h"
#include "dbaccess/Text.h"

namespace dbaccess::postgresql {

namespace {

// Tables and partitioned tables outside the server's own schemas.
constexpr const char* kOrdinaryTables =
    "c.relkind IN ('r', 'p') AND n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%'";

// The cell's length is taken from libpq rather than found by scanning. A null cell reads as empty,
// since libpq gives an empty string for it.
std::string Text(const pg_result* result, int row, int column) {
    return {PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column))};
}

// Booleans arrive in text form as "t" or "f". A null reads as false, because its first character
// is the terminator.
bool Flag(const pg_result* result, int row, int column) {
    return PQgetvalue(result, row, column)[0] == 't';
}

}  // namespace

// Each part is quoted on its own, so a dot or quote inside either one stays part of that name.
std::string TPgTableRef::QualifiedName() const {
    return QuoteIdentifier(schema) + "." + QuoteIdentifier(name);
}

std::vector<std::string> VisibleTableNames(TPgSession& session) {
    // Partitions are left out, so only their parent is listed. Visibility keeps just the tables
    // that the bare name reaches on the search path.
    TResult result = session.Exec(std::string("SELECT c.relname FROM pg_catalog.pg_class c "
                                              "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE ") +
                                  kOrdinaryTables +
                                  " AND NOT c.relispartition AND pg_catalog.pg_table_is_visible(c.oid)"
                                  " ORDER BY c.relname");
    std::vector<std::string> names;
    for (int row = 0; row < PQntuples(result.get()); ++row) names.push_back(Text(result.get(), row, 0));
    return names;
}

TPgTableRef ResolveTable(TPgSession& session, const std::string& typedName) {
    // Every candidate comes back and the typed name is compared here: it never
    // becomes SQL, and the comparison is the engine's own, Unicode-aware one.
    TResult result = session.Exec(
        std::string("SELECT c.oid, n.nspname, c.relname, pg_catalog.pg_table_is_visible(c.oid) "
                    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE ") +
        kOrdinaryTables +
        " ORDER BY pg_catalog.array_position(pg_catalog.current_schemas(false), n.nspname::text), "
        "n.nspname, c.relname");
    // A table on the search path by its name first, then any by "schema.name".
    std::vector<TNameCandidate> candidates;
    // Schemas are ordered by their place in current_schemas; array_position gives null for a
    // schema off the path, and an ascending sort puts those last. The row index stored in each
    // candidate is what ResolveTableName hands back.
    const int rows = PQntuples(result.get());
    for (int row = 0; row < rows; ++row) {
        // Kind 0 candidates are bare names of visible tables only; kind 1 covers every row by
        // "schema.name". For example, with public.clientes on the path and vendas.clientes off it,
        // the candidates are "clientes" and "public.clientes" for row 0, then "vendas.clientes"
        // for row 1.
        if (Flag(result.get(), row, 3)) {
            candidates.push_back({Text(result.get(), row, 2), static_cast<std::size_t>(row), 0});
        }
    }
    for (int row = 0; row < rows; ++row) {
        candidates.push_back(
            {Text(result.get(), row, 1) + "." + Text(result.get(), row, 2), static_cast<std::size_t>(row), 1});
    }
    if (auto found = ResolveTableName(candidates, typedName)) {
        const int row = static_cast<int>(*found);
        TPgTableRef table{Text(result.get(), row, 0), Text(result.get(), row, 1), Text(result.get(), row, 2), {}};
        // A visible table is shown by its bare name; any other table is shown as schema.name,
        // unquoted.
        table.displayName = Flag(result.get(), row, 3) ? table.name : table.schema + "." + table.name;
        return table;
    }
    // Thrown when no candidate matched the typed name.
    throw EDatabaseError(Format(dbaccess::msg::kTableNotFound, {typedName}));
}

std::vector<TPgColumn> ReadColumns(TPgSession& session, const TPgTableRef& table) {
    // PQserverVersion encodes 12.0 as 120000, and attgenerated exists only from that version on.
    // Older servers get '' instead, which reads as not generated.
    bool hasGenerated = PQserverVersion(session.Conn()) >= 120000;
    // A domain stands for its base type: the chain is walked to it, gathering the
    // domains' type modifier, NOT NULL and default on the way.
    std::string sql =
        "SELECT a.attname, base.typname, base.typmod, a.attnotnull OR base.nonull, "
        "a.atthasdef OR base.hasdefault, a.attidentity, " +
        std::string(hasGenerated ? "a.attgenerated" : "''") +
        ", COALESCE(pg_catalog.pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false), "
        "COALESCE((SELECT k.ord FROM pg_catalog.unnest(pk.indkey::int2[]) WITH ORDINALITY k(attnum, ord) WHERE "
        "k.attnum = a.attnum), 0) "
        "FROM pg_catalog.pg_attribute a "
        "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "LEFT JOIN pg_catalog.pg_index pk ON pk.indrelid = a.attrelid AND pk.indisprimary "
        "CROSS JOIN LATERAL ("
        "  WITH RECURSIVE chain(oid, typmod, nonull, hasdefault, depth) AS ("
        "    SELECT a.atttypid, a.atttypmod, false, false, 0"
        "    UNION ALL"
        "    SELECT t.typbasetype, CASE WHEN chain.typmod <> -1 THEN chain.typmod ELSE t.typtypmod END,"
        "           chain.nonull OR t.typnotnull, chain.hasdefault OR t.typdefaultbin IS NOT NULL, chain.depth + 1"
        "    FROM chain JOIN pg_catalog.pg_type t ON t.oid = chain.oid WHERE t.typtype = 'd')"
        "  SELECT CASE WHEN tn.nspname = 'pg_catalog' THEN t.typname::text ELSE '' END AS typname,"
        "         chain.typmod, chain.nonull, chain.hasdefault"
        "  FROM chain JOIN pg_catalog.pg_type t ON t.oid = chain.oid"
        "  JOIN pg_catalog.pg_namespace tn ON tn.oid = t.typnamespace"
        "  ORDER BY chain.depth DESC LIMIT 1) base "
        "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
    // Reading a default's expression locks the table: a session holding it makes the table in use.
    TResult result = session.Exec(sql, {table.oid}, table.displayName);
    std::vector<TPgColumn> columns;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        const pg_result* r = result.get();
        TPgColumn column;
        column.def.name = Text(r, row, 0);
        column.typeName = Text(r, row, 1);
        // The modifier is -1 when the type has none; stoi takes the sign.
        int typeModifier = std::stoi(Text(r, row, 2));
        bool notNull = Flag(r, row, 3);
        bool hasDefault = Flag(r, row, 4);
        // attidentity is empty for an ordinary column, 'a' for ALWAYS and 'd' for BY DEFAULT. An
        // empty cell's first character is '\0'.
        char identity = PQgetvalue(r, row, 5)[0];
        char generated = PQgetvalue(r, row, 6)[0];
        bool sequence = Flag(r, row, 7);
        // The ordinal comes from WITH ORDINALITY and counts from 1. COALESCE gives 0 for a column
        // outside the primary key, or for a table without one.
        column.keyPosition = std::stoi(Text(r, row, 8));

        // The third argument is true for a nextval default or for any identity column.
        TPgType mapped = MapPgType(column.typeName, typeModifier, sequence || identity != '\0');
        column.def.type = mapped.type;
        column.def.size = mapped.size;
        column.def.exactDecimals = mapped.exactDecimals;
        column.precision = mapped.precision;
        column.scale = mapped.scale;
        column.binaryForm = mapped.binaryForm;
        // Generated columns and ALWAYS identities cannot take a written value; a BY DEFAULT
        // identity stays writable.
        column.def.readOnly = generated != '\0' || identity == 'a';
        column.hasDefault = hasDefault || identity != '\0' || generated != '\0';
        // Example: a NOT NULL column with a default, an identity or a generation is not required.
        // Only NOT NULL with nothing to fill it is required.
        column.def.required = notNull && !column.hasDefault;
        columns.push_back(std::move(column));
    }
    return columns;
}

bool HasInsertRules(TPgSession& session, const TPgTableRef& table) {
    TResult result = session.Exec(
        "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_rewrite WHERE ev_class = $1::pg_catalog.oid AND ev_type = '3')",
        {table.oid}, table.displayName);
    // EXISTS always yields exactly one row, so row 0 is read without a count check. ev_type '3'
    // marks a rule on INSERT.
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

std::optional<std::int64_t> EstimatedRows(TPgSession& session, const TPgTableRef& table) {
    // As the planner does: rows per page at the last count, times the pages now.
    TResult result = session.Exec(
        "SELECT CASE WHEN c.relpages > 0 THEN c.reltuples / c.relpages * "
        "(pg_catalog.pg_relation_size(c.oid) / pg_catalog.current_setting('block_size')::float8) "
        "ELSE c.reltuples END FROM pg_catalog.pg_class c WHERE c.oid = $1",
        {table.oid}, table.displayName);
    // No row comes back when the oid no longer names a relation.
    if (PQntuples(result.get()) != 1) return std::nullopt;
    const double rows = std::strtod(PQgetvalue(result.get(), 0, 0), nullptr);
    // A never-analyzed table has reltuples -1, which fails this test, and so does NaN. Example:
    // 1000 tuples over 10 pages, now 20 pages, gives 2000.
    if (!(rows >= 1)) return std::nullopt;
    return std::llround(rows);
}

}  // namespace dbaccess::postgresql
