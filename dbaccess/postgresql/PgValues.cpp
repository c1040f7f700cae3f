/*
 * Chooses whether a table's values travel as text or binary, builds the expression that selects
 * each column, and sends each COPY field to the text or binary encoder.
 */
#include "PgValues.h"

#include "PgBinaryValues.h"
#include "PgTextValues.h"
#include "dbaccess/Engine.h"

namespace dbaccess::postgresql {

namespace {

// The first server whose numeric has infinities.
constexpr int kBinaryServerVersion = 140000;

}  // namespace

TPgFormat TableFormat(const std::vector<TPgColumn>& columns, int serverVersion, const TEngineOptions& options) {
    // A server reported as 130005 is below 140000 and gets text.
    if (options.plainPaths || serverVersion < kBinaryServerVersion) return pfText;
    for (const auto& column : columns) {
        // A single column without a known binary form makes the whole table text.
        if (column.binaryForm == bfNone) return pfText;
    }
    return pfBinary;
}

std::string SelectExpression(const TPgColumn& column) {
    std::string quoted = QuoteIdentifier(column.def.name);
    // money's text follows the server's locale ("$1,234.50"); its number does not.
    if (column.typeName == "money") return quoted + "::pg_catalog.numeric";
    // The result is a timestamp without zone holding UTC time, which StoredFromText marks as UTC.
    if (column.typeName == "timestamptz") return quoted + " AT TIME ZONE 'UTC'";
    return quoted;
}

void AppendCopyValue(const TPgColumn& column, const TVariant& value, TPgFormat format, std::string& line) {
    if (format == pfBinary) return AppendBinaryValue(column, value, line);
    // Only text handles nulls here; the binary branch writes its own.
    if (IsNull(value)) {
        line += "\\N";
        return;
    }
    AppendTextValue(column, value, line);
}

}  // namespace dbaccess::postgresql
