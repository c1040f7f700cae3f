#include "MariaWriter.h"

#include <utility>

#include "MariaValues.h"
#include "dbaccess/Errors.h"

namespace dbaccess::mariadb {

namespace {

// A batch ends at whichever comes first.
constexpr std::size_t kBatchBytes = 512 * 1024;
constexpr std::size_t kBatchRows = 4000;

constexpr const char* kSavepoint = "SAVEPOINT traslado_lote";
constexpr const char* kRollbackToSavepoint = "ROLLBACK TO SAVEPOINT traslado_lote";

const TVariant kUnwritten;

}  // namespace

std::string_view TMariaWriter::TBatch::Row(std::size_t row) const {
    const std::size_t start = rowStarts[row];
    const std::size_t end = row + 1 < rowStarts.size() ? rowStarts[row + 1] - 1 : sql.size();
    return std::string_view(sql).substr(start, end - start);
}

TMariaWriter::TMariaWriter(std::shared_ptr<TMariaSession> session, const TMariaTableRef& table,
                           const std::vector<TMariaColumn>& columns, const TEngineOptions& options)
    : m_session(std::move(session)),
      m_qualifiedName(table.QualifiedName()),
      m_displayName(table.name),
      m_columns(columns),
      m_plain(options.plainPaths) {
    m_session->Register(*this);
}

TMariaWriter::~TMariaWriter() {
    try {
        Finish();
    } catch (...) {
        // The transaction is rolled back, and the refusal with it.
    }
    m_session->Unregister(*this);
}

void TMariaWriter::Insert(const TWrittenColumns& assigned, const std::vector<TVariant>& row) {
    ThrowRefusal();
    TWrittenColumns& written = m_rowColumns;
    written.Reset(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const TMariaColumn& column = m_columns[i];
        if (!column.def.readOnly && (assigned.Contains(i) || !column.hasDefault)) written.Add(i);
    }
    if (m_holding && written != m_held.columns) Send();
    if (!m_holding) StartBatch(written);
    const std::size_t rowStart = m_held.sql.size();
    try {
        if (!m_held.rowStarts.empty()) m_held.sql += ',';
        m_held.rowStarts.push_back(m_held.sql.size());
        m_held.sql += '(';
        bool first = true;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!written.Contains(i)) continue;
            if (!first) m_held.sql += ',';
            first = false;
            AppendLiteral(m_columns[i], assigned.Contains(i) ? row[i] : kUnwritten, m_session->ServerZone(),
                          m_held.sql);
        }
        m_held.sql += ')';
    } catch (...) {
        // The refused row leaves nothing behind; the rows before it go first,
        // and a refusal among them, which came before, is the one to report.
        m_held.sql.resize(rowStart);
        m_held.rowStarts.pop_back();
        if (m_held.rowStarts.empty()) m_holding = false;
        Finish();
        throw;
    }
    if (m_plain || m_held.Rows() >= kBatchRows || m_held.sql.size() >= kBatchBytes) Send();
}

void TMariaWriter::Finish() {
    ThrowRefusal();
    if (m_holding) Send();
    Complete();
}

void TMariaWriter::StartBatch(const TWrittenColumns& columns) {
    m_held.columns = columns;
    m_held.sql.clear();
    m_held.rowStarts.clear();
    m_held.firstRow = m_rowsBefore;
    bool any = false;
    m_held.sql = "INSERT INTO " + m_qualifiedName + " (";
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!columns.Contains(i)) continue;
        if (any) m_held.sql += ',';
        any = true;
        m_held.sql += QuoteName(m_columns[i].def.name);
    }
    m_held.sql += ") VALUES ";
    m_held.valuesAt = m_held.sql.size();
    m_holding = true;
}

void TMariaWriter::Send() {
    if (!m_holding) return;
    // One batch is answered before the next goes: a refusal stops the rows after it.
    Complete();
    m_holding = false;
    std::swap(m_sent, m_held);
    m_rowsBefore += static_cast<long long>(m_sent.Rows());
    if (m_session->InTransaction() && m_sent.Rows() > 1) m_session->Exec(kSavepoint, m_displayName);
    m_session->Claim(this);
    try {
        m_session->Send(m_sent.sql);
    } catch (...) {
        m_session->Release(*this);
        throw;
    }
    m_awaiting = true;
    if (m_plain) Complete();
}

void TMariaWriter::Complete() {
    if (!m_awaiting) return;
    m_awaiting = false;
    m_session->Release(*this);
    if (m_session->ReadAnswer()) return;
    if (m_sent.Rows() == 1) FailRow(m_sent.firstRow + 1);
    const std::string batchText = ErrorText(m_session->Handle(), m_displayName);
    Replay(batchText);
}

void TMariaWriter::Replay(const std::string& batchText) {
    if (!m_session->InTransaction()) {
        // Without a transaction the refused statement wrote nothing, as the
        // savepoint would have it.
    } else {
        try {
            m_session->Exec(kRollbackToSavepoint, m_displayName);
        } catch (...) {
            // The transaction is gone with the savepoint: the refusal ended it.
            throw EDatabaseError(batchText);
        }
    }
    const std::string prefix = m_sent.sql.substr(0, m_sent.valuesAt);
    std::string single;
    for (std::size_t row = 0; row < m_sent.Rows(); ++row) {
        single = prefix;
        single += m_sent.Row(row);
        m_session->Claim(nullptr);
        m_session->Send(single);
        if (!m_session->ReadAnswer()) FailRow(m_sent.firstRow + static_cast<long long>(row) + 1);
    }
    // Every row went in alone: what the batch met has passed (a lock given up).
    throw EDatabaseError(batchText);
}

void TMariaWriter::FailRow(long long row) {
    std::string text = ErrorText(m_session->Handle(), m_displayName);
    // Each statement holds one row: the server's "at row 1" becomes its number in the run.
    const std::string single = " at row 1";
    if (text.ends_with(single))
        text.replace(text.size() - single.size(), single.size(), " at row " + std::to_string(row));
    try {
        m_session->Failed(m_displayName);
    } catch (const EDatabaseError&) {
        // Failed() notes whether the transaction survived; the text is the row's own.
    }
    throw EDatabaseError(text);
}

void TMariaWriter::Yield() {
    try {
        Complete();
    } catch (const std::exception& error) {
        m_refusal = error.what();
    }
}

void TMariaWriter::Discard() {
    m_refusal.reset();
    m_holding = false;
    if (!m_awaiting) return;
    m_awaiting = false;
    m_session->Release(*this);
    try {
        m_session->ReadAnswer();
    } catch (...) {
        // The connection is given up, and the server rolls back with it.
    }
}

void TMariaWriter::ThrowRefusal() {
    if (!m_refusal) return;
    std::string refusal = std::move(*m_refusal);
    m_refusal.reset();
    throw EDatabaseError(refusal);
}

}  // namespace dbaccess::mariadb
