#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MariaCatalog.h"
#include "MariaSession.h"
#include "dbaccess/EngineOptions.h"
#include "dbaccess/Variant.h"

namespace dbaccess::mariadb {

// Inserts rows into one table in batches of a few hundred kilobytes. Inside a
// transaction a batch is the file of a LOAD DATA LOCAL, the server's fastest
// way in; elsewhere, and from the first row with a time the server must read
// in its own zone, a multi-row INSERT. A batch goes out while the next one is
// built, and its answer is read before the next is sent.
//
// The result is the same as sending the rows one by one by INSERT, refusals
// included: inside a transaction each batch stands after a savepoint, and a
// batch the server refuses, or a LOAD DATA that warned or took another count
// of rows than it was given (it turns refusals into warnings), is taken back
// to it and sent again row by row, so that the first refused row fails with
// its own text; nothing is ever written outside the transaction. A refusal
// names the row by its number in the run ("at row 7").
//
// The columns of a batch are those written and those whose default would be
// null anyway; a row that writes another set ends the batch.
class TMariaWriter : private TMariaStream {
public:
    // On the plain paths (`options`) every row is sent by itself and answered
    // before the next.
    TMariaWriter(std::shared_ptr<TMariaSession> session, const TMariaTableRef& table,
                 const std::vector<TMariaColumn>& columns, const TEngineOptions& options);
    // Sends the rows held back; a refusal then is lost with the transaction's roll-back.
    ~TMariaWriter();
    TMariaWriter(const TMariaWriter&) = delete;
    TMariaWriter& operator=(const TMariaWriter&) = delete;

    // Takes one row: the columns flagged in `assigned` take their value from
    // `row`. Fails as AppendLiteral for a value it refuses, after sending the
    // rows before it, or with the server's text for a row held back before it.
    void Insert(const TWrittenColumns& assigned, const std::vector<TVariant>& row);
    // Sends the rows held back and waits for the answer; fails as the first refused row does.
    void Finish();
    // The next row is the first of a new run: refusals count rows from it.
    void RestartNumbering() { m_rowsBefore = 0; }

private:
    struct TBatch {
        TWrittenColumns columns;
        bool load = false;                   // the rows of a LOAD DATA, else of an INSERT
        std::string insert;                  // INSERT INTO ... VALUES, for the rows one by one
        std::string sql;                     // the INSERT with its rows, or the LOAD DATA's lines
        std::vector<std::size_t> rowStarts;  // where each row's "(" or line starts
        long long firstRow = 0;              // rows of the run before it
        std::size_t Rows() const { return rowStarts.size(); }
        // A row as an INSERT's tuple, or a LOAD DATA line without its end.
        std::string_view Row(std::size_t row) const;
    };

    void Yield() override;
    void Discard() override;
    void StartBatch(const TWrittenColumns& columns);
    void Send();
    void Complete();
    // Sends the rows of a refused batch one by one and fails as the first
    // refused one; when none is, the batch has gone in.
    void Replay(const std::string& batchText);
    std::string LoadStatement(const TWrittenColumns& columns) const;
    [[noreturn]] void FailRow(long long row);
    void ThrowRefusal();

    std::shared_ptr<TMariaSession> m_session;
    std::string m_qualifiedName;
    std::string m_displayName;
    const std::vector<TMariaColumn>& m_columns;
    bool m_plain;
    bool m_load;                   // batches go by LOAD DATA while in a transaction
    TWrittenColumns m_rowColumns;  // the columns of the row being taken, reused
    TBatch m_held;                 // rows not yet sent
    TBatch m_sent;                 // the batch whose answer is still to come
    bool m_awaiting = false;
    bool m_holding = false;
    long long m_rowsBefore = 0;            // rows of the run sent before the held batch
    std::optional<std::string> m_refusal;  // a refusal found while yielding, for the next call
};

}  // namespace dbaccess::mariadb
