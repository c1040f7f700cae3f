#pragma once

#include <string>
#include <vector>

#include "support/TestSupport.h"

struct pg_conn;

namespace testsupport {

// The private PostgreSQL server that scripts/test.sh starts, from its
// TRASLADO_PG_* variables. Its user and password also become libpq's defaults
// (PGUSER, PGPASSWORD) in this process. Throws when no server was started, so a
// test that needs one fails.
struct TPgServer {
    std::string host;  // the folder of its unix socket
    std::string port;
    std::string user;
    std::string password;
    static const TPgServer& Get();
    // The second server, from TRASLADO_PG2_*: its TimeZone differs from the
    // first's, its user and password are the same. Throws as Get.
    static const TPgServer& Second();
};

// A fresh database on a private server, dropped when the object goes. SQL runs
// through psql, outside the engine under test.
class TPgDatabase {
public:
    explicit TPgDatabase(const TPgServer& server = TPgServer::Get());
    ~TPgDatabase();
    TPgDatabase(const TPgDatabase&) = delete;
    TPgDatabase& operator=(const TPgDatabase&) = delete;

    const std::string& Name() const { return m_name; }
    const TPgServer& Server() const { return m_server; }
    // The INI lines of an alias that reaches it, without USER NAME, so that
    // libpq's defaults log in.
    std::string AliasEntries() const;

    // Runs statements; throws with psql's text when one fails.
    void Exec(const std::string& sql);
    // The rows of a query as COPY writes them out: one text per field, "NULL"
    // for a null, in the query's order.
    std::vector<std::vector<std::string>> Query(const std::string& sql);
    // The single value of a one-row, one-column query, as Query gives it.
    std::string Scalar(const std::string& sql);

private:
    const TPgServer& m_server;
    std::string m_name;
    TTempDir m_scratch;
};

// Runs SQL through psql against `database` of a private server and returns
// what it prints; throws with psql's text when a statement fails.
std::string RunPsql(const std::string& database, const std::string& sql, const std::filesystem::path& scratch,
                    const TPgServer& server = TPgServer::Get());

// A session of its own on a database of the private server, apart from the
// engine under test, that holds locks across statements and probes for others'.
class TPgOtherSession {
public:
    explicit TPgOtherSession(const TPgDatabase& database);
    ~TPgOtherSession();
    TPgOtherSession(const TPgOtherSession&) = delete;
    TPgOtherSession& operator=(const TPgOtherSession&) = delete;

    // Runs statements; throws with the server's text when one fails.
    void Exec(const std::string& sql);
    // Runs statements; the server's text when one fails (the transaction it
    // was in then rolled back), else empty.
    std::string Try(const std::string& sql);
    // Empty when this session can take every lock on `tables` at once without
    // waiting, that is, when no other session holds any lock on them; else the
    // server's text.
    std::string ProbeLocks(const std::string& tables);

private:
    pg_conn* m_conn = nullptr;
};

}  // namespace testsupport
