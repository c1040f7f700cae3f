#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PgSession.h"
#include "PgValues.h"

namespace dbaccess::postgresql {

// A query whose rows stream one at a time, outside any transaction of its own,
// so memory does not grow with the table: in text, through libpq's single-row
// mode; in binary, as a COPY of the query's rows to the client. It starts on
// first use. When another command takes the connection, the stream stops; the
// current row stays readable, and the next move runs the query again and skips
// the rows already read, which needs the query's order to be stable.
class TPgReader : private TPgStream {
public:
    // `table` is the name of the table it reads, as messages show it; `columns`
    // is how many the query selects, and `format` the form its values come in.
    TPgReader(std::shared_ptr<TPgSession> session, std::string query, std::string table, std::size_t columns,
              TPgFormat format);
    ~TPgReader();
    TPgReader(const TPgReader&) = delete;
    TPgReader& operator=(const TPgReader&) = delete;

    // The next use reads from the first row again.
    void Restart();
    // Ends the read and stands past the end.
    void Stop();
    // Stops the running query, so that the server holds nothing for it while
    // nobody reads (the table's lock, the query's snapshot); the next move runs
    // it again from the current row. Never fails.
    void Pause();

    // These start the query when it has not started. Each fails with the
    // server's text, or with kCopyDataUnreadable for binary rows it cannot read.
    bool Eof();
    void Next();

    // The current row's column, in the reader's format; only while not at the end.
    bool IsNull(int column);
    std::string_view Value(int column);

private:
    enum TState {
        rsPending,      // to start on first use
        rsStreaming,    // the query is running and holds the connection
        rsInterrupted,  // another command took the connection after `m_position` rows
        rsDone,         // past the end
    };
    // A field of the current binary row: its bytes, or a null.
    struct TField {
        const char* data = nullptr;
        int length = -1;  // -1 for a null
    };

    void Yield() override;
    void Discard() override { Yield(); }
    void Start();
    void Resume();
    void Fetch();
    void FetchCopyRow();
    bool TakeCopyRow();
    void AddCopyData(TCopyData data, int size);
    [[noreturn]] void FailUnreadable();
    void ClearRow();
    void Finish();
    TResult NextResult();

    std::shared_ptr<TPgSession> m_session;
    std::string m_query;
    std::string m_table;
    TPgFormat m_format;
    TState m_state = rsPending;
    bool m_hasRow = false;
    long long m_position = 0;  // rows delivered since the start
    // Text: the current row.
    TResult m_row;
    // Binary: the COPY's data not yet read, in the last message libpq handed
    // over or, for a row split across messages, gathered in `m_gathered`; the
    // current row's fields point into either.
    std::vector<TField> m_fields;
    TCopyData m_message;
    std::string m_gathered;
    std::string_view m_pending;
    bool m_pendingGathered = false;
    bool m_headerRead = false;
};

}  // namespace dbaccess::postgresql
