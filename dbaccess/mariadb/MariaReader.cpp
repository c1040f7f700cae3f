/*
 * Streams a query's rows through a four-state machine: pending, streaming, interrupted and done.
 * Start claims the session's connection, which makes any other holder Yield first. Yield copies
 * the current row, closes the result and leaves the reader interrupted, so the next Next runs the
 * query again and skips the rows already delivered. The reader registers with the session for its
 * whole life, so that Rollback can Discard it.
 */
#include "MariaReader.h"

#include <mysql.h>

namespace dbaccess::mariadb {

TMariaReader::TMariaReader(std::shared_ptr<TMariaSession> session, std::string query, std::string table)
    : m_session(std::move(session)), m_query(std::move(query)), m_table(std::move(table)) {
    m_session->Register(*this);
}

TMariaReader::~TMariaReader() {
    Close();
    // Close runs first, so the session never keeps a pointer to a destroyed reader.
    m_session->Unregister(*this);
}

void TMariaReader::Restart() {
    Close();
    m_state = rsPending;
    m_position = 0;
    m_row = nullptr;
}

void TMariaReader::Stop() {
    Close();
    m_state = rsDone;
    m_row = nullptr;
}

void TMariaReader::Pause() noexcept {
    if (m_state != rsStreaming) return;
    Yield();
}

bool TMariaReader::Eof() {
    if (m_state == rsPending) Start();
    return m_row == nullptr;
}

void TMariaReader::Next() {
    if (m_state == rsPending) Start();
    if (m_state == rsInterrupted) {
        // Runs the query again up to the row after the current one.
        const long long position = m_position;
        Start();
        while (m_row && m_position <= position) Fetch();
        return;
    }
    if (m_state == rsDone) return;
    Fetch();
}

void TMariaReader::Start() {
    Close();
    m_session->Claim(this);
    try {
        m_session->Send(m_query);
        if (!m_session->ReadAnswer()) m_session->Failed(m_table);
        m_result = m_session->UseResult();
        if (!m_result) m_session->Failed(m_table);
    } catch (...) {
        m_session->Release(*this);
        m_state = rsDone;
        throw;
    }
    m_state = rsStreaming;
    m_position = 0;
    // The first row is fetched at once, so Eof can answer right after Start.
    Fetch();
}

void TMariaReader::Fetch() {
    try {
        m_row = m_session->FetchRow(m_result.get(), m_table);
    } catch (...) {
        m_result.reset();
        m_session->Release(*this);
        m_state = rsDone;
        m_row = nullptr;
        throw;
    }
    // A null row without an error is the end: the result is closed and the reader stands past the
    // end.
    if (!m_row) {
        Close();
        m_state = rsDone;
        return;
    }
    // The lengths are needed because a value may contain NUL bytes.
    m_lengths = mysql_fetch_lengths(m_result.get());
    ++m_position;
}

void TMariaReader::Yield() {
    if (m_state != rsStreaming) return;
    // The current row lives in the result's memory: keep a copy.
    if (m_row) {
        const unsigned columns = mysql_num_fields(m_result.get());
        m_keptValues.assign(columns, {});
        m_keptRow.assign(columns, nullptr);
        m_keptLengths.assign(columns, 0);
        for (unsigned i = 0; i < columns; ++i) {
            // A null column stays nullptr in the kept row, so IsNull still sees it.
            if (!m_row[i]) continue;
            m_keptValues[i].assign(m_row[i], m_lengths[i]);
            m_keptRow[i] = m_keptValues[i].data();
            m_keptLengths[i] = m_lengths[i];
        }
        m_row = m_keptRow.data();
        m_lengths = m_keptLengths.data();
    }
    Close();
    // The reader is interrupted only when it kept a row; with no current row it is at the end.
    m_state = m_row ? rsInterrupted : rsDone;
}

void TMariaReader::Close() {
    if (!m_result) return;
    m_session->Release(*this);
    // The rows left are read to the end: the connection takes no command before.
    m_session->FreeResult(std::move(m_result));
}

}  // namespace dbaccess::mariadb
