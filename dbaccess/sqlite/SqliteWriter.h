#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "SqliteHandle.h"
#include "SqliteValues.h"
#include "dbaccess/EngineOptions.h"

namespace dbaccess::sqlite {

// The INSERTs of one table. Rows are held back and sent many to a statement,
// which spares SQLite most of its per-statement work; the result is the same as
// sending them one by one, refusals included: a batch that fails is taken back
// to its start and sent again row by row, so the first refused row fails with
// its own text. A refusal that ends the transaction fails at once, and
// nothing is written after it.
class TSqliteWriter {
public:
    // On the plain paths (`options`) every row is sent by itself.
    TSqliteWriter(std::shared_ptr<TSqliteHandle> handle, std::string tableName, const std::vector<TFieldDef>& defs,
                  const TEngineOptions& options);
    // Rows still held back are sent; when that fails, the file's transaction is
    // marked so that its commit fails rather than lose them.
    ~TSqliteWriter();
    TSqliteWriter(const TSqliteWriter&) = delete;
    TSqliteWriter& operator=(const TSqliteWriter&) = delete;

    // Takes one row, trading it for a held one of the same size; fails as
    // CheckStorable does for its values, or with SQLite's text for a row held
    // back before it.
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row);
    // Sends the rows held back, failing as the first refused one does.
    void Finish();
    // Forgets the rows held back.
    void Discard() { m_heldCount = 0; }

private:
    // The statements of one set of written columns: one row, and a batch of rows.
    struct TInsert {
        TWrittenColumns written;
        std::vector<int> columns;  // the written columns, in parameter order
        TStatement single;
        TStatement batch;  // prepared when first needed
        std::size_t batchRows = 1;
    };

    TInsert& InsertFor(const TWrittenColumns& written);
    std::string InsertSql(const TInsert& insert, std::size_t rows) const;
    // Binds held row `row` from parameter `first` on.
    void BindRow(sqlite3_stmt* statement, int first, const TInsert& insert, std::size_t row);
    // Runs a statement without values, failing with SQLite's text.
    void Step(const TStatement& statement);
    void SendBatch(TInsert& insert, std::size_t rows);
    void SendSingly(TInsert& insert, std::size_t rows);

    std::shared_ptr<TSqliteHandle> m_handle;
    std::string m_tableName;
    const std::vector<TFieldDef>& m_defs;
    TEngineOptions m_options;
    std::deque<TInsert> m_inserts;  // a deque, so that m_heldInsert stays valid as sets are added
    // The savepoint around each batch, prepared with the first one.
    TStatement m_savepoint;
    TStatement m_rollbackTo;
    TStatement m_release;
    // The rows held back, all of one set of written columns; the slots go back
    // and forth with the caller's row so their buffers keep their capacity.
    std::vector<std::vector<TVariant>> m_held;
    std::vector<std::vector<TDateText>> m_dateTexts;  // bound date texts, by held row and column
    std::size_t m_heldCount = 0;
    TInsert* m_heldInsert = nullptr;
};

}  // namespace dbaccess::sqlite
