#include "PgReader.h"

#include <libpq-fe.h>

#include "PgMessages.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

namespace {

// Room kept for rows split over messages; more is given back once they are read.
constexpr std::size_t kKeptGathered = 1 << 20;

std::int32_t ReadInt32(const char* bytes) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) << 24 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 8 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])));
}

std::int16_t ReadInt16(const char* bytes) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0])) << 8 |
                                     static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[1])));
}

}  // namespace

TPgReader::TPgReader(std::shared_ptr<TPgSession> session, std::string query, std::string table, std::size_t columns,
                     TPgFormat format)
    : m_session(std::move(session)),
      m_query(format == pfBinary ? "COPY (" + query + ") TO STDOUT (FORMAT binary)" : std::move(query)),
      m_table(std::move(table)),
      m_format(format),
      m_fields(columns) {
    m_session->Register(*this);
}

TPgReader::~TPgReader() {
    try {
        Stop();
    } catch (...) {
        // The connection was given up on the way: nothing runs on it any more.
    }
    m_session->Unregister(*this);
}

void TPgReader::Restart() {
    // Standing on the first row of a read still under way is where starting
    // again would stand: the copy goes on from there rather than cancelling
    // the server's query and sending it again.
    if (m_state == rsStreaming && m_hasRow && m_position == 1) return;
    Stop();
    m_state = rsPending;
}

void TPgReader::Stop() {
    ClearRow();
    if (m_state == rsStreaming) {
        m_state = rsDone;
        m_session->Release(*this);
        m_session->Cancel();
    }
    m_state = rsDone;
}

void TPgReader::Pause() {
    if (m_state != rsStreaming) return;
    try {
        Yield();
    } catch (...) {
        // The connection was given up on the way: nothing runs on it any more.
    }
    m_session->Release(*this);
}

void TPgReader::Yield() {
    if (m_state != rsStreaming) return;
    m_state = rsInterrupted;
    m_session->Cancel();
}

bool TPgReader::Eof() {
    if (m_state == rsPending) Start();
    return !m_hasRow;
}

void TPgReader::Next() {
    if (Eof()) return;
    if (m_state == rsInterrupted) Resume();
    if (m_state == rsStreaming) Fetch();
}

bool TPgReader::IsNull(int column) {
    if (Eof()) return true;
    if (m_format == pfBinary) return m_fields[static_cast<std::size_t>(column)].length < 0;
    return PQgetisnull(m_row.get(), 0, column);
}

std::string_view TPgReader::Value(int column) {
    if (Eof()) return {};
    if (m_format == pfBinary) {
        const TField& field = m_fields[static_cast<std::size_t>(column)];
        return field.length < 0 ? std::string_view()
                                : std::string_view(field.data, static_cast<std::size_t>(field.length));
    }
    return {PQgetvalue(m_row.get(), 0, column), static_cast<std::size_t>(PQgetlength(m_row.get(), 0, column))};
}

void TPgReader::Start() {
    m_position = 0;
    ClearRow();
    m_session->Claim(this);
    pg_conn* conn = m_session->Conn();
    try {
        m_session->Send(m_query, {}, m_format == pfText ? TPgSession::rmOneByOne : TPgSession::rmWhole);
    } catch (...) {
        m_state = rsDone;
        m_session->Release(*this);
        throw;
    }
    if (m_format == pfBinary) {
        TResult result = NextResult();
        if (PQresultStatus(result.get()) != PGRES_COPY_OUT) {
            Finish();
            check(conn, result.get(), m_table);
            return;
        }
        m_headerRead = false;
    }
    m_state = rsStreaming;
    Fetch();
}

void TPgReader::Resume() {
    // The restarted query stands again on the row that was current, so the next fetch moves past it.
    long long skip = m_position;
    Start();
    while (m_state == rsStreaming && m_position < skip) Fetch();
}

void TPgReader::Fetch() {
    if (m_format == pfBinary) return FetchCopyRow();
    pg_conn* conn = m_session->Conn();
    TResult result = NextResult();
    if (result && PQresultStatus(result.get()) == PGRES_SINGLE_TUPLE) {
        m_row = std::move(result);
        m_hasRow = true;
        ++m_position;
        return;
    }
    ClearRow();
    Finish();
    check(conn, result.get(), m_table);
}

