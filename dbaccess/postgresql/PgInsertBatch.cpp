#include "PgInsertBatch.h"

#include <libpq-fe.h>

#include "PgValues.h"
#include "dbaccess/Errors.h"

namespace dbaccess::postgresql {

namespace {
// The value of a column the row does not write: null.
const TVariant kUnwritten;

// Rows an INSERT statement takes at most; the server takes 65535 parameters.
constexpr std::size_t kStatementRows = 100;
constexpr std::size_t kStatementParameters = 65535;

// Taken before each batch of INSERT statements, to go back to when it is refused.
constexpr std::string_view kBatchSavepoint = "traslado_lote";

// A value in COPY's text form, as a parameter's text: null for \N.
std::optional<std::string> ParameterText(std::string_view field) {
    if (field == "\\N") return std::nullopt;
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            c = field[++i];
            c = c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        text += c;
    }
    return text;
}

bool IsInstant(const TVariant& value) {
    const TDateTime* moment = std::get_if<TDateTime>(&value);
    return moment && moment->utc;
}

}  // namespace

TPgInsertBatch::TPgInsertBatch(TPgSession& session, const TPgTableRef& table, const std::vector<TPgColumn>& columns,
                               long long& rowsBefore)
    : m_session(session),
      m_qualifiedName(table.QualifiedName()),
      m_displayName(table.displayName),
      m_relationName(table.name),
      m_columns(columns),
      m_rowsBefore(rowsBefore) {}

bool TPgInsertBatch::NeedsServerTime(const TWrittenColumns& assigned, const std::vector<TVariant>& row) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const TPgColumn& column = m_columns[i];
        if (!assigned.Contains(i) || column.def.type != ftDateTime) continue;
        const TDateTime* moment = std::get_if<TDateTime>(&row[i]);
        if (moment && moment->utc != (column.typeName == "timestamptz")) return true;
    }
    return false;
}

void TPgInsertBatch::Add(const TWrittenColumns& written, const TWrittenColumns& assigned,
                         const std::vector<TVariant>& row) {
    std::vector<bool>& casts = m_rowCasts;
    casts.assign(m_columns.size(), false);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        casts[i] = assigned.Contains(i) && IsInstant(row[i]) && m_columns[i].typeName != "timestamptz";
    }
    if (m_statementRows > 0 && (written != m_written || casts != m_castsToZone)) Send();
    // A refused value leaves no part of its row in the statement.
    const std::size_t parametersBefore = m_parameters.size();
    try {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!written.Contains(i)) continue;
            m_valueText.clear();
            AppendCopyValue(m_columns[i], assigned.Contains(i) ? row[i] : kUnwritten, pfText, m_valueText);
            m_parameters.push_back(ParameterText(m_valueText));
        }
    } catch (...) {
        m_parameters.resize(parametersBefore);
        m_valueText.clear();
        throw;
    }
    m_valueText.clear();
    if (m_statementRows == 0) {
        m_written = written;
        m_castsToZone = casts;
        m_statementHead = "INSERT INTO " + m_qualifiedName + " (";
        bool first = true;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!written.Contains(i)) continue;
            if (!first) m_statementHead += ", ";
            first = false;
            m_statementHead += QuoteIdentifier(m_columns[i].def.name);
        }
        m_statementHead += ") VALUES ";
        m_statement = m_statementHead;
    } else {
        m_statement += ", ";
    }
    AppendRowPlaceholders(parametersBefore, m_statement);
    ++m_statementRows;
    const std::size_t perRow = m_parameters.size() - parametersBefore;
    if (m_statementRows >= static_cast<long long>(kStatementRows) ||
        m_parameters.size() + perRow > kStatementParameters) {
        Send();
    }
}

void TPgInsertBatch::AppendRowPlaceholders(std::size_t parametersBefore, std::string& statement) const {
    statement += "(";
    std::size_t number = parametersBefore;
    bool first = true;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!m_written.Contains(i)) continue;
        if (!first) statement += ", ";
        first = false;
        statement += "$" + std::to_string(++number);
        // Read as the instant it is, then made the server's TimeZone's time by the column's own cast.
        if (m_castsToZone[i]) statement += "::pg_catalog.timestamptz";
    }
    statement += ")";
}

void TPgInsertBatch::Send() {
    if (m_statementRows == 0) return;
    std::vector<const char*> values;
    values.reserve(m_parameters.size());
    for (const auto& parameter : m_parameters) values.push_back(parameter ? parameter->c_str() : nullptr);
    const long long rows = m_statementRows;
    m_statementRows = 0;
    std::vector<std::optional<std::string>> parameters = std::move(m_parameters);
    m_parameters.clear();
    // A refused batch is taken back to its start and sent again row by row, so
    // that the refusal names its row as a COPY's does.
    m_session.Exec("SAVEPOINT " + std::string(kBatchSavepoint));
    try {
        m_session.ExecValues(m_statement, values, m_displayName);
    } catch (const EDatabaseError&) {
        if (PQtransactionStatus(m_session.Conn()) != PQTRANS_INERROR) throw;
        ThrowRefusedRow(values, rows);
        // No row alone is refused (a statement trigger's count, say): the batch's own text.
        throw;
    }
    m_session.Exec("RELEASE SAVEPOINT " + std::string(kBatchSavepoint));
    m_rowsBefore += rows;
}

void TPgInsertBatch::ThrowRefusedRow(const std::vector<const char*>& values, long long rows) {
    m_session.Exec("ROLLBACK TO SAVEPOINT " + std::string(kBatchSavepoint));
    std::string statement = m_statementHead;
    AppendRowPlaceholders(0, statement);
    const std::size_t perRow = values.size() / static_cast<std::size_t>(rows);
    for (long long row = 0; row < rows; ++row) {
        auto first = values.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * perRow);
        try {
            m_session.ExecValues(
                statement, std::vector<const char*>(first, first + static_cast<std::ptrdiff_t>(perRow)), m_displayName);
        } catch (const EDatabaseError& refusal) {
            if (PQtransactionStatus(m_session.Conn()) != PQTRANS_INERROR) throw;
            // The line a COPY's refusal ends with, so that a refusal reads the same whichever way the rows went.
            throw EDatabaseError(std::string(refusal.what()) + "\nCOPY " + m_relationName + ", line " +
                                 std::to_string(m_rowsBefore + row + 1));
        }
    }
    m_session.Exec("RELEASE SAVEPOINT " + std::string(kBatchSavepoint));
}

void TPgInsertBatch::Discard() {
    m_statementRows = 0;
    m_parameters.clear();
}

}  // namespace dbaccess::postgresql
