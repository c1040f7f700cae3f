#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PgHandle.h"
#include "PgWire.h"

namespace dbaccess::postgresql {

// Something that keeps a command open on the connection from one call to the
// next: a streaming read, or a copy into a table.
class TPgStream {
public:
    // Another command needs the connection: close what is open. Never fails.
    virtual void Yield() = 0;
    // The transaction is being rolled back: drop whatever is held back. Never fails.
    virtual void Discard() = 0;

protected:
    ~TPgStream() = default;
};

// One connection to the server, shared by the driver's connection object and
// the tables open on it. libpq runs one command at a time on a connection, so
// whoever wants it next makes the stream that has it yield first.
class TPgSession {
public:
    explicit TPgSession(TConn conn);
    TPgSession(const TPgSession&) = delete;
    TPgSession& operator=(const TPgSession&) = delete;
    // Rolls back an active transaction; never fails.
    ~TPgSession();

    pg_conn* Conn() const { return m_conn.get(); }
    // Names the server and the database, for keys of exclusive use.
    const std::string& ServerKey() const { return m_serverKey; }

    // Gives the connection to `stream`, or to a single command when null; the
    // stream that had it yields first.
    void Claim(TPgStream* stream);
    // Called by a stream whose command has ended.
    void Release(TPgStream& stream);
    // Streams are told of a roll-back while they exist.
    void Register(TPgStream& stream);
    void Unregister(TPgStream& stream);

    // Runs one command with its parameters bound as text; fails with the
    // server's text, or as check() says for a command on `table`.
    TResult Exec(const std::string& sql, const std::vector<std::string>& parameters = {}, std::string_view table = {});
    // The same with parameters that may be null (a null pointer).
    TResult ExecValues(const std::string& sql, const std::vector<const char*>& values, std::string_view table);

    // The traffic with the server and its waits, as TPgWire says: each wait
    // has a limit, and the window's handler runs while it lasts.
    static constexpr std::chrono::seconds kInterruptLimit = TPgWire::kInterruptLimit;
    using TRowMode = TPgWire::TRowMode;
    static constexpr TRowMode rmWhole = TPgWire::rmWhole;
    static constexpr TRowMode rmOneByOne = TPgWire::rmOneByOne;
    void Send(const std::string& sql, const std::vector<const char*>& values = {}, TRowMode mode = rmWhole) {
        m_wire.Send(sql, values, mode);
    }
    TResult NextResult() { return m_wire.NextResult(); }
    int GetCopyData(char** data) { return m_wire.GetCopyData(data); }
    void PutCopyData(std::string_view data) { m_wire.PutCopyData(data); }
    void PutCopyEnd(const char* error) { m_wire.PutCopyEnd(error); }
    bool ServerHasSpoken() { return m_wire.ServerHasSpoken(); }
    void CheckConnection() const { m_wire.CheckConnection(); }
    bool Lost() const { return m_wire.Lost(); }
    void Cancel() { m_wire.Cancel(); }
    void Drain() { m_wire.Drain(); }

    // Read committed; fails with the server's text.
    void StartTransaction();
    // Fails with the server's text, or with kCommitRolledBack when the server
    // ends the transaction with a roll-back because an earlier command failed.
    void Commit();
    // Drops the streams' held-back rows, then rolls back; nothing without a transaction.
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // Exclusive use of a table (by oid) across processes: a session-level
    // advisory lock, asked for without waiting; false when another session
    // holds it. It outlives the transactions, up to UnlockTable or the end of
    // the connection. Fails with the server's text.
    bool TryLockTable(const std::string& oid);
    // Gives the lock back; inside a failed transaction, as soon as the
    // transaction has ended. Never fails.
    void UnlockTable(const std::string& oid);

private:
    // Gives back the locks that waited for the transaction's end, however it ended.
    struct TUnlockAfter {
        TPgSession& session;
        ~TUnlockAfter() { session.UnlockPending(); }
    };
    void UnlockPending();

    TConn m_conn;
    TPgWire m_wire;  // after m_conn, which it uses
    std::string m_serverKey;
    TPgStream* m_holder = nullptr;
    std::vector<TPgStream*> m_streams;
    bool m_inTransaction = false;
    std::vector<std::string> m_pendingUnlocks;  // oids to unlock once the failed transaction ends
};

// A table held for exclusive use across processes, from Acquire until this goes.
class TPgTableLock {
public:
    TPgTableLock() = default;
    // Fails with "Tabela em uso: '%s'", naming `displayName`, when another
    // session holds the table.
    static TPgTableLock Acquire(std::shared_ptr<TPgSession> session, std::string oid, const std::string& displayName);
    ~TPgTableLock();
    TPgTableLock(TPgTableLock&& other) noexcept = default;
    TPgTableLock& operator=(TPgTableLock&& other) noexcept;

private:
    TPgTableLock(std::shared_ptr<TPgSession> session, std::string oid)
        : m_session(std::move(session)), m_oid(std::move(oid)) {}
    void Release();

    std::shared_ptr<TPgSession> m_session;
    std::string m_oid;
};

}  // namespace dbaccess::postgresql
