/*
 * Gives tests their own MariaDB sessions and databases. TMariaServer::Get reads the server's
 * settings once and exports its password as MYSQL_PWD. TMariaClient holds one connection over the
 * server's socket, for running statements and reading results. TMariaDatabase creates a uniquely
 * named database through a separate admin client, then keeps a client on it, and its Exec, Query
 * and Scalar forward to that client. The database is dropped on destruction, after its own client
 * is closed.
 */
#include "MariaTestSupport.h"

#include <mysql.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace testsupport {

namespace {

std::string Variable(const std::string& name) {
    return ServerVariable(name, "MariaDB server", "scripts/mariadb-server.sh");
}

}  // namespace

const TMariaServer& TMariaServer::Get() {
    // A function-local static, so the variables are read and MYSQL_PWD is set once per process, on
    // the first call.
    static const TMariaServer server = [] {
        TMariaServer found{Variable("TRASLADO_MARIADB_SOCKET"), Variable("TRASLADO_MARIADB_PORT"),
                           Variable("TRASLADO_MARIADB_USER"), Variable("TRASLADO_MARIADB_PASSWORD")};
        setenv("MYSQL_PWD", found.password.c_str(), 1);
        return found;
    }();
    return server;
}

TMariaClient::TMariaClient(const std::string& database) {
    const TMariaServer& server = TMariaServer::Get();
    m_mysql = mysql_init(nullptr);
    // The connection charset matches the utf8mb4 databases that TMariaDatabase creates.
    mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // A null host together with the socket path connects locally over that socket;
    // CLIENT_MULTI_STATEMENTS lets Exec and Try send several statements in one call.
    if (!mysql_real_connect(m_mysql, nullptr, server.user.c_str(), server.password.c_str(),
                            database.empty() ? nullptr : database.c_str(), 0, server.socket.c_str(),
                            CLIENT_MULTI_STATEMENTS)) {
        std::string text = mysql_error(m_mysql);
        // The handle is closed here because a constructor that throws never runs the destructor.
        mysql_close(m_mysql);
        throw std::runtime_error("cannot connect to the private MariaDB server: " + text);
    }
}

TMariaClient::~TMariaClient() {
    mysql_close(m_mysql);
}

std::string TMariaClient::Try(const std::string& sql) {
    // A failure of the first statement is returned at once; failures of later statements surface
    // through mysql_next_result.
    if (mysql_real_query(m_mysql, sql.data(), sql.size()) != 0) return mysql_error(m_mysql);
    // Every statement's result, so that the next command finds the connection free.
    std::string failure;
    for (;;) {
        MYSQL_RES* result = mysql_store_result(m_mysql);
        if (result) mysql_free_result(result);
        // mysql_next_result returns 0 when another result follows and -1 when none is left. A
        // positive value means the next statement failed, and the loop ends with that error kept.
        int next = mysql_next_result(m_mysql);
        if (next > 0) failure = mysql_error(m_mysql);
        if (next != 0) break;
    }
    return failure;
}

void TMariaClient::Exec(const std::string& sql) {
    std::string failure = Try(sql);
    // The SQL quoted in the message is cut to its first 300 characters.
    if (!failure.empty()) throw std::runtime_error(failure + "\nin: " + sql.substr(0, 300));
}

std::vector<std::vector<std::string>> TMariaClient::Query(const std::string& sql) {
    if (mysql_real_query(m_mysql, sql.data(), sql.size()) != 0) {
        throw std::runtime_error(std::string(mysql_error(m_mysql)) + "\nin: " + sql);
    }
    std::vector<std::vector<std::string>> rows;
    MYSQL_RES* result = mysql_store_result(m_mysql);
    // A statement without a result set gives an empty vector.
    if (!result) return rows;
    const unsigned columns = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        // The lengths are used so that values containing zero bytes keep their full content.
        const unsigned long* lengths = mysql_fetch_lengths(result);
        auto& values = rows.emplace_back();
        for (unsigned i = 0; i < columns; ++i) values.push_back(row[i] ? std::string(row[i], lengths[i]) : "NULL");
    }
    mysql_free_result(result);
    return rows;
}

std::string TMariaClient::Scalar(const std::string& sql) {
    auto rows = Query(sql);
    if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("not one value: " + sql);
    return rows[0][0];
}

std::string TMariaClient::ConnectionId() {
    return std::to_string(mysql_thread_id(m_mysql));
}

TMariaDatabase::TMariaDatabase() {
    static std::atomic<int> counter{0};
    // Post-increment, so the first database of a process ends in _0; the pid keeps parallel
    // processes apart.
    m_name = "traslado_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    // The admin client connects with no default database because the target does not exist yet.
    TMariaClient admin;
    admin.Exec("DROP DATABASE IF EXISTS " + m_name + "; CREATE DATABASE " + m_name +
               " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
    m_client = std::make_unique<TMariaClient>(m_name);
}

TMariaDatabase::~TMariaDatabase() {
    m_client.reset();
    // Try rather than Exec, together with the catch-all, keeps the destructor from throwing.
    try {
        TMariaClient admin;
        admin.Try("DROP DATABASE IF EXISTS " + m_name);
    } catch (...) {
        // The server goes with the test run.
    }
}

std::string TMariaDatabase::AliasEntries() const {
    const TMariaServer& server = TMariaServer::Get();
    // SERVER NAME carries the socket path rather than a host name, matching how the client
    // connects.
    return "TYPE=MARIADB\nSERVER NAME=" + server.socket + "\nDATABASE NAME=" + m_name + "\nUSER NAME=" + server.user +
           "\n";
}

}  // namespace testsupport
