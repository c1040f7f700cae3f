#pragma once

#include <string>
#include <vector>

#include "support/TestSupport.h"

struct st_mysql;

namespace testsupport {

// The private MariaDB server that scripts/test.sh starts, from its
// TRASLADO_MARIADB_* variables. Its password also becomes the connector's
// default (MYSQL_PWD) in this process, so that an alias with USER NAME and no
// login box logs in. Throws when no server was started, so a test that needs
// one fails.
struct TMariaServer {
    std::string socket;
    std::string port;
    std::string user;
    std::string password;
    static const TMariaServer& Get();
};

// A session of its own on the private server, apart from the engine under test.
class TMariaClient {
public:
    // On `database`, or on none when empty.
    explicit TMariaClient(const std::string& database = {});
    ~TMariaClient();
    TMariaClient(const TMariaClient&) = delete;
    TMariaClient& operator=(const TMariaClient&) = delete;

    // Runs statements (several, separated by ";"); throws with the server's text when one fails.
    void Exec(const std::string& sql);
    // Runs statements; the server's text when one fails, else empty.
    std::string Try(const std::string& sql);
    // The rows of a query, one text per field, "NULL" for a null.
    std::vector<std::vector<std::string>> Query(const std::string& sql);
    std::string Scalar(const std::string& sql);
    // The server's number of this session, for KILL.
    std::string ConnectionId();

private:
    st_mysql* m_mysql = nullptr;
};

// A fresh database on the private server, dropped when the object goes.
class TMariaDatabase {
public:
    TMariaDatabase();
    ~TMariaDatabase();
    TMariaDatabase(const TMariaDatabase&) = delete;
    TMariaDatabase& operator=(const TMariaDatabase&) = delete;

    const std::string& Name() const { return m_name; }
    // The INI lines of an alias that reaches it (TYPE=MARIADB), with USER NAME.
    std::string AliasEntries() const;
    void Exec(const std::string& sql) { m_client->Exec(sql); }
    std::vector<std::vector<std::string>> Query(const std::string& sql) { return m_client->Query(sql); }
    std::string Scalar(const std::string& sql) { return m_client->Scalar(sql); }
    TMariaClient& Client() { return *m_client; }

private:
    std::string m_name;
    std::unique_ptr<TMariaClient> m_client;
};

}  // namespace testsupport
