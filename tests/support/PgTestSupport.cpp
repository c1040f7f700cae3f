/*
 * Reaches the private PostgreSQL servers from outside the engine under test. Server settings come
 * once per process from environment variables, and Get also exports the user and password as libpq
 * defaults for psql and the engine. TPgDatabase creates a uniquely named database and drops it
 * again, sending SQL through psql; TPgOtherSession keeps its own libpq connection, so its
 * transactions and locks last across calls.
 */
#include "PgTestSupport.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {

namespace {

std::string Variable(const std::string& name) {
    return ServerVariable(name, "PostgreSQL servers", "scripts/pg-server.sh");
}

TPgServer ServerOf(const std::string& prefix) {
    return {Variable(prefix + "_HOST"), Variable(prefix + "_PORT"), Variable(prefix + "_USER"),
            Variable(prefix + "_PASSWORD")};
}

std::string Unescape(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        switch (field[++i]) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'v':
                text += '\v';
                break;
            default:
                text += field[i];
                break;
        }
    }
    return text;
}

}  // namespace

// Runs once, on the first call; if a variable is missing the exception propagates, the static
// stays uninitialized and the next call tries again.
const TPgServer& TPgServer::Get() {
    static const TPgServer server = [] {
        TPgServer found = ServerOf("TRASLADO_PG");
        setenv("PGUSER", found.user.c_str(), 1);
        setenv("PGPASSWORD", found.password.c_str(), 1);
        return found;
    }();
    return server;
}

const TPgServer& TPgServer::Second() {
    static const TPgServer server = [] {
        TPgServer found = ServerOf("TRASLADO_PG2");
        const TPgServer& first = Get();
        // The engine logs in with libpq's defaults, the first server's.
        if (found.user != first.user || found.password != first.password) {
            throw std::runtime_error("the second PostgreSQL server needs the first one's user and password");
        }
        return found;
    }();
    return server;
}

std::string RunPsql(const std::string& database, const std::string& sql, const std::filesystem::path& scratch,
                    const TPgServer& server) {
    auto input = scratch / "input.sql";
    std::ofstream(input, std::ios::binary) << sql;
    // -X skips any psqlrc, -q -A -t leave only bare row values in the output, and ON_ERROR_STOP
    // makes psql exit nonzero at the first failing statement, which RunClient reports as not ok.
    TClientRun run = RunClient({"psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", server.host, "-p",
                                server.port, "-U", server.user, "-d", database, "-f", input.string()},
                               scratch);
    if (!run.ok) throw std::runtime_error("psql failed: " + run.errors + " in: " + sql);
    return run.output;
}

TPgDatabase::TPgDatabase(const TPgServer& server) : m_server(server) {
    static std::atomic<int> counter{0};
    // The pid separates concurrent test processes and the atomic counter separates databases
    // within one process: traslado_4711_1, then traslado_4711_2.
    m_name = "traslado_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    RunPsql("postgres", "CREATE DATABASE \"" + m_name + "\"", m_scratch.Path(), m_server);
}

TPgDatabase::~TPgDatabase() {
    try {
        // FORCE ends sessions still connected so the drop is not refused; failures are swallowed
        // so the destructor never throws.
        RunPsql("postgres", "DROP DATABASE IF EXISTS \"" + m_name + "\" WITH (FORCE)", m_scratch.Path(), m_server);
    } catch (const std::exception&) {
        // The server and everything on it go when the test run ends.
    }
}

std::string TPgDatabase::AliasEntries() const {
    return "TYPE=POSTGRESQL\nSERVER NAME=" + m_server.host + "\nPORT=" + m_server.port + "\nDATABASE NAME=" + m_name +
           "\n";
}

void TPgDatabase::Exec(const std::string& sql) {
    RunPsql(m_name, sql, m_scratch.Path(), m_server);
}

std::vector<std::vector<std::string>> TPgDatabase::Query(const std::string& sql) {
    // The SQL must be one query without a trailing semicolon; COPY's text format escapes newlines
    // and tabs inside values, so each line is a row and each tab a field boundary.
    std::string text = RunPsql(m_name, "COPY (" + sql + ") TO STDOUT", m_scratch.Path(), m_server);
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> row;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            std::string_view field = std::string_view(line).substr(start, tab - start);
            // Checked before unescaping: a null arrives as \N, while a text value \N arrives as
            // \\N.
            row.push_back(field == "\\N" ? "NULL" : Unescape(field));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string TPgDatabase::Scalar(const std::string& sql) {
    auto rows = Query(sql);
    if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("not one value: " + sql);
    return rows[0][0];
}

TPgOtherSession::TPgOtherSession(const TPgDatabase& database) {
    const TPgServer& server = database.Server();
    const char* keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {server.host.c_str(), server.port.c_str(),     database.Name().c_str(),
                            server.user.c_str(), server.password.c_str(), nullptr};
    // expand_dbname is 0, so the database name is never parsed as a connection string.
    m_conn = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        std::string text = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        throw std::runtime_error("cannot connect a second session: " + text);
    }
}

TPgOtherSession::~TPgOtherSession() {
    PQfinish(m_conn);
}

void TPgOtherSession::Exec(const std::string& sql) {
    std::string failure = Try(sql);
    if (!failure.empty()) throw std::runtime_error(failure + " in: " + sql);
}

std::string TPgOtherSession::Try(const std::string& sql) {
    // Several statements run in one PQexec, which stops at the first failure and returns that
    // error result, else the last statement's result.
    PGresult* result = PQexec(m_conn, sql.c_str());
    ExecStatusType status = PQresultStatus(result);
    std::string failure;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) failure = PQerrorMessage(m_conn);
    PQclear(result);
    // A failed statement leaves its transaction open and failed; end it.
    if (!failure.empty() && PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "ROLLBACK"));
    return failure;
}

std::string TPgOtherSession::ProbeLocks(const std::string& tables) {
    // NOWAIT fails at once instead of waiting, and ACCESS EXCLUSIVE conflicts with every lock
    // mode, so any lock held elsewhere gives an error; the ROLLBACK here, or Try's own on failure,
    // releases whatever was taken.
    return Try("BEGIN; LOCK TABLE " + tables + " IN ACCESS EXCLUSIVE MODE NOWAIT; ROLLBACK");
}

}  // namespace testsupport
