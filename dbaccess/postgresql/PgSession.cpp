#include "PgSession.h"

#include <libpq-fe.h>

#include <cstring>
#include <utility>

#include "PgMessages.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

TPgSession::TPgSession(TConn conn) : m_conn(std::move(conn)), m_wire(m_conn.get()) {
    const char* host = PQhost(m_conn.get());
    const char* port = PQport(m_conn.get());
    const char* db = PQdb(m_conn.get());
    m_serverKey = std::string(host ? host : "") + "\n" + (port ? port : "") + "\n" + (db ? db : "");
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
