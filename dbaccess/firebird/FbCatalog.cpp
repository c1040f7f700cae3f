/*
 * Runs Firebird catalog queries and turns their rows into table lists, column descriptions, key
 * runs and row estimates. TCatalogQuery prepares a statement in the session's read transaction,
 * binds at most one VARCHAR parameter, opens a cursor and decodes each fetched row by the output
 * metadata the server reports. The functions below build on it: FindTable resolves a typed name
 * against UserTableNames, ReadColumns maps each field's catalog entry to a TFbColumn, NextKeyRun
 * counts keys past a given one, and EstimatedRows derives a row count from the primary key index's
 * statistics.
 */
#include "FbCatalog.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/TableNames.h"
#include "dbaccess/Text.h"

namespace dbaccess::firebird {

namespace {

// A catalog query's rows, each column fetched as the server describes it. The
// catalog's queries select only integers and texts (CHAR or VARCHAR).
class TCatalogQuery {
public:
    // m_row is sized to the output message length, so each Fetch writes a whole row into it;
    // without a parameter the cursor opens with no input message.
    TCatalogQuery(TFbSession& session, const std::string& sql, const std::optional<std::string>& parameter = {})
        : m_session(session) {
        TFbStatus status;
        Firebird::ITransaction* transaction = session.ReadTransaction();
        m_statement = session.Prepare(transaction, sql, {});
        m_out.reset(m_statement->getOutputMetadata(&status));
        status.Check();
        m_row.resize(m_out->getMessageLength(&status));
        TFbRef<Firebird::IMessageMetadata> in;
        std::vector<unsigned char> inRow;
        if (parameter) {
            // One text parameter, sent as VARCHAR of the connection's character set.
            TFbRef<Firebird::IMetadataBuilder> builder(Master()->getMetadataBuilder(&status, 1));
            // The low bit of a type marks it nullable, which is why the readers below mask it off
            // with ~1u.
            builder->setType(&status, 0, SQL_VARYING + 1);
            builder->setLength(&status, 0, static_cast<unsigned>(parameter->size()));
            builder->setCharSet(&status, 0, 4);
            in.reset(builder->getMetadata(&status));
            status.Check();
            inRow.resize(in->getMessageLength(&status));
            // A VARYING value is a 2-byte length in host order followed by its bytes, as Text
            // reads it back.
            std::uint16_t length = static_cast<std::uint16_t>(parameter->size());
            std::memcpy(&inRow[in->getOffset(&status, 0)], &length, 2);
            std::memcpy(&inRow[in->getOffset(&status, 0) + 2], parameter->data(), parameter->size());
            // A zero null indicator sends the parameter as a value, not as NULL.
            std::memset(&inRow[in->getNullOffset(&status, 0)], 0, 2);
        }
        m_cursor = session.OpenCursor(m_statement.get(), transaction, in.get(), inRow.empty() ? nullptr : inRow.data(),
                                      m_out.get(), {});
    }
    // The cursor is closed through the session before the members release the statement.
    ~TCatalogQuery() { m_session.CloseCursor(m_cursor); }