void TPgReader::FetchCopyRow() {
    pg_conn* conn = m_session->Conn();
    for (;;) {
        if (TakeCopyRow()) {
            m_hasRow = true;
            ++m_position;
            return;
        }
        if (m_pending.empty()) {
            // The message of the rows moved past goes before the next one comes:
            // with a large value, the two would be in memory at once.
            m_message.reset();
            if (m_gathered.capacity() > kKeptGathered) std::string().swap(m_gathered);
        }
        char* data = nullptr;
        int size = 0;
        try {
            size = m_session->GetCopyData(&data);
        } catch (...) {
            ClearRow();
            m_session->Release(*this);
            m_state = rsDone;
            throw;
        }
        if (size > 0) {
            AddCopyData(TCopyData(data), size);
            continue;
        }
        // The copy has ended (-1) or the connection failed (-2): the result says how.
        bool complete = m_pending.empty();
        ClearRow();
        TResult result = size == -1 ? NextResult() : nullptr;
        Finish();
        check(conn, result.get(), m_table);
        if (!complete) throw EDatabaseError(Format(msg::kCopyDataUnreadable, {m_table}));
        return;
    }
}

// A binary COPY is its header, then per row a count of fields and each field's
// length (-1 for a null) and bytes, then a count of -1. Rows need not keep to
// the messages that carry them.
bool TPgReader::TakeCopyRow() {
    if (!m_headerRead) {
        if (m_pending.size() < kBinaryCopyHeader.size()) return false;
        if (!m_pending.starts_with(kBinaryCopyHeader)) FailUnreadable();
        m_pending.remove_prefix(kBinaryCopyHeader.size());
        m_headerRead = true;
    }
    if (m_pending.size() < 2) return false;
    std::int16_t count = ReadInt16(m_pending.data());
    if (count == -1) {
        // The end: the server ends the copy next.
        m_pending.remove_prefix(2);
        return false;
    }
    if (count != static_cast<std::int16_t>(m_fields.size())) FailUnreadable();
    std::size_t at = 2;
    for (TField& field : m_fields) {
        if (m_pending.size() < at + 4) return false;
        field.length = ReadInt32(m_pending.data() + at);
        at += 4;
        if (field.length < -1) FailUnreadable();
        if (field.length < 0) continue;
        if (m_pending.size() - at < static_cast<std::size_t>(field.length)) return false;
        field.data = m_pending.data() + at;
        at += static_cast<std::size_t>(field.length);
    }
    m_pending.remove_prefix(at);
    return true;
}

void TPgReader::AddCopyData(TCopyData data, int size) {
    // The bytes of the row before go: a fetch moves past that row.
    if (m_pending.empty()) {
        m_message = std::move(data);
        m_pending = std::string_view(m_message.get(), static_cast<std::size_t>(size));
        m_pendingGathered = false;
        return;
    }
    // The start of a row that the next message goes on with.
    if (m_pendingGathered) {
        m_gathered.erase(0, static_cast<std::size_t>(m_pending.data() - m_gathered.data()));
    } else {
        m_gathered.assign(m_pending);
    }
    m_gathered.append(data.get(), static_cast<std::size_t>(size));
    m_message.reset();
    m_pending = m_gathered;
    m_pendingGathered = true;
}

void TPgReader::FailUnreadable() {
    Stop();
    throw EDatabaseError(Format(msg::kCopyDataUnreadable, {m_table}));
}

void TPgReader::ClearRow() {
    m_row.reset();
    m_hasRow = false;
    m_message.reset();
    m_gathered.clear();
    m_pending = {};
    m_pendingGathered = false;
}

TResult TPgReader::NextResult() {
    try {
        return m_session->NextResult();
    } catch (...) {
        // A wait that gave up has given the connection up too: the read is over.
        ClearRow();
        m_session->Release(*this);
        m_state = rsDone;
        throw;
    }
}

void TPgReader::Finish() {
    m_session->Drain();
    m_session->Release(*this);
    m_state = rsDone;
}

}  // namespace dbaccess::postgresql
