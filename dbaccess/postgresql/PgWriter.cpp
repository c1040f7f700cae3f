#include "PgWriter.h"

#include <libpq-fe.h>
#include <sys/socket.h>

#include "PgValues.h"
#include "dbaccess/Errors.h"

namespace dbaccess::postgresql {

namespace {
// Rows go to libpq in chunks of about this size; between chunks the driver looks
// whether the server has spoken, which during a copy means it refused a row.
// Small chunks keep the socket topped up: the server never waits while the
// driver builds a large one.
constexpr std::size_t kChunkBytes = 16 * 1024;
// The most handed to libpq at once.
constexpr std::size_t kSliceBytes = 1024 * 1024;

// What the socket to a server on this machine may hold ahead of the server:
// enough rows that it never waits for the driver, which shares the processors
// with it (the kernel caps it at its own maximum).
constexpr int kLocalSendBufferBytes = 4 * 1024 * 1024;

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

// A unix socket's buffer stays at its default size, too small to carry a
// copy over the moments the driver is not running; TCP sizes its own.
void WidenLocalSendBuffer(pg_conn* conn) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int socket = PQsocket(conn);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.ss_family != AF_UNIX) {
        return;
    }
    // Only speed rides on it: a refusal leaves the default in place.
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &kLocalSendBufferBytes, sizeof kLocalSendBufferBytes);
}

}  // namespace

TPgWriter::TPgWriter(std::shared_ptr<TPgSession> session, const TPgTableRef& table,
                     const std::vector<TPgColumn>& columns, TPgFormat format, TWay way)
    : m_session(std::move(session)),
      m_qualifiedName(table.QualifiedName()),
      m_displayName(table.displayName),
      m_relationName(table.name),
      m_format(format),
      m_columns(columns),
      m_way(way) {
    m_session->Register(*this);
}

TPgWriter::~TPgWriter() {
    try {
        End();
        SendStatement();
    } catch (...) {
        // The server keeps its transaction aborted (or the connection is given
        // up), and the commit reports it.
    }
    m_session->Unregister(*this);
}

void TPgWriter::Insert(const TWrittenColumns& assigned, const std::vector<TVariant>& row) {
    ThrowRefusal();
    // The copy's columns: those written, and those whose default would be null anyway.
    TWrittenColumns& written = m_rowColumns;
    written.Reset(m_columns.size());
    bool any = false;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const TPgColumn& column = m_columns[i];
        if (!column.def.readOnly && (assigned.Contains(i) || !column.hasDefault)) {
            written.Add(i);
            any = true;
        }
    }
    if (m_way == wyCopy && NeedsServerTime(assigned, row)) {
        End();
        m_way = wyStatements;
    }
    if (m_way == wyStatements && any) return AddStatementRow(written, assigned, row);
    if (m_open && written != m_written) End();
    if (!any) {
        // COPY needs a column; a row of nothing but defaults is rare enough for a plain INSERT.
        SendStatement();
        m_session->Exec("INSERT INTO " + m_qualifiedName + " DEFAULT VALUES", {}, m_displayName);
        ++m_rowsBefore;
        return;
    }
    if (!m_open) {
        m_written = written;
        Begin();
    }
    const std::size_t rowStart = m_buffer.size();
    try {
        if (m_format == pfBinary) {
            m_buffer += static_cast<char>(m_fieldCount >> 8);
            m_buffer += static_cast<char>(m_fieldCount & 0xFF);
        }
        bool first = true;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!m_written.Contains(i)) continue;
            if (!first && m_format == pfText) m_buffer += '\t';
            first = false;
            // A reference either way: a conditional between a value and a temporary would copy the value.
            AppendCopyValue(m_columns[i], assigned.Contains(i) ? row[i] : kUnwritten, m_format, m_buffer);
        }
    } catch (...) {
        // A refused value leaves no part of its row to be sent with the rows before it.
        m_buffer.resize(rowStart);
        throw;
    }
    if (m_format == pfText) m_buffer += '\n';
    ++m_rowsInCopy;
    if (m_buffer.size() >= kChunkBytes) {
        SendBuffer();
        // Notices stay on the server: what it sends in the middle of a copy is a refusal.
        if (m_session->ServerHasSpoken()) End();
    }
}

void TPgWriter::Finish() {
    ThrowRefusal();
    End();
    SendStatement();
}

bool TPgWriter::NeedsServerTime(const TWrittenColumns& assigned, const std::vector<TVariant>& row) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const TPgColumn& column = m_columns[i];
        if (!assigned.Contains(i) || column.def.type != ftDateTime) continue;
        const TDateTime* moment = std::get_if<TDateTime>(&row[i]);
        if (moment && moment->utc != (column.typeName == "timestamptz")) return true;
    }
    return false;
}

void TPgWriter::AddStatementRow(const TWrittenColumns& written, const TWrittenColumns& assigned,
                                const std::vector<TVariant>& row) {
    std::vector<bool>& casts = m_rowCasts;
    casts.assign(m_columns.size(), false);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        casts[i] = assigned.Contains(i) && IsInstant(row[i]) && m_columns[i].typeName != "timestamptz";
    }
    if (m_statementRows > 0 && (written != m_written || casts != m_castsToZone)) SendStatement();
    // A refused value leaves no part of its row in the statement.
    const std::size_t parametersBefore = m_parameters.size();
    try {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!written.Contains(i)) continue;
            m_buffer.clear();
            AppendCopyValue(m_columns[i], assigned.Contains(i) ? row[i] : kUnwritten, pfText, m_buffer);
            m_parameters.push_back(ParameterText(m_buffer));
        }
    } catch (...) {
        m_parameters.resize(parametersBefore);
        m_buffer.clear();
        throw;
    }
    m_buffer.clear();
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
        SendStatement();
    }
}