    // Returns false past the last row; the row's columns are read only after a true.
    bool Next() { return m_session.Fetch(m_cursor.get(), m_row.data(), {}); }
    bool IsNull(unsigned column) {
        TFbStatus status;
        // Each column's null indicator is a 16-bit value at its null offset; any nonzero value
        // means NULL.
        return *reinterpret_cast<const std::int16_t*>(&m_row[m_out->getNullOffset(&status, column)]) != 0;
    }
    std::int64_t Integer(unsigned column) {
        if (IsNull(column)) return 0;
        TFbStatus status;
        const unsigned char* at = &m_row[m_out->getOffset(&status, column)];
        // Masking the nullable bit lets SQL_LONG + 1 read as SQL_LONG. NULL and any type not
        // listed give 0; a DOUBLE is rounded half away from zero, so 2.5 gives 3.
        switch (m_out->getType(&status, column) & ~1u) {
            case SQL_SHORT: {
                std::int16_t value;
                std::memcpy(&value, at, sizeof value);
                return value;
            }
            case SQL_LONG: {
                std::int32_t value;
                std::memcpy(&value, at, sizeof value);
                return value;
            }
            case SQL_INT64: {
                std::int64_t value;
                std::memcpy(&value, at, sizeof value);
                return value;
            }
            case SQL_DOUBLE: {
                double value;
                std::memcpy(&value, at, sizeof value);
                return std::llround(value);
            }
            default:
                return 0;
        }
    }
    // Reads the column as a DOUBLE without checking its type; NULL gives 0.
    double Double(unsigned column) {
        if (IsNull(column)) return 0;
        TFbStatus status;
        double value = 0;
        std::memcpy(&value, &m_row[m_out->getOffset(&status, column)], sizeof value);
        return value;
    }
    // The text without the blanks CHAR pads it with: catalog names are padded.
    std::string Text(unsigned column) {
        if (IsNull(column)) return {};
        TFbStatus status;
        const unsigned char* at = &m_row[m_out->getOffset(&status, column)];
        std::string text;
        if ((m_out->getType(&status, column) & ~1u) == SQL_VARYING) {
            std::uint16_t length;
            std::memcpy(&length, at, 2);
            text.assign(reinterpret_cast<const char*>(at + 2), length);
        } else {
            // CHAR holds its full declared length, so "EMP" in a CHAR(6) reads as "EMP   " and is
            // trimmed to "EMP" below.
            text.assign(reinterpret_cast<const char*>(at), m_out->getLength(&status, column));
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

private:
    TFbSession& m_session;
    // The cursor lives only as long as its statement.
    TFbRef<Firebird::IStatement> m_statement;
    TFbRef<Firebird::IMessageMetadata> m_out;
    TFbRef<Firebird::IResultSet> m_cursor;
    std::vector<unsigned char> m_row;
};

constexpr const char* kUserTables =
    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$RELATION_TYPE, 0) = 0 ORDER BY RDB$RELATION_NAME";

}  // namespace

// The names come in the order the query sorts them, by relation name, with blanks trimmed.
std::vector<std::string> UserTableNames(TFbSession& session) {
    TCatalogQuery query(session, kUserTables);
    std::vector<std::string> names;
    while (query.Next()) names.push_back(query.Text(0));
    return names;
}

// Each candidate carries its index in names, so the catalog's own spelling is returned, not the
// typed one.
std::string FindTable(TFbSession& session, const std::string& typedName) {
    // Every name comes back and the typed one is compared here: it never becomes SQL.
    std::vector<std::string> names = UserTableNames(session);
    std::vector<TNameCandidate> candidates;
    for (std::size_t i = 0; i < names.size(); ++i) candidates.push_back({names[i], i, 0});
    if (auto found = ResolveTableName(candidates, typedName)) return names[*found];
    throw EDatabaseError(Format(dbaccess::msg::kTableNotFound, {typedName}));
}

// Result columns by index: 0 name, 1 field type (0 for arrays), 2 subtype, 3 scale, 4 character
// length, 5 byte length, 6 character set, 7 not-null flag, 8 whether a default or identity exists,
// 9 whether computed, 10 the 1-based position in the primary key or 0.
std::vector<TFbColumn> ReadColumns(TFbSession& session, const std::string& relation) {
    TCatalogQuery query(
        session,
        "SELECT rf.RDB$FIELD_NAME, IIF(f.RDB$DIMENSIONS IS NULL, f.RDB$FIELD_TYPE, 0), COALESCE(f.RDB$FIELD_SUB_TYPE, "
        "0), "
        "COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(f.RDB$CHARACTER_LENGTH, 0), f.RDB$FIELD_LENGTH, "
        "COALESCE(f.RDB$CHARACTER_SET_ID, 0), COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
        "IIF(rf.RDB$DEFAULT_SOURCE IS NULL AND f.RDB$DEFAULT_SOURCE IS NULL AND rf.RDB$IDENTITY_TYPE IS NULL, 0, 1), "
        "IIF(f.RDB$COMPUTED_BLR IS NULL, 0, 1), "
        "COALESCE((SELECT s.RDB$FIELD_POSITION + 1 FROM RDB$RELATION_CONSTRAINTS c "
        "  JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
        "  WHERE c.RDB$RELATION_NAME = rf.RDB$RELATION_NAME AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "  AND s.RDB$FIELD_NAME = rf.RDB$FIELD_NAME), 0) "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION",
        relation);
    // An array's type is its elements': it stands for a type of its own, 0.
    std::vector<TFbColumn> columns;
    while (query.Next()) {
        TFbColumn column;
        column.def.name = query.Text(0);
        column.charset = static_cast<int>(query.Integer(6));
        TFbType mapped = MapFbType(static_cast<int>(query.Integer(1)), static_cast<int>(query.Integer(2)),
                                   static_cast<int>(query.Integer(3)), static_cast<int>(query.Integer(4)),
                                   static_cast<int>(query.Integer(5)), column.charset);
        column.def.type = mapped.type;
        column.def.size = mapped.size;
        column.def.exactDecimals = mapped.exactDecimals;
        column.rule = mapped.rule;
        const bool computed = query.Integer(9) != 0;
        column.def.readOnly = computed;
        column.hasDefault = query.Integer(8) != 0;
        // A value is required only when the field is NOT NULL and neither a default, an identity
        // nor a computation supplies one.
        column.def.required = query.Integer(7) != 0 && query.Integer(8) == 0 && !computed;
        column.keyPosition = static_cast<int>(query.Integer(10));
        column.notNull = query.Integer(7) != 0;
        column.fieldType = static_cast<int>(query.Integer(1));
        column.subType = static_cast<int>(query.Integer(2));
        column.scale = static_cast<int>(query.Integer(3));
        column.byteLength = static_cast<int>(query.Integer(5));
        columns.push_back(std::move(column));
    }
    return columns;
}

