#include "PgSession.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>

#include "PgMessages.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

TPgSession::TPgSession(TConn conn) : m_conn(std::move(conn)) {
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
    Claim(nullptr);
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& parameter : parameters) values.push_back(parameter.c_str());
    TResult result(PQexecParams(m_conn.get(), sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                nullptr, nullptr, 0));
    check(m_conn.get(), result.get(), table);
    return result;
}

void TPgSession::Cancel() {
    // A connection that is gone runs nothing; asking its server would only wait.
    if (PQstatus(m_conn.get()) == CONNECTION_BAD) return;
    TCancel cancel(PQgetCancel(m_conn.get()));
    char error[256];
    // A request that fails or comes too late changes nothing: the results are read to their end below.
    if (cancel) PQcancel(cancel.get(), error, sizeof error);
    Drain();
}

void TPgSession::Drain() {
    while (TResult result{PQgetResult(m_conn.get())}) {
        // A copy the server still waits for ends here, and one it still sends is
        // read to its end, so that the loop ends too.
        ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_COPY_IN) PQputCopyEnd(m_conn.get(), "abandoned");
        if (status == PGRES_COPY_OUT) {
            char* data = nullptr;
            while (PQgetCopyData(m_conn.get(), &data, 0) > 0) PQfreemem(data);
        }
        if (PQstatus(m_conn.get()) == CONNECTION_BAD) break;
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
    Claim(nullptr);
    m_inTransaction = false;
    TUnlockAfter unlockAfter{*this};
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
