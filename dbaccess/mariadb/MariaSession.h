#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MariaHandle.h"

namespace dbaccess::mariadb {

// Something that keeps a command open on the connection from one call to the
// next: a streaming read, or a batch of rows whose answer is still to come.
class TMariaStream {
public:
    // Another command needs the connection: close what is open. Never fails.
    virtual void Yield() = 0;
    // The transaction is being rolled back: drop whatever is held back. Never fails.
    virtual void Discard() = 0;

protected:
    ~TMariaStream() = default;
};

// Where the server is, for messages and for keys of exclusive use.
struct TMariaPlace {
    std::string server;  // the host, or the socket file
    std::string port;
    std::string database;
};

// A query's rows as text, a null as nullopt: for the catalog's small answers.
using TRows = std::vector<std::vector<std::optional<std::string>>>;

// One connection to the server, shared by the driver's connection object and
// the tables open on it. The connector runs one command at a time on a
// connection, so whoever wants it next makes the stream that has it yield
// first. Every wait goes through WaitForSocket: the window's handler runs while
// it lasts, and a server silent for kSilenceLimit fails it with kServerSilent.
// A wait that fails (silence, a cancel) gives the connection up: the server
// rolls back what it had begun, and every later command fails with the text.
class TMariaSession {
public:
    static constexpr std::chrono::seconds kConnectLimit{10};
    static constexpr std::chrono::seconds kSilenceLimit{30};
    // How long a command that the user stops may take to end; past it the
    // connection is given up.
    static constexpr std::chrono::seconds kInterruptLimit{2};

    // Connects without blocking the window; fails with the server's text, or
    // with kServerConnectTimeout after kConnectLimit, or with what the wait
    // handler throws. Then sets the session up: utf8mb4, a strict sql_mode,
    // times in UTC, read committed, lock waits of a few seconds.
    TMariaSession(const TMariaPlace& place, const std::string& socket, const char* user, const char* password);
    TMariaSession(const TMariaSession&) = delete;
    TMariaSession& operator=(const TMariaSession&) = delete;
    // Rolls back an active transaction; never fails.
    ~TMariaSession();

    st_mysql* Handle() const { return m_mysql.get(); }
    // Names the server and the database.
    std::string ServerKey() const { return m_place.server + "\n" + m_place.port + "\n" + m_place.database; }
    const std::string& Database() const { return m_place.database; }
    // The zone in which the server's own sessions read and show times, as
    // CONVERT_TZ takes it; the session itself works in UTC.
    const std::string& ServerZone() const { return m_serverZone; }

    // Gives the connection to `stream`, or to a single command when null; the
    // stream that had it yields first.
    void Claim(TMariaStream* stream);
    void Release(TMariaStream& stream);
    void Register(TMariaStream& stream);
    void Unregister(TMariaStream& stream);

    // Runs one command and drops its rows; fails as Fail() says for `table`.
    void Exec(std::string_view sql, std::string_view table = {});
    // Runs one query and returns its rows as text.
    TRows Query(std::string_view sql, std::string_view table = {});

    // The steps of a command, for the streams. Send only sends it; ReadAnswer
    // waits for the server's answer, false when it refused the command (the
    // error stays on the handle).
    void Send(std::string_view sql);
    bool ReadAnswer();
    // For a LOAD DATA LOCAL command: Send it with `data` as the only file the
    // server may ask for, then SendData hands the data over and returns once
    // all of it is out, leaving the server's answer to ReadAnswer. A server
    // that asks for a file at any other time gets none.
    void SendData(std::string_view data);
    // The rows a command just answered changed, and the warnings it raised.
    unsigned long long AffectedRows() const;
    unsigned WarningCount() const;

    // The rows of the command just answered, streamed: never all in memory.
    TResult UseResult();
    // The next row, or null at the end; fails with the server's text.
    char** FetchRow(st_mysql_res* result, std::string_view table);
    // Reads what is left of a result and frees it.
    void FreeResult(TResult result);

    // Read committed, autocommit off until its end; fails with the server's text.
    void StartTransaction();
    // Fails with the server's text, or with kTransactionEnded when the server
    // ended the transaction by itself after a failed command.
    void Commit();
    // Drops the streams' held-back rows, then rolls back; nothing without a transaction.
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }
    // Fails with the last command's text (ErrorText); inside the transaction,
    // first asks the server whether it rolled the whole transaction back, and
    // marks it so.
    [[noreturn]] void Failed(std::string_view table = {});

    // A named lock of the whole server, asked for without waiting; false when
    // another session holds it. It lasts up to Unlock or the connection's end.
    bool TryLock(const std::string& name);
    // Never fails.
    void Unlock(const std::string& name);

    bool Lost() const { return m_lost.has_value(); }
    // Fails with the text of the loss when the connection was given up.
    void CheckConnection() const;

private:
    // Drives a nonblocking call of the connector to its end: `status` is what
    // its start returned, `resume` its continuation.
    // Stops early, leaving the call suspended with its status, once `enough`
    // says so of a status.
    int Await(int status, const std::function<int(int)>& resume, std::chrono::milliseconds limit,
              const char* timeoutText, const std::function<bool(int)>& enough = {});
    static int InfileInit(void** handle, const char* name, void* session);
    static int InfileRead(void* handle, char* buffer, unsigned length);
    static void InfileEnd(void* handle);
    static int InfileError(void* handle, char* message, unsigned length);
    void NoteFailure();
    // Asks the server, from a connection of its own, to end the command that
    // the suspended call waits for, and drives the call to its end within
    // kInterruptLimit; false when that fails and the connection is to be given up.
    bool Interrupt(int& status, const std::function<int(int)>& resume);
    // Shuts the socket, so that the server ends the session and rolls back.
    void Abandon(std::string text);

    TMariaPlace m_place;
    // What connects again, for Interrupt's connection.
    std::string m_socket;
    std::optional<std::string> m_user;
    std::optional<std::string> m_password;
    bool m_connected = false;
    TMysql m_mysql;
    std::string m_serverZone;
    TMariaStream* m_holder = nullptr;
    std::vector<TMariaStream*> m_streams;
    bool m_inTransaction = false;
    bool m_transactionEnded = false;  // the server rolled the transaction back by itself
    std::optional<std::string> m_lost;
    // The file of a LOAD DATA LOCAL, while one is being sent.
    std::string_view m_infile;
    bool m_infileArmed = false;
    bool m_infileSent = false;
    // An answer whose reading SendData began: suspended with its status, or done.
    bool m_answerStarted = false;
    int m_answerStatus = 0;
    char m_answerFailed = 0;
};

// A table held for exclusive use across processes by a named lock of the
// server, from Acquire until this goes.
class TMariaTableLock {
public:
    TMariaTableLock() = default;
    // Fails with "Tabela em uso: '%s'", naming `displayName`, when another
    // session holds the table.
    static TMariaTableLock Acquire(std::shared_ptr<TMariaSession> session, const std::string& table,
                                   const std::string& displayName);
    ~TMariaTableLock();
    TMariaTableLock(TMariaTableLock&& other) noexcept = default;
    TMariaTableLock& operator=(TMariaTableLock&& other) noexcept;

private:
    TMariaTableLock(std::shared_ptr<TMariaSession> session, std::string name)
        : m_session(std::move(session)), m_name(std::move(name)) {}
    void Release();

    std::shared_ptr<TMariaSession> m_session;
    std::string m_name;
};

}  // namespace dbaccess::mariadb