// Counts up to `rows` keys greater than `after` in key order and returns that count with the
// largest of them. With rows 1000 and after 5000 it looks at the first 1000 keys above 5000; with
// none left, COUNT gives 0 and the NULL MAX reads as 0.
TKeyRun NextKeyRun(TFbSession& session, const std::string& relation, const std::string& key,
                   std::optional<std::int64_t> after, std::int64_t rows) {
    // Names come from the catalog and are quoted; the numbers are the copy's own.
    const std::string column = QuoteIdentifier(key);
    // The aggregate always yields one row, so the check below only guards a failed fetch.
    TCatalogQuery query(session, "SELECT COUNT(*), MAX(K) FROM (SELECT FIRST " + std::to_string(rows) + " " + column +
                                     " AS K FROM " + QuoteIdentifier(relation) +
                                     (after ? " WHERE " + column + " > " + std::to_string(*after) : "") +
                                     " ORDER BY " + column + ")");
    TKeyRun run;
    if (query.Next()) {
        run.rows = query.Integer(0);
        run.lastKey = query.Integer(1);
    }
    return run;
}

std::optional<std::int64_t> EstimatedRows(TFbSession& session, const std::string& relation) {
    // Each key of a primary key is one row: the index's selectivity is one over their count.
    TCatalogQuery query(session,
                        "SELECT i.RDB$STATISTICS FROM RDB$RELATION_CONSTRAINTS c "
                        "JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                        "WHERE c.RDB$RELATION_NAME = ? AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
                        relation);
    // No primary key, or statistics never computed, leaves no estimate.
    if (!query.Next() || query.IsNull(0)) return std::nullopt;
    const double selectivity = query.Double(0);
    // A zero or NaN selectivity is rejected before dividing; a selectivity of 0.0001 gives 10000
    // rows.
    if (!(selectivity > 0)) return std::nullopt;
    return std::llround(1 / selectivity);
}

}  // namespace dbaccess::firebird
