#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PgHandle.h"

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

    // The connection runs without blocking, and every wait on the server goes
    // through the ones below: each runs WhileWaiting every tick and gives up
    // after ServerSilenceLimit() without a byte from the server, failing with
    // kServerSilent; the connection is then lost: its socket is shut, so that
    // the server rolls back, and every later command fails at once with the
    // same text. When the handler throws (the user's Cancelar), the command
    // running is ended (a copy to the server fails, anything else is
    // cancelled) and its results are read, within kInterruptLimit, and the
    // handler's exception leaves with the connection ready for the next
    // command; only a server that does not answer in that time loses it.

    // The most an interrupted command is given to end.
    static constexpr std::chrono::seconds kInterruptLimit{2};

    // How a query's rows come: in one result, or one result a row (libpq's single-row mode).
    enum TRowMode { rmWhole, rmOneByOne };
    // Sends a command with its parameters as text, or fails.
    void Send(const std::string& sql, const std::vector<const char*>& values = {}, TRowMode mode = rmWhole);
    // The next result of the command sent; null past the last.
    TResult NextResult();
    // As PQgetCopyData, waiting for the next row of a copy to the client.
    int GetCopyData(char** data);
    // Hands rows of a copy from the client to the server, or its end (`error`
    // null) or abandonment, and waits until they are sent.
    void PutCopyData(std::string_view data);
    void PutCopyEnd(const char* error);
    // Whether the server has sent anything since the last call, read or not.
    bool ServerHasSpoken();
    // Fails with the text of the lost connection, if it is lost.
    void CheckConnection() const;
    bool Lost() const { return !m_lostText.empty(); }

    // Stops the command running on the connection and reads what it still sends.
    void Cancel();
    // Reads and drops the results still due, up to the end of the command; a
    // wait that fails gives the connection up (see Send).
    void Drain();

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
    // Sends what libpq holds, reading whatever the server sends meanwhile.
    void Flush();
    // Waits until the server sends something and takes it in.
    void AwaitInput();
    // Ends the command that a throwing handler interrupted: see Send. Never fails.
    void Interrupt();
    // Gives the connection up: see Send.
    void Abandon(std::string text);
    [[noreturn]] void FailSilent();

    TConn m_conn;
    std::string m_serverKey;
    TPgStream* m_holder = nullptr;
    std::vector<TPgStream*> m_streams;
    bool m_inTransaction = false;
    std::vector<std::string> m_pendingUnlocks;  // oids to unlock once the failed transaction ends
    bool m_inputArrived = false;                // taken in while sending, since ServerHasSpoken last looked
    std::string m_lostText;                     // why the connection was given up; empty while it is not
    bool m_copyIn = false;                      // a copy to the server is open
    std::optional<std::chrono::steady_clock::time_point> m_interruptEnd;  // while Interrupt runs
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
