#include "PgSession.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "PgMessages.h"
#include "dbaccess/Engine.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Waiting.h"

namespace dbaccess::postgresql {

TPgSession::TPgSession(TConn conn) : m_conn(std::move(conn)) {
    const char* host = PQhost(m_conn.get());
    const char* port = PQport(m_conn.get());
    const char* db = PQdb(m_conn.get());
    m_serverKey = std::string(host ? host : "") + "\n" + (port ? port : "") + "\n" + (db ? db : "");
    // Only without blocking can a wait on the server have an end of our own.
    PQsetnonblocking(m_conn.get(), 1);
}

TPgSession::~TPgSession() {
    if (!m_inTransaction) return;
    try {
        Rollback();
    } catch (const std::exception&) {
        // The transaction ends with the connection anyway.
    }
}

void TPgSession::Claim(TPgStream* stream) {
    if (m_holder == stream) return;
    TPgStream* previous = m_holder;
    m_holder = nullptr;
    if (previous) previous->Yield();
    m_holder = stream;
}

void TPgSession::Release(TPgStream& stream) {
    if (m_holder == &stream) m_holder = nullptr;
}

void TPgSession::Register(TPgStream& stream) {
    m_streams.push_back(&stream);
}

void TPgSession::Unregister(TPgStream& stream) {
    std::erase(m_streams, &stream);
    if (m_holder == &stream) m_holder = nullptr;
}

TResult TPgSession::Exec(const std::string& sql, const std::vector<std::string>& parameters, std::string_view table) {
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& parameter : parameters) values.push_back(parameter.c_str());
    return ExecValues(sql, values, table);
}

TResult TPgSession::ExecValues(const std::string& sql, const std::vector<const char*>& values, std::string_view table) {
    Claim(nullptr);
    Send(sql, values);
    TResult result = NextResult();
    // The command's results end with a null one; a failure among them is the one to report.
    while (TResult more = NextResult()) {
        if (PQresultStatus(result.get()) != PGRES_FATAL_ERROR) result = std::move(more);
    }
    check(m_conn.get(), result.get(), table);
    return result;
}

void TPgSession::CheckConnection() const {
    if (Lost()) throw EDatabaseError(m_lostText);
}

void TPgSession::Send(const std::string& sql, const std::vector<const char*>& values, TRowMode mode) {
    CheckConnection();
    if (!PQsendQueryParams(m_conn.get(), sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0)) {
        check(m_conn.get(), nullptr);
    }
    // Before anything reads the results, or they could come whole.
    if (mode == rmOneByOne && !PQsetSingleRowMode(m_conn.get())) check(m_conn.get(), nullptr);
    // What an earlier command's server sent says nothing of this one.
    m_inputArrived = false;
    m_copyIn = false;
    Flush();
}

TResult TPgSession::NextResult() {
    CheckConnection();
    Flush();
    while (PQisBusy(m_conn.get())) AwaitInput();
    TResult result(PQgetResult(m_conn.get()));
    if (result && PQresultStatus(result.get()) == PGRES_COPY_IN) m_copyIn = true;
    return result;
}

int TPgSession::GetCopyData(char** data) {
    CheckConnection();
    for (;;) {
        int size = PQgetCopyData(m_conn.get(), data, 1);
        if (size != 0) return size;
        AwaitInput();
    }
}

void TPgSession::PutCopyData(std::string_view data) {
    CheckConnection();
    for (;;) {
        int sent = PQputCopyData(m_conn.get(), data.data(), static_cast<int>(data.size()));
        if (sent < 0) check(m_conn.get(), nullptr);
        // 0: libpq's buffer is full until it sends some of it.
        Flush();
        if (sent == 1) return;
    }
}

void TPgSession::PutCopyEnd(const char* error) {
    CheckConnection();
    for (;;) {
        int sent = PQputCopyEnd(m_conn.get(), error);
        if (sent < 0) check(m_conn.get(), nullptr);
        if (sent == 1) m_copyIn = false;
        Flush();
        if (sent == 1) return;
    }
}

bool TPgSession::ServerHasSpoken() {
    bool arrived = std::exchange(m_inputArrived, false);
    if (Lost()) return true;
    pollfd socket{PQsocket(m_conn.get()), POLLIN, 0};
    return arrived || poll(&socket, 1, 0) > 0;
}

void TPgSession::Flush() {
    using TClock = std::chrono::steady_clock;
    TClock::time_point heard = TClock::now();
    const int socket = PQsocket(m_conn.get());
    for (;;) {
        int pending = PQflush(m_conn.get());
        if (pending == 0) return;
        if (pending < 0) check(m_conn.get(), nullptr);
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
            if (!PQconsumeInput(m_conn.get())) check(m_conn.get(), nullptr);
        }
        if (TClock::now() - heard >= ServerSilenceLimit() || (m_interruptEnd && TClock::now() >= *m_interruptEnd)) {
            FailSilent();
        }
    }
}

void TPgSession::AwaitInput() {
    std::chrono::milliseconds limit = ServerSilenceLimit();
    if (m_interruptEnd) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_interruptEnd - std::chrono::steady_clock::now());
        limit = std::clamp(left, std::chrono::milliseconds(0), limit);
    }
    bool ready = false;
    try {
        ready = WaitForSocket(PQsocket(m_conn.get()), false, limit);
    } catch (...) {
        Interrupt();
        throw;
    }
    if (!ready) FailSilent();
    if (!PQconsumeInput(m_conn.get())) check(m_conn.get(), nullptr);
}

