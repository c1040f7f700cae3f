#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "MariaSession.h"

namespace dbaccess::mariadb {

// A query whose rows stream one at a time (mysql_use_result), so memory does
// not grow with the table. It starts on first use. When another command takes
// the connection, the rest of the rows are read and dropped; the current row
// stays readable, and the next move runs the query again and skips the rows
// already read, which needs the query's order to be stable.
class TMariaReader : private TMariaStream {
public:
    // `table` is the name of the table it reads, as messages show it.
    TMariaReader(std::shared_ptr<TMariaSession> session, std::string query, std::string table);
    ~TMariaReader();
    TMariaReader(const TMariaReader&) = delete;
    TMariaReader& operator=(const TMariaReader&) = delete;

    // The next use reads from the first row again.
    void Restart();
    // Ends the read and stands past the end.
    void Stop();
    // Lets the query go, so that the server holds nothing for it while nobody
    // reads; the next move runs it again from the current row. Never fails.
    void Pause() noexcept;
    // These start the query when it has not started; each fails with the server's text.
    bool Eof();
    void Next();
    // The current row's column; only while not at the end.
    bool IsNull(int column) const { return m_row[column] == nullptr; }
    std::string_view Value(int column) const { return {m_row[column], m_lengths[column]}; }

private:
    enum TState {
        rsPending,      // to start on first use
        rsStreaming,    // the query is running and holds the connection
        rsInterrupted,  // another command took the connection after `m_position` rows
        rsDone,         // past the end
    };
    void Yield() override;
    void Discard() override { Yield(); }
    void Start();
    void Fetch();
    void Close();

    std::shared_ptr<TMariaSession> m_session;
    std::string m_query;
    std::string m_table;
    TState m_state = rsPending;
    TResult m_result;
    char** m_row = nullptr;
    const unsigned long* m_lengths = nullptr;
    long long m_position = 0;  // rows delivered since the start
    // The current row, kept when the query stops under it.
    std::vector<std::string> m_keptValues;
    std::vector<char*> m_keptRow;
    std::vector<unsigned long> m_keptLengths;
};

}  // namespace dbaccess::mariadb
