#include "ReadAhead.h"

#include <system_error>

#include "Reading.h"

namespace dbaccess {

namespace {

// A batch ends at so many rows or bytes of text, whichever comes first; three
// batches are in use at most, so memory stays small even for large memos.
constexpr std::size_t kBatchRows = 256;
constexpr std::size_t kBatchBytes = 1 << 20;
constexpr int kBatches = 3;

std::size_t Bytes(const TVariant& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return text->size();
    if (const auto* bytes = std::get_if<TBytes>(&value)) return bytes->data.size();
    return 0;
}

// Puts `cell` into `out`. Text and bytes are traded, not copied: the cell
// keeps the old buffer for a later row; scalars are simply assigned, which
// costs less than trading two variants.
void TakeCell(TVariant& cell, TVariant& out) {
    if (cell.index() == out.index()) {
        if (auto* text = std::get_if<std::string>(&cell)) return text->swap(std::get<std::string>(out));
        if (auto* bytes = std::get_if<TBytes>(&cell)) return bytes->data.swap(std::get<TBytes>(out).data);
    }
    // A scalar onto a scalar is a copy; anything else keeps trading buffers.
    if (std::holds_alternative<std::string>(out) || std::holds_alternative<TBytes>(out) || !CopyScalar(cell, out)) {
        std::swap(out, cell);
    }
}

}  // namespace

TReadAhead::TReadAhead(std::unique_ptr<TDriverTable>& table, std::vector<int> columns) : m_columns(std::move(columns)) {
    m_positions.assign(table->FieldDefs().size(), -1);
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
        m_positions.at(static_cast<std::size_t>(m_columns[k])) = static_cast<int>(k);
    }
    for (int i = 0; i < kBatches; ++i) m_free.push_back(std::make_unique<TBatch>());
    // Taken only once nothing here can fail, so that a failure leaves it with its owner.
    m_table = std::move(table);
    try {
        m_thread = std::thread([this] { Work(); });
        m_inStep = false;
    } catch (const std::system_error&) {
        // No thread to be had: the table is read as it would be without one.
        m_direct = true;
    }
}

TReadAhead::~TReadAhead() {
    Stop();
}

void TReadAhead::Work() noexcept {
    for (;;) {
        std::unique_ptr<TBatch> batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_free.empty(); });
            if (m_stopping) return;
            batch = std::move(m_free.back());
            m_free.pop_back();
        }
        try {
            Fill(*batch);
        } catch (...) {
            // Out of memory, say: the user meets it where the rows stop.
            batch->end = true;
            batch->endFailure = std::current_exception();
        }
        bool end = batch->end;
        {
            std::lock_guard lock(m_mutex);
            m_filled.push_back(std::move(batch));
        }
        m_changed.notify_all();
        if (end) return;
    }
}

void TReadAhead::Fill(TBatch& batch) {
    batch.count = 0;
    batch.end = false;
    batch.moveFailure = nullptr;
    batch.endFailure = nullptr;
    std::size_t bytes = 0;
    // Read as the table's own Read does (ReadStored of Stored), without a
    // virtual call and a look-up of the definitions for every value.
    const std::vector<TFieldDef>& defs = m_table->FieldDefs();
    while (batch.count < kBatchRows && bytes < kBatchBytes) {
        bool eof;
        try {
            eof = m_table->Eof();
        } catch (...) {
            batch.end = true;
            batch.endFailure = std::current_exception();
            return;
        }
        if (eof) {
            batch.end = true;
            return;
        }
        if (batch.rows.size() <= batch.count) batch.rows.emplace_back(m_columns.size());
        std::vector<TCell>& row = batch.rows[batch.count];
        for (std::size_t k = 0; k < m_columns.size(); ++k) {
            TCell& cell = row[k];
            cell.failure = nullptr;
            cell.taken = false;
            try {
                int column = m_columns[k];
                ReadStored(defs[static_cast<std::size_t>(column)], m_table->Stored(column), cell.value);
                bytes += Bytes(cell.value);
            } catch (...) {
                cell.failure = std::current_exception();
            }
        }
        ++batch.count;
        try {
            m_table->Next();
        } catch (...) {
            batch.end = true;
            batch.moveFailure = std::current_exception();
            return;
        }
    }
}

TReadAhead::TBatch& TReadAhead::Current() {
    if (!m_current) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_filled.empty(); });
        m_current = std::move(m_filled.front());
        m_filled.pop_front();
    }
    return *m_current;
}

void TReadAhead::Stop() noexcept {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void TReadAhead::GoDirect() noexcept {
    if (m_direct) return;
    Stop();
    m_direct = true;
    // At the end the table stands where the user does: past its last row.
    if (m_current && m_row == m_current->count && m_current->end && !m_current->moveFailure && !m_current->endFailure) {
        m_inStep = true;
    }
}

TDriverTable& TReadAhead::Direct() {
    GoDirect();
    if (!m_inStep) {
        // The thread read past the current row: read the table again up to it.
        m_table->First();
        for (long long i = 0; i < m_position; ++i) m_table->Next();
        m_inStep = true;
    }
    return *m_table;
}

void TReadAhead::First() {
    Stop();
    m_direct = true;
    m_table->First();
    m_inStep = true;
}

void TReadAhead::Next() {
    if (m_direct) return Direct().Next();
    TBatch& batch = Current();
    if (m_row >= batch.count) return;  // past the end already
    if (m_row + 1 == batch.count && batch.moveFailure) std::rethrow_exception(batch.moveFailure);
    ++m_row;
    ++m_position;
    if (m_row == batch.count && !batch.end) {
        {
            std::lock_guard lock(m_mutex);
            m_free.push_back(std::move(m_current));
        }
        m_changed.notify_all();
        m_row = 0;
    }
}

bool TReadAhead::Eof() const {
    // Waiting for the rows changes nothing the user can see.
    auto& self = const_cast<TReadAhead&>(*this);
    if (m_direct) return self.Direct().Eof();
    TBatch& batch = self.Current();
    if (m_row < batch.count) return false;
    if (batch.endFailure) std::rethrow_exception(batch.endFailure);
    return true;
}

void TReadAhead::ReleaseRead() noexcept {
    GoDirect();
    // Standing past the current row, the table lets go of its reads all the same;
    // the next use reads it again up to the current row.
    m_table->ReleaseRead();
}

bool TReadAhead::TakeReadAhead(int column, TVariant& out) {
    if (m_direct) return false;
    int k = m_positions.at(static_cast<std::size_t>(column));
    TBatch& batch = Current();
    if (k < 0 || m_row >= batch.count) return false;
    TCell& cell = batch.rows[m_row][static_cast<std::size_t>(k)];
    if (cell.failure) std::rethrow_exception(cell.failure);
    if (cell.taken) return false;
    TakeCell(cell.value, out);
    cell.taken = true;
    return true;
}

void TReadAhead::Read(int column, TVariant& out) {
    if (!TakeReadAhead(column, out)) Direct().Read(column, out);
}

void TReadAhead::Empty() {
    Direct().Empty();
}

void TReadAhead::Insert(const TWrittenColumns& written, std::vector<TVariant>& row) {
    Direct().Insert(written, row);
}

}  // namespace dbaccess