void TPgSession::FailSilent() {
    if (m_interruptEnd) {
        Abandon(msg::kConnectionGivenUp);
        throw EDatabaseError(m_lostText);
    }
    const char* host = PQhost(m_conn.get());
    const char* port = PQport(m_conn.get());
    auto seconds = std::chrono::ceil<std::chrono::seconds>(ServerSilenceLimit()).count();
    Abandon(Format(msg::kServerSilent, {host ? host : "", port ? port : "", std::to_string(seconds)}));
    throw EDatabaseError(m_lostText);
}

void TPgSession::Interrupt() {
    if (m_interruptEnd || Lost()) return;
    // The handler has had its say: asked again, it would only throw again.
    TWaitScope quiet(nullptr);
    m_interruptEnd = std::chrono::steady_clock::now() + kInterruptLimit;
    try {
        // The server may be busy with the command (a slow trigger, a long
        // statement): the request stops it. One that comes too late changes
        // nothing, as the command's results are read to their end anyway.
        TCancel cancel(PQgetCancel(m_conn.get()));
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

void TPgSession::Abandon(std::string text) {
    if (Lost()) return;
    m_lostText = text.empty() ? std::string(msg::kConnectionGivenUp) : std::move(text);
    // The server sees the connection end, and rolls back what it had begun.
    shutdown(PQsocket(m_conn.get()), SHUT_RDWR);
}

void TPgSession::Cancel() {
    // A connection that is gone runs nothing; asking its server would only wait.
    if (Lost() || PQstatus(m_conn.get()) == CONNECTION_BAD) return;
    TCancel cancel(PQgetCancel(m_conn.get()));
    char error[256];
    // A request that fails or comes too late changes nothing: the results are read to their end below.
    if (cancel) PQcancel(cancel.get(), error, sizeof error);
    Drain();
}

void TPgSession::Drain() {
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
            if (PQstatus(m_conn.get()) == CONNECTION_BAD) break;
        }
    } catch (...) {
        // Whatever ended the reading leaves the connection between two messages,
        // unless a cancel has read the command to its end: give it up.
        if (PQtransactionStatus(m_conn.get()) == PQTRANS_ACTIVE) Abandon(ConnectionText(m_conn.get()));
        throw;
    }
}

void TPgSession::StartTransaction() {
    if (m_inTransaction) throw EDatabaseError(dbaccess::msg::kTransactionActive);
    Exec("BEGIN ISOLATION LEVEL READ COMMITTED");
    m_inTransaction = true;
}

void TPgSession::Commit() {
    if (!m_inTransaction) throw EDatabaseError(dbaccess::msg::kNoTransaction);
    Claim(nullptr);
    // Whatever the outcome, the server's transaction is over once COMMIT has run.
    m_inTransaction = false;
    TUnlockAfter unlockAfter{*this};
    TResult result = Exec("COMMIT");
    // A transaction in which a command failed "commits" as ROLLBACK, without an error.
    if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0) throw EDatabaseError(msg::kCommitRolledBack);
}

void TPgSession::Rollback() {
    if (!m_inTransaction) return;
    auto streams = m_streams;
    for (TPgStream* stream : streams) stream->Discard();
    try {
        Claim(nullptr);
    } catch (...) {
        // A stream that could not yield has given the connection up.
    }
    m_inTransaction = false;
    TUnlockAfter unlockAfter{*this};
    // The server rolls back by itself the transaction of a connection given up.
    if (Lost()) return;
    Exec("ROLLBACK");
}

namespace {
// The first key of every table lock: it sets this program's locks apart from
// other programs' advisory locks on the same numbers ("Tras").
constexpr const char* kLockSpace = "1416782195";
}  // namespace

bool TPgSession::TryLockTable(const std::string& oid) {
    TResult result =
        Exec("SELECT pg_catalog.pg_try_advisory_lock($1::int4, $2::pg_catalog.oid::int4)", {kLockSpace, oid});
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

void TPgSession::UnlockTable(const std::string& oid) {
    // A lost connection holds no lock.
    if (Lost()) return;
    // A stream that gives the connection up may leave the transaction failed,
    // and a failed transaction runs no command until it ends.
    Claim(nullptr);
    if (PQtransactionStatus(m_conn.get()) == PQTRANS_INERROR) {
        m_pendingUnlocks.push_back(oid);
        return;
    }
    try {
        Exec("SELECT pg_catalog.pg_advisory_unlock($1::int4, $2::pg_catalog.oid::int4)", {kLockSpace, oid});
    } catch (const std::exception&) {
        // A connection that is gone holds no lock.
    }
}

void TPgSession::UnlockPending() {
    auto pending = std::move(m_pendingUnlocks);
    m_pendingUnlocks.clear();
    for (const auto& oid : pending) UnlockTable(oid);
}

TPgTableLock TPgTableLock::Acquire(std::shared_ptr<TPgSession> session, std::string oid,
                                   const std::string& displayName) {
    if (!session->TryLockTable(oid)) throw EDatabaseError(Format(dbaccess::msg::kTableInUse, {displayName}));
    return TPgTableLock(std::move(session), std::move(oid));
}

TPgTableLock::~TPgTableLock() {
    Release();
}

TPgTableLock& TPgTableLock::operator=(TPgTableLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_session = std::move(other.m_session);
        m_oid = std::move(other.m_oid);
    }
    return *this;
}

void TPgTableLock::Release() {
    if (m_session) m_session->UnlockTable(m_oid);
    m_session.reset();
}

}  // namespace dbaccess::postgresql
