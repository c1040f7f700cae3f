/*
 * Fixture helpers shared by the tests: temporary folders, alias configuration, a direct SQLite
 * handle, server variables and running a database's command-line client. RunClient spawns a
 * program with its output and errors redirected into files of a scratch folder, waits for it and
 * reads both files back; the PostgreSQL helpers rely on it for psql.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "dbaccess/Engine.h"

extern char** environ;

namespace testsupport {

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "traslado-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the writable string in place, so pattern ends up naming the
    // new folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TTempDir::~TTempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void UseAliases(const std::filesystem::path& file, const std::string& iniText) {
    std::ofstream(file, std::ios::binary) << iniText;
    setenv("TRASLADO_ALIASES", file.c_str(), 1);
    // Written first, then pointed at, then the engine stopped, so that its next use reads this
    // file.
    dbaccess::Engine().Stop();
}

TSqliteFile::TSqliteFile(const std::filesystem::path& path) {
    // sqlite3_open creates the file when missing; on failure the message comes from the handle it
    // still returns.
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(m_db));
}

TSqliteFile::~TSqliteFile() {
    sqlite3_close(m_db);
}

void TSqliteFile::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it.
        std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
}

std::vector<std::vector<std::string>> TSqliteFile::Query(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + sql);
    }
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            switch (sqlite3_column_type(statement, i)) {
                case SQLITE_NULL:
                    row.emplace_back("NULL");
                    break;
                case SQLITE_BLOB: {
                    // Each byte becomes two lowercase hex digits, high nibble first: bytes 0x0A
                    // 0xFF give x'0aff'.
                    static const char* hex = "0123456789abcdef";
                    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, i));
                    std::string text = "x'";
                    for (int b = 0; b < sqlite3_column_bytes(statement, i); ++b) {
                        text += hex[bytes[b] >> 4];
                        text += hex[bytes[b] & 15];
                    }
                    row.push_back(text + "'");
                    break;
                }
                // Integers, reals and text all come back in SQLite's text form; the byte count is
                // read after sqlite3_column_text, so it measures that text.
                default:
                    row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

std::string TSqliteFile::Scalar(const std::string& sql) {
    auto rows = Query(sql);
    if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("not one value: " + sql);
    return rows[0][0];
}

std::string ServerVariable(const std::string& name, const std::string& server, const std::string& script) {
    const char* value = std::getenv(name.c_str());
    // An empty value counts as unset.
    if (!value || !*value) {
        throw std::runtime_error(name + " is not set: run the tests through scripts/test.sh, which starts the private " +
                                 server + " (" + script + ")");
    }
    return value;
}

TClientRun RunClient(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    const auto output = scratch / "output.txt";
    const auto errors = scratch / "errors.txt";
    // A copy of args supplies the mutable char* entries that posix_spawnp's argv takes, ending
    // with a null pointer.
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // No input, and both output files are truncated, so each run sees only its own output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawnp searches the PATH, and the child inherits this process's environment, PGUSER
    // and PGPASSWORD included.
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot run " + args.front());
    int status = 0;
    waitpid(pid, &status, 0);
    auto read = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    // ok needs a normal exit with status 0; a child killed by a signal counts as failed. Both
    // files are read only after the child has ended.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, read(output), read(errors)};
}

}  // namespace testsupport
