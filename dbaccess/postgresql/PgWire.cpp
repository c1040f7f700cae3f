#include "PgWire.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "PgMessages.h"
#include "dbaccess/Engine.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Waiting.h"

namespace dbaccess::postgresql {

TPgWire::TPgWire(pg_conn* conn) : m_conn(conn) {
    // Only without blocking can a wait on the server have an end of our own.
    PQsetnonblocking(m_conn, 1);
}

void TPgWire::CheckConnection() const {
    if (Lost()) throw EDatabaseError(m_lostText);
}

void TPgWire::Send(const std::string& sql, const std::vector<const char*>& values, TRowMode mode) {
    CheckConnection();
    if (!PQsendQueryParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0)) {
        check(m_conn, nullptr);
    }
    // Before anything reads the results, or they could come whole.
    if (mode == rmOneByOne && !PQsetSingleRowMode(m_conn)) check(m_conn, nullptr);
    // What an earlier command's server sent says nothing of this one.
    m_inputArrived = false;
    m_copyIn = false;
    Flush();
}

TResult TPgWire::NextResult() {
    CheckConnection();
    Flush();
    while (PQisBusy(m_conn)) AwaitInput();
    TResult result(PQgetResult(m_conn));
    if (result && PQresultStatus(result.get()) == PGRES_COPY_IN) m_copyIn = true;
    return result;
}

int TPgWire::GetCopyData(char** data) {
    CheckConnection();
    for (;;) {
        int size = PQgetCopyData(m_conn, data, 1);
        if (size != 0) return size;
        AwaitInput();
    }
}

void TPgWire::PutCopyData(std::string_view data) {
    CheckConnection();
    for (;;) {
        int sent = PQputCopyData(m_conn, data.data(), static_cast<int>(data.size()));
        if (sent < 0) check(m_conn, nullptr);
        // 0: libpq's buffer is full until it sends some of it.
        Flush();
        if (sent == 1) return;
    }
}

void TPgWire::PutCopyEnd(const char* error) {
    CheckConnection();
    for (;;) {
        int sent = PQputCopyEnd(m_conn, error);
        if (sent < 0) check(m_conn, nullptr);
        if (sent == 1) m_copyIn = false;
        Flush();
        if (sent == 1) return;
    }
}

bool TPgWire::ServerHasSpoken() {
    bool arrived = std::exchange(m_inputArrived, false);
    if (Lost()) return true;
    pollfd socket{PQsocket(m_conn), POLLIN, 0};
    return arrived || poll(&socket, 1, 0) > 0;
}

void TPgWire::Flush() {
    using TClock = std::chrono::steady_clock;
    TClock::time_point heard = TClock::now();
    const int socket = PQsocket(m_conn);
    for (;;) {
        int pending = PQflush(m_conn);
        if (pending == 0) return;
        if (pending < 0) check(m_conn, nullptr);
        try {
            if (WaitForSocket(socket, true, kWaitTick)) {
                heard = TClock::now();
                continue;
            }
        } catch (...) {
            Interrupt();
            throw;
        }
        // A server that cannot send (notices, a refusal) may stop reading: take in what it sends.
        pollfd readable{socket, POLLIN, 0};
        if (poll(&readable, 1, 0) > 0) {
            heard = TClock::now();
            m_inputArrived = true;
            if (!PQconsumeInput(m_conn)) check(m_conn, nullptr);
        }
        if (TClock::now() - heard >= ServerSilenceLimit() || (m_interruptEnd && TClock::now() >= *m_interruptEnd)) {
            FailSilent();
        }
    }
}

void TPgWire::AwaitInput() {
    std::chrono::milliseconds limit = ServerSilenceLimit();
    if (m_interruptEnd) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_interruptEnd - std::chrono::steady_clock::now());
        limit = std::clamp(left, std::chrono::milliseconds(0), limit);
    }
    bool ready = false;
    try {
        ready = WaitForSocket(PQsocket(m_conn), false, limit);
    } catch (...) {
        Interrupt();
        throw;
    }
    if (!ready) FailSilent();
    if (!PQconsumeInput(m_conn)) check(m_conn, nullptr);
}

void TPgWire::FailSilent() {
    if (m_interruptEnd) {
        Abandon(msg::kConnectionGivenUp);
        throw EDatabaseError(m_lostText);
    }
    const char* host = PQhost(m_conn);
    const char* port = PQport(m_conn);
    auto seconds = std::chrono::ceil<std::chrono::seconds>(ServerSilenceLimit()).count();
    Abandon(Format(msg::kServerSilent, {host ? host : "", port ? port : "", std::to_string(seconds)}));
    throw EDatabaseError(m_lostText);
}

void TPgWire::Interrupt() {
    if (m_interruptEnd || Lost()) return;
    // The handler has had its say: asked again, it would only throw again.
    TWaitScope quiet(nullptr);
    m_interruptEnd = std::chrono::steady_clock::now() + kInterruptLimit;
    try {
        // The server may be busy with the command (a slow trigger, a long
        // statement): the request stops it. One that comes too late changes
        // nothing, as the command's results are read to their end anyway.
        TCancel cancel(PQgetCancel(m_conn));
        char error[256];
        if (cancel) PQcancel(cancel.get(), error, sizeof error);
        // A copy to the server ends as failed, so that it keeps none of its rows.
        if (m_copyIn) PutCopyEnd("cancelled");
        Drain();
    } catch (...) {
        Abandon(msg::kConnectionGivenUp);
    }
    m_interruptEnd.reset();
}

void TPgWire::Abandon(std::string text) {
    if (Lost()) return;
    m_lostText = text.empty() ? std::string(msg::kConnectionGivenUp) : std::move(text);
    // The server sees the connection end, and rolls back what it had begun.
    shutdown(PQsocket(m_conn), SHUT_RDWR);
}

void TPgWire::Cancel() {
    // A connection that is gone runs nothing; asking its server would only wait.
    if (Lost() || PQstatus(m_conn) == CONNECTION_BAD) return;
    TCancel cancel(PQgetCancel(m_conn));
    char error[256];
    // A request that fails or comes too late changes nothing: the results are read to their end below.
    if (cancel) PQcancel(cancel.get(), error, sizeof error);
    Drain();
}

void TPgWire::Drain() {
    try {
        while (TResult result = NextResult()) {
            // A copy the server still waits for ends here, and one it still sends is
            // read to its end, so that the loop ends too.
            ExecStatusType status = PQresultStatus(result.get());
            if (status == PGRES_COPY_IN) PutCopyEnd("abandoned");
            if (status == PGRES_COPY_OUT) {
                char* data = nullptr;
                while (GetCopyData(&data) > 0) PQfreemem(data);
            }
            if (PQstatus(m_conn) == CONNECTION_BAD) break;
        }
    } catch (...) {
        // Whatever ended the reading leaves the connection between two messages,
        // unless a cancel has read the command to its end: give it up.
        if (PQtransactionStatus(m_conn) == PQTRANS_ACTIVE) Abandon(ConnectionText(m_conn));
        throw;
    }
}

}  // namespace dbaccess::postgresql
