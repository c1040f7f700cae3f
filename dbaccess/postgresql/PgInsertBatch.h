#pragma once

#include <optional>
#include <string>
#include <vector>

#include "PgCatalog.h"
#include "PgSession.h"
#include "dbaccess/Driver.h"
#include "dbaccess/Variant.h"

namespace dbaccess::postgresql {

// The rows of a table that go by INSERT statements where COPY will not do:
// COPY runs none of a table's rules, and takes times as they are. Rows are
// held back and sent as one statement a batch, up to a number of rows (and the
// server's limit of parameters), each batch from a savepoint, so that a
// refused one is sent again a row at a time and its refusal names the row by
// its number in the copy, as a refused COPY's does. A time the server must
// convert (an instant into a column without a zone) is cast in the statement,
// so that the server reads it in its TimeZone as its own cast does.
class TPgInsertBatch {
public:
    // `rowsBefore` is the writer's count of rows gone in before the batch:
    // refusals number their rows from it, and each batch sent adds its own.
    TPgInsertBatch(TPgSession& session, const TPgTableRef& table, const std::vector<TPgColumn>& columns,
                   long long& rowsBefore);
    TPgInsertBatch(const TPgInsertBatch&) = delete;
    TPgInsertBatch& operator=(const TPgInsertBatch&) = delete;

    // Whether the row, writing the columns in `assigned`, has a time the server
    // must convert: one COPY would store unconverted.
    bool NeedsServerTime(const TWrittenColumns& assigned, const std::vector<TVariant>& row) const;
    // Holds back one row writing the columns in `written`, those in `assigned`
    // from `row` and the others as null. A row whose columns or casts differ
    // from the batch's sends the batch first, and a full batch is sent. Fails
    // as AppendCopyValue for a value, holding back nothing of the row, or as Send.
    void Add(const TWrittenColumns& written, const TWrittenColumns& assigned, const std::vector<TVariant>& row);
    // Sends the rows held back, if any. Fails with the server's text of the
    // first row it refuses, ending in the line a refused COPY's text ends with,
    // or with the batch's own text when it refuses no row alone.
    void Send();
    // Drops the rows held back. Never fails.
    void Discard();

private:
    void AppendRowPlaceholders(std::size_t parametersBefore, std::string& statement) const;
    // Sends the refused batch of `rows` rows again, a row a statement, and fails
    // with the first row's refusal, named by its number; returns when none is refused.
    void ThrowRefusedRow(const std::vector<const char*>& values, long long rows);

    TPgSession& m_session;
    std::string m_qualifiedName;
    std::string m_displayName;
    std::string m_relationName;  // as the server names the table in a refusal
    const std::vector<TPgColumn>& m_columns;
    long long& m_rowsBefore;
    // The INSERT statement of the rows held back, its columns, its parameters
    // (null for a null) and which of its columns take an instant into a column
    // without a zone.
    std::string m_statement;
    std::string m_statementHead;  // up to VALUES
    TWrittenColumns m_written;
    std::vector<std::optional<std::string>> m_parameters;
    std::vector<bool> m_castsToZone;
    std::vector<bool> m_rowCasts;  // the row being held back's, reused
    long long m_statementRows = 0;
    std::string m_valueText;  // one value in COPY's text form, reused
};

}  // namespace dbaccess::postgresql
