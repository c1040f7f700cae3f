#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PgCatalog.h"
#include "PgInsertBatch.h"
#include "PgSession.h"
#include "PgValues.h"
#include "dbaccess/Variant.h"

namespace dbaccess::postgresql {

// Inserts rows into one table through COPY ... FROM STDIN, so that rows go out
// without waiting for the server row by row, in the table's format (binary, or
// text for a table with a type whose binary form the driver does not know).
// One copy runs per set of written columns; a row that writes another set ends
// it and starts the next.
//
// A column without a default gets null whether it is written or not, so it is
// always in the copy (as \N when unwritten); only the columns with defaults make
// two rows' sets differ. Read-only columns are never written.
//
// COPY runs none of a table's rules, and takes times as they are: rows go by
// INSERT statements instead (TPgInsertBatch), into a table with INSERT rules,
// and from the first row whose time the server must convert (an instant into a
// column without a zone, a time without a zone into one with it, which the
// server reads in its TimeZone as its own cast does).
class TPgWriter : private TPgStream {
public:
    // How rows go in: see above.
    enum TWay { wyCopy, wyStatements };
    TPgWriter(std::shared_ptr<TPgSession> session, const TPgTableRef& table, const std::vector<TPgColumn>& columns,
              TPgFormat format, TWay way);
    // Ends an open copy, so that its rows stay in the transaction; a refusal then
    // is left to the commit, which the server turns into a roll-back.
    ~TPgWriter();
    TPgWriter(const TPgWriter&) = delete;
    TPgWriter& operator=(const TPgWriter&) = delete;

    // Sends one row: the columns flagged in `assigned` take their value from `row`.
    // Fails with the server's text when it has already refused an earlier row,
    // or as AppendCopyValue for a value it refuses, sending nothing of the row.
    void Insert(const TWrittenColumns& assigned, const std::vector<TVariant>& row);
    // Ends the open copy; fails with the server's text when it refused a row.
    void Finish();
    // The next row is the first of a new run: refusals count rows from it.
    void RestartNumbering() { m_rowsBefore = 0; }

private:
    void Yield() override;
    void Discard() override;
    void Begin();
    void SendBuffer();
    void End();
    void ThrowRefusal();

    std::shared_ptr<TPgSession> m_session;
    std::string m_qualifiedName;
    std::string m_displayName;
    std::string m_relationName;  // as the server names the table in a refusal
    TPgFormat m_format;
    const std::vector<TPgColumn>& m_columns;
    TWrittenColumns m_written;      // the columns of the open copy, or of the next one
    TWrittenColumns m_rowColumns;   // the columns of the row being sent, reused
    std::int16_t m_fieldCount = 0;  // how many columns the open copy has
    // Rows that went in before the open copy (earlier copies, rows of defaults),
    // and rows of the open copy: the server counts only the latter.
    long long m_rowsBefore = 0;
    long long m_rowsInCopy = 0;
    bool m_open = false;
    TWay m_way;
    TPgInsertBatch m_batch;                // after m_rowsBefore, which it counts on
    std::string m_buffer;                  // rows not yet handed to libpq
    // Large values of the row being sent, handed to libpq from the row itself
    // rather than copied into m_buffer: each goes at its offset in m_buffer.
    struct TPassedValue {
        std::size_t at;
        std::string_view bytes;
    };
    std::vector<TPassedValue> m_passed;
    std::optional<std::string> m_refusal;  // a refusal found while yielding, for the next call
};

}  // namespace dbaccess::postgresql
