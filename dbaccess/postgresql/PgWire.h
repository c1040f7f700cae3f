#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PgHandle.h"

namespace dbaccess::postgresql {

// The traffic of one connection with its server, and every wait on it. The
// connection runs without blocking: each wait runs WhileWaiting every tick and
// gives up after ServerSilenceLimit() without a byte from the server, failing
// with kServerSilent; the connection is then lost: its socket is shut, so that
// the server rolls back, and every later command fails at once with the same
// text. When the handler throws (the user's Cancelar), the command running is
// ended (a copy to the server fails, anything else is cancelled) and its
// results are read, within kInterruptLimit, and the handler's exception leaves
// with the connection ready for the next command; only a server that does not
// answer in that time loses it.
class TPgWire {
public:
    // Puts `conn`, which the caller owns and keeps, into nonblocking mode.
    explicit TPgWire(pg_conn* conn);
    TPgWire(const TPgWire&) = delete;
    TPgWire& operator=(const TPgWire&) = delete;

    // The most an interrupted command is given to end.
    static constexpr std::chrono::seconds kInterruptLimit{2};

    // How a query's rows come: in one result, or one result a row (libpq's single-row mode).
    enum TRowMode { rmWhole, rmOneByOne };
    // Sends a command with its parameters as text, or fails.
    void Send(const std::string& sql, const std::vector<const char*>& values, TRowMode mode);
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
    // wait that fails gives the connection up.
    void Drain();

private:
    // Sends what libpq holds, reading whatever the server sends meanwhile.
    void Flush();
    // Waits until the server sends something and takes it in.
    void AwaitInput();
    // Ends the command that a throwing handler interrupted. Never fails.
    void Interrupt();
    // Gives the connection up: shuts its socket and keeps `text` for every later command.
    void Abandon(std::string text);
    [[noreturn]] void FailSilent();

    pg_conn* m_conn;
    bool m_inputArrived = false;  // taken in while sending, since ServerHasSpoken last looked
    std::string m_lostText;       // why the connection was given up; empty while it is not
    bool m_copyIn = false;        // a copy to the server is open
    std::optional<std::chrono::steady_clock::time_point> m_interruptEnd;  // while Interrupt runs
};

}  // namespace dbaccess::postgresql