void TPgWriter::AppendRowPlaceholders(std::size_t parametersBefore, std::string& statement) const {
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

void TPgWriter::SendStatement() {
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
    m_session->Exec("SAVEPOINT " + std::string(kBatchSavepoint));
    try {
        m_session->ExecValues(m_statement, values, m_displayName);
    } catch (const EDatabaseError&) {
        if (PQtransactionStatus(m_session->Conn()) != PQTRANS_INERROR) throw;
        ThrowRefusedRow(values, rows);
        // No row alone is refused (a statement trigger's count, say): the batch's own text.
        throw;
    }
    m_session->Exec("RELEASE SAVEPOINT " + std::string(kBatchSavepoint));
    m_rowsBefore += rows;
}

void TPgWriter::ThrowRefusedRow(const std::vector<const char*>& values, long long rows) {
    m_session->Exec("ROLLBACK TO SAVEPOINT " + std::string(kBatchSavepoint));
    std::string statement = m_statementHead;
    AppendRowPlaceholders(0, statement);
    const std::size_t perRow = values.size() / static_cast<std::size_t>(rows);
    for (long long row = 0; row < rows; ++row) {
        auto first = values.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * perRow);
        try {
            m_session->ExecValues(
                statement, std::vector<const char*>(first, first + static_cast<std::ptrdiff_t>(perRow)), m_displayName);
        } catch (const EDatabaseError& refusal) {
            if (PQtransactionStatus(m_session->Conn()) != PQTRANS_INERROR) throw;
            // The line a COPY's refusal ends with, so that a refusal reads the same whichever way the rows went.
            throw EDatabaseError(std::string(refusal.what()) + "\nCOPY " + m_relationName + ", line " +
                                 std::to_string(m_rowsBefore + row + 1));
        }
    }
    m_session->Exec("RELEASE SAVEPOINT " + std::string(kBatchSavepoint));
}

void TPgWriter::Begin() {
    std::string sql = "COPY " + m_qualifiedName + " (";
    m_fieldCount = 0;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!m_written.Contains(i)) continue;
        if (m_fieldCount++ > 0) sql += ", ";
        sql += QuoteIdentifier(m_columns[i].def.name);
    }
    sql += m_format == pfBinary ? ") FROM STDIN (FORMAT binary)" : ") FROM STDIN";
    m_session->Claim(this);
    pg_conn* conn = m_session->Conn();
    TResult result;
    try {
        m_session->Send(sql);
        result = m_session->NextResult();
    } catch (...) {
        m_session->Release(*this);
        throw;
    }
    if (PQresultStatus(result.get()) != PGRES_COPY_IN) {
        m_session->Release(*this);
        m_session->Drain();
        check(conn, result.get(), m_displayName);
    }
    m_open = true;
    m_rowsInCopy = 0;
    WidenLocalSendBuffer(conn);
    if (m_format == pfBinary) m_buffer += kBinaryCopyHeader;
}

void TPgWriter::SendBuffer() {
    if (m_buffer.empty()) return;
    try {
        // libpq copies what it is handed whole: a large value goes in slices, which
        // the server joins, so that libpq never holds another copy of all of it.
        for (std::size_t at = 0; at < m_buffer.size(); at += kSliceBytes) {
            m_session->PutCopyData(std::string_view(m_buffer).substr(at, kSliceBytes));
        }
    } catch (...) {
        m_buffer.clear();
        m_open = false;
        m_session->Release(*this);
        throw;
    }
    m_buffer.clear();
    // Nor does the buffer keep the room a large value took.
    if (m_buffer.capacity() > kSliceBytes) std::string().swap(m_buffer);
}

void TPgWriter::End() {
    if (!m_open) return;
    if (m_format == pfBinary) m_buffer += kBinaryCopyTrailer;
    SendBuffer();
    m_open = false;
    pg_conn* conn = m_session->Conn();
    m_session->Release(*this);
    m_session->PutCopyEnd(nullptr);
    TResult result = m_session->NextResult();
    m_session->Drain();
    check(conn, result.get(), m_displayName, m_relationName, m_rowsBefore);
    m_rowsBefore += m_rowsInCopy;
    m_rowsInCopy = 0;
}

void TPgWriter::Yield() {
    try {
        End();
    } catch (const std::exception& error) {
        m_refusal = error.what();
    }
}

void TPgWriter::Discard() {
    m_refusal.reset();
    m_buffer.clear();
    m_statementRows = 0;
    m_parameters.clear();
    if (!m_open) return;
    m_open = false;
    m_session->Release(*this);
    try {
        // A copy that fails on purpose ends without its rows.
        m_session->PutCopyEnd("roll-back");
        m_session->Drain();
    } catch (...) {
        // The connection is given up, and the server rolls back with it.
    }
}

void TPgWriter::ThrowRefusal() {
    if (!m_refusal) return;
    std::string refusal = std::move(*m_refusal);
    m_refusal.reset();
    throw EDatabaseError(refusal);
}

}  // namespace dbaccess::postgresql
