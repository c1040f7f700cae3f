#include "MariaWriter.h"

#include <algorithm>
#include <utility>

#include "MariaMessages.h"
#include "MariaValues.h"
#include "dbaccess/Errors.h"

namespace dbaccess::mariadb {

namespace {

// A batch ends at whichever comes first.
constexpr std::size_t kBatchBytes = 2 * 1024 * 1024;
constexpr std::size_t kBatchRows = 20000;

constexpr const char* kSavepoint = "SAVEPOINT traslado_lote";
constexpr const char* kRollbackToSavepoint = "ROLLBACK TO SAVEPOINT traslado_lote";

// What a server that takes no LOAD DATA LOCAL answers it.
constexpr unsigned kNotAllowedCommand = 1148;    // ER_NOT_ALLOWED_COMMAND
constexpr unsigned kLocalInfileDisabled = 4166;  // ER_LOAD_INFILE_CAPABILITY_DISABLED
constexpr unsigned kLocalFilesDisabled = 3948;   // MySQL 8: ER_CLIENT_LOCAL_FILES_DISABLED

const TVariant kUnwritten;

}  // namespace

std::string_view TMariaWriter::TBatch::Row(std::size_t row) const {
    // Rows are parted by a comma, lines end with a line break.
    const std::size_t start = rowStarts[row];
    const std::size_t end = row + 1 < rowStarts.size() ? rowStarts[row + 1] - 1 : sql.size() - (load ? 1 : 0);
    return std::string_view(sql).substr(start, end - start);
}

TMariaWriter::TMariaWriter(std::shared_ptr<TMariaSession> session, const TMariaTableRef& table,
                           const std::vector<TMariaColumn>& columns, const TEngineOptions& options)
    : m_session(std::move(session)),
      m_qualifiedName(table.QualifiedName()),
      m_displayName(table.name),
      m_columns(columns),
      m_plain(options.plainPaths),
      m_load(!options.plainPaths) {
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
    if (m_load) {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!assigned.Contains(i) || !NeedsServerTime(m_columns[i], row[i])) continue;
            // The server converts a time only in a statement of its own; the rows after go so too.
            Send();
            m_load = false;
            break;
        }
    }
    if (m_holding && written != m_held.columns) Send();
    if (!m_holding) StartBatch(written);
    const std::size_t rowStart = m_held.sql.size();
    try {
        if (!m_held.load && !m_held.rowStarts.empty()) m_held.sql += ',';
        m_held.rowStarts.push_back(m_held.sql.size());
        if (!m_held.load) m_held.sql += '(';
        bool first = true;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!written.Contains(i)) continue;
            if (!first) m_held.sql += m_held.load ? '\t' : ',';
            first = false;
            const TVariant& value = assigned.Contains(i) ? row[i] : kUnwritten;
            if (m_held.load)
                AppendLoadField(m_columns[i], value, m_held.sql);
            else
                AppendLiteral(m_columns[i], value, m_session->ServerZone(), m_held.sql);
        }
        m_held.sql += m_held.load ? '\n' : ')';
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
    m_held.rowStarts.clear();
    m_held.firstRow = m_rowsBefore;
    // Outside a transaction no savepoint could take a LOAD DATA's rows back.
    m_held.load = m_load && m_session->InTransaction();
    m_held.insert = "INSERT INTO " + m_qualifiedName + " (";
    bool any = false;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!columns.Contains(i)) continue;
        if (any) m_held.insert += ',';
        any = true;
        m_held.insert += QuoteName(m_columns[i].def.name);
    }
    m_held.insert += ") VALUES ";
    m_held.sql.clear();
    if (!m_held.load) m_held.sql = m_held.insert;
    m_holding = true;
}

std::string TMariaWriter::LoadStatement(const TWrittenColumns& columns) const {
    std::string sql = "LOAD DATA LOCAL INFILE 'traslado' INTO TABLE " + m_qualifiedName +
                      " CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ENCLOSED BY '' ESCAPED BY '\\\\' "
                      "LINES STARTING BY '' TERMINATED BY '\\n' (";
    std::string assignments;
    bool any = false;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!columns.Contains(i)) continue;
        if (any) sql += ',';
        any = true;
        const TMariaColumn& column = m_columns[i];
        if (TakesLoadFieldAsIs(column)) {
            sql += QuoteName(column.def.name);
            continue;
        }
        const std::string variable = "@v" + std::to_string(i);
        sql += variable;
        assignments += (assignments.empty() ? " SET " : ", ") + QuoteName(column.def.name) + " = " +
                       LoadExpression(column, variable);
    }
    return sql + ")" + assignments;
}

void TMariaWriter::Send() {
    if (!m_holding) return;
    // One batch is answered before the next goes: a refusal stops the rows after it.
    Complete();
    m_holding = false;
    std::swap(m_sent, m_held);
    m_rowsBefore += static_cast<long long>(m_sent.Rows());
    if (m_session->InTransaction() && (m_sent.Rows() > 1 || m_sent.load)) m_session->Exec(kSavepoint, m_displayName);
    m_session->Claim(this);
    try {
        if (m_sent.load) {
            m_session->Send(LoadStatement(m_sent.columns));
            m_session->SendData(m_sent.sql);
        } else {
            m_session->Send(m_sent.sql);
        }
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
    const bool answered = m_session->ReadAnswer();
    // LOAD DATA LOCAL turns the server's refusals into warnings and skipped rows.
    if (answered && (!m_sent.load || (m_session->WarningCount() == 0 && m_session->AffectedRows() == m_sent.Rows()))) {
        return;
    }
    if (!answered && m_sent.Rows() == 1 && !m_sent.load) FailRow(m_sent.firstRow + 1);
    const unsigned number = ErrorNumber(m_session->Handle());
    const std::string batchText = answered ? std::string() : ErrorText(m_session->Handle(), m_displayName);
    // A server that takes no LOAD DATA LOCAL takes the rows by INSERT from now on.
    if (!answered && m_sent.load &&
        (number == kLocalInfileDisabled || number == kNotAllowedCommand || number == kLocalFilesDisabled))
        m_load = false;
    Replay(batchText);
}

void TMariaWriter::Replay(const std::string& batchText) {
    if (m_session->InTransaction()) {
        try {
            m_session->Exec(kRollbackToSavepoint, m_displayName);
        } catch (...) {
            // The transaction is gone with the savepoint: the refusal ended it.
            throw EDatabaseError(batchText.empty() ? std::string(msg::kTransactionEnded) : batchText);
        }
    }
    // Without a transaction the refused INSERT wrote nothing, as the savepoint would have it.
    std::string single;
    for (std::size_t row = 0; row < m_sent.Rows(); ++row) {
        single = m_sent.insert;
        if (m_sent.load) {
            single += '(';
            std::string_view line = m_sent.Row(row);
            bool first = true;
            for (std::size_t i = 0; i < m_columns.size(); ++i) {
                if (!m_sent.columns.Contains(i)) continue;
                const std::size_t end = std::min(line.find('\t'), line.size());
                if (!first) single += ',';
                first = false;
                AppendLiteralOfField(m_columns[i], line.substr(0, end), single);
                line.remove_prefix(end < line.size() ? end + 1 : end);
            }
            single += ')';
        } else {
            single += m_sent.Row(row);
        }
        m_session->Claim(nullptr);
        m_session->Send(single);
        if (!m_session->ReadAnswer()) FailRow(m_sent.firstRow + static_cast<long long>(row) + 1);
    }
    // Every row went in alone, as the plain way sends them: the batch has gone in.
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
