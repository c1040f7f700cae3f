#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dbaccess/Text.h"  // QuoteIdentifier

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace dbaccess::postgresql {

struct TConnDeleter {
    void operator()(pg_conn* conn) const;
};
struct TResultDeleter {
    void operator()(pg_result* result) const;
};
struct TCancelDeleter {
    void operator()(pg_cancel* cancel) const;
};
// What libpq allocates for the caller: a row of COPY data.
struct TFreeMemDeleter {
    void operator()(char* data) const;
};
using TConn = std::unique_ptr<pg_conn, TConnDeleter>;
using TResult = std::unique_ptr<pg_result, TResultDeleter>;
using TCancel = std::unique_ptr<pg_cancel, TCancelDeleter>;
using TCopyData = std::unique_ptr<char, TFreeMemDeleter>;

// Fails with the server's text unless `result` reports success (a command
// done, rows, or the start of a copy); a null result fails with the
// connection's text. A command on `table` (its name as messages show it) that
// gave up waiting for a lock another session holds fails with "Tabela em uso: '%s'".
// A refused COPY into `copiedRelation` (the table's bare name, as the server
// names it) names the row it refused by its number only: the text form would
// add the row's text and the binary form the column, and a refusal reads the
// same whichever form the rows went in; `rowsBefore` rows went in by earlier
// copies of the same run, so the number counts from the run's first row.
void check(pg_conn* conn, const pg_result* result, std::string_view table = {}, std::string_view copiedRelation = {},
           long long rowsBefore = 0);

// What the server said about a failed result: its message, then its detail and
// context lines when it gave them (of a COPY into `copiedRelation`, as check()
// says). Falls back on the connection's text.
std::string ServerText(pg_conn* conn, const pg_result* result, std::string_view copiedRelation = {},
                       long long rowsBefore = 0);

// The connection's own last error text, without its trailing line break.
std::string ConnectionText(pg_conn* conn);

}  // namespace dbaccess::postgresql
