#include "PgWriter.h"

#include <libpq-fe.h>
#include <limits>
#include <sys/socket.h>

#include "PgBinaryValues.h"
#include "PgValues.h"
#include "dbaccess/Binary.h"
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

// A unix socket's buffer stays at its default size, too small to carry a
// copy over the moments the driver is not running; TCP sizes its own.
// The size of a text or of bytes, 0 for any other value.
std::size_t HeldBytes(const TVariant& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return text->size();
    if (const auto* bytes = std::get_if<TBytes>(&value)) return bytes->data.size();
    return 0;
}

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
      m_way(way),
      m_batch(*m_session, table, columns, m_rowsBefore) {
    m_session->Register(*this);
}

TPgWriter::~TPgWriter() {
    try {
        End();
        m_batch.Send();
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
    if (m_way == wyCopy && m_batch.NeedsServerTime(assigned, row)) {
        End();
        m_way = wyStatements;
    }
    if (m_way == wyStatements && any) return m_batch.Add(written, assigned, row);
    if (m_open && written != m_written) End();
    if (!any) {
        // COPY needs a column; a row of nothing but defaults is rare enough for a plain INSERT.
        m_batch.Send();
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
            const TVariant& value = assigned.Contains(i) ? row[i] : kUnwritten;
            // Only a large value is worth the look: the common one is checked once, below.
            if (m_format == pfBinary && HeldBytes(value) >= kSliceBytes) {
                auto bytes = BinaryBytesAsTheyStand(m_columns[i], value);
                if (bytes && bytes->size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                    char length[4];
                    StoreBe(static_cast<std::int32_t>(bytes->size()), length);
                    m_buffer.append(length, sizeof length);
                    m_passed.push_back({m_buffer.size(), *bytes});
                    continue;
                }
            }
            AppendCopyValue(m_columns[i], value, m_format, m_buffer);
        }
    } catch (...) {
        // A refused value leaves no part of its row to be sent with the rows before it.
        m_buffer.resize(rowStart);
        m_passed.clear();
        throw;
    }
    if (m_format == pfText) m_buffer += '\n';
    ++m_rowsInCopy;
    // A passed value lives only as long as the row: it goes now.
    if (!m_passed.empty() || m_buffer.size() >= kChunkBytes) {
        SendBuffer();
        // Notices stay on the server: what it sends in the middle of a copy is a refusal.
        if (m_session->ServerHasSpoken()) End();
    }
}

void TPgWriter::Finish() {
    ThrowRefusal();
    End();
    m_batch.Send();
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
    // libpq copies what it is handed whole: a large value goes in slices, which
    // the server joins, so that libpq never holds another copy of all of it.
    auto put = [this](std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += kSliceBytes) {
            m_session->PutCopyData(bytes.substr(at, kSliceBytes));
        }
    };
    try {
        std::size_t from = 0;
        for (const TPassedValue& passed : m_passed) {
            put(std::string_view(m_buffer).substr(from, passed.at - from));
            put(passed.bytes);
            from = passed.at;
        }
        put(std::string_view(m_buffer).substr(from));
        m_passed.clear();
    } catch (...) {
        m_passed.clear();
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
    m_batch.Discard();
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
