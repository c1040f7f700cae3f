#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Driver.h"

namespace dbaccess {

// Reads a table's rows on a thread of its own, a little ahead of the one
// thread that uses them, so that decoding the source overlaps writing the
// destination. Seen from that user it is the table itself: the same rows in
// the same order, and every failure where and when the table would give it (a
// column's value when that column is read, a move when the cursor moves).
//
// Only `columns` are read ahead; reading any other column, or moving back to
// the first row, stops the thread and goes on from the table itself, read
// again up to the same row. Memory stays bounded: a few batches of rows.
class TReadAhead : public TDriverTable {
public:
    // Takes the table, which stands on its first row, and reads on from there;
    // when it fails, the table stays with the caller.
    TReadAhead(std::unique_ptr<TDriverTable>& table, std::vector<int> columns);
    ~TReadAhead() override;
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // Stops the thread; from then on the table is used itself.
    void Stop() noexcept;

    const std::vector<TFieldDef>& FieldDefs() const override { return m_table->FieldDefs(); }
    const void* Sharing() const override { return m_table->Sharing(); }
    std::optional<std::int64_t> EstimatedRowCount() const override { return m_table->EstimatedRowCount(); }
    void First() override;
    void Next() override;
    bool Eof() const override;
    void ReleaseRead() noexcept override;
    void Read(int column, TVariant& out) override;
    // Read's value where it is at hand: the current row's column, read ahead
    // and not yet taken (so Eof is false). Returns false, taking nothing, when
    // Read must be asked; it fails as Read would for a read that failed.
    bool TakeReadAhead(int column, TVariant& out);
    void Empty() override;
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override;
    void FinishWriting() override { Direct().FinishWriting(); }

private:
    struct TCell {
        TVariant value;
        std::exception_ptr failure;  // the read failed
        bool taken = false;
    };
    struct TBatch {
        std::vector<std::vector<TCell>> rows;  // by row, then by position in m_columns
        std::size_t count = 0;
        bool end = false;                // no rows come after these
        std::exception_ptr moveFailure;  // moving past the last row failed
        std::exception_ptr endFailure;   // asking whether the table ended, after the last row, failed
    };

    void Work() noexcept;
    void Fill(TBatch& batch);
    // The batch the current row is in; waits for it.
    TBatch& Current();
    // Stops the thread for good.
    void GoDirect() noexcept;
    // The table itself, standing on the current row, the thread stopped.
    TDriverTable& Direct();

    std::unique_ptr<TDriverTable> m_table;
    std::vector<int> m_columns;
    std::vector<int> m_positions;  // by column: its position in m_columns, or -1

    // Shared with the thread.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TBatch>> m_filled;
    std::vector<std::unique_ptr<TBatch>> m_free;
    bool m_stopping = false;

    // The user's side only.
    std::unique_ptr<TBatch> m_current;
    std::size_t m_row = 0;     // in m_current
    long long m_position = 0;  // rows moved past since the first
    bool m_direct = false;     // the thread is stopped and the table is used itself
    bool m_inStep = true;      // the table itself stands on the current row
    std::thread m_thread;
};

}  // namespace dbaccess
