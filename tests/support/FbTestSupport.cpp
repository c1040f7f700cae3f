/*
 * Gives tests a private Firebird database. TFbServer::Get reads the server's settings once and
 * sets the client library's login defaults. TFbDatabase creates a uniquely named file in the
 * server's data folder and removes it on destruction. Exec and Scalar wrap SQL in a CONNECT to
 * that file, and Run feeds the script to isql-fb. Every database operation calls Get first, so the
 * settings are read and the login defaults set before the first script runs.
 */
#include "FbTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

std::string Variable(const std::string& name) {
    return ServerVariable(name, "Firebird server", "scripts/firebird-server.sh");
}

// Strips newlines, spaces and carriage returns from the end, then spaces and newlines from the
// start: "\n   42 \r\n" becomes "42", and text made only of these characters becomes empty.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    std::size_t start = text.find_first_not_of(" \n");
    return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

const TFbServer& TFbServer::Get() {
    // A function-local static, so the variables are read and the environment is set once per
    // process, on the first call.
    static const TFbServer server = [] {
        TFbServer found{Variable("TRASLADO_FB_HOST"), Variable("TRASLADO_FB_PORT"), Variable("TRASLADO_FB_USER"),
                        Variable("TRASLADO_FB_PASSWORD"), Variable("TRASLADO_FB_DATA")};
        // The embedded engine must share the server's configuration and locks.
        Variable("FIREBIRD_LOCK");
        setenv("ISC_USER", found.user.c_str(), 1);
        setenv("ISC_PASSWORD", found.password.c_str(), 1);
        return found;
    }();
    return server;
}

TFbDatabase::TFbDatabase() {
    const TFbServer& server = TFbServer::Get();
    // The process id plus a counter starting at 1 keeps names apart across parallel test processes
    // and between databases of one process.
    static std::atomic<int> counter{0};
    m_path = server.dataFolder + "/traslado_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ".fdb";
    // A leftover file with the same name is removed first so that CREATE DATABASE finds the path
    // free.
    std::filesystem::remove(m_path);
    Run("SET SQL DIALECT 3;\nCREATE DATABASE '" + server.host + "/" + server.port + ":" + m_path +
        "' DEFAULT CHARACTER SET UTF8;\n");
}

TFbDatabase::~TFbDatabase() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove(m_path, error);
}

std::string TFbDatabase::ServerAliasEntries() const {
    const TFbServer& server = TFbServer::Get();
    return "TYPE=FIREBIRD\nSERVER NAME=" + server.host + "\nPORT=" + server.port + "\nDATABASE NAME=" + m_path + "\n";
}

std::string TFbDatabase::EmbeddedAliasEntries() const {
    return "TYPE=FIREBIRD\nDATABASE NAME=" + m_path + "\n";
}

void TFbDatabase::Exec(const std::string& sql) {
    const TFbServer& server = TFbServer::Get();
    Run("CONNECT '" + server.host + "/" + server.port + ":" + m_path + "';\n" + sql + "\nCOMMIT;\n");
}

std::string TFbDatabase::Scalar(const std::string& sql) {
    const TFbServer& server = TFbServer::Get();
    // SET HEADING OFF leaves only the value's line in the output, which Trimmed reduces to the
    // bare value.
    return Trimmed(
        Run("CONNECT '" + server.host + "/" + server.port + ":" + m_path + "';\nSET HEADING OFF;\n" + sql + ";\n"));
}

std::string TFbDatabase::Run(const std::string& script) {
    const TFbServer& server = TFbServer::Get();
    // The script goes through a file in this object's scratch folder, which is overwritten on each
    // call.
    auto input = m_scratch / "input.sql";
    std::ofstream(input, std::ios::binary) << script;
    TClientRun run = RunClient({"isql-fb", "-q", "-b", "-ch", "UTF8", "-user", server.user, "-password",
                                server.password, "-i", input.string()},
                               m_scratch.Path());
    // A non-empty errors text fails the run even when ok is set.
    if (!run.ok || !run.errors.empty()) throw std::runtime_error("isql-fb failed: " + run.errors + " in: " + script);
    return run.output;
}

}  // namespace testsupport
