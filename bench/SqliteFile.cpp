/*
 * Wraps one SQLite connection for the benchmark: the constructor opens it, the destructor closes
 * it, and Exec, Count and Prepare run statements on it, turning each failure into a
 * std::runtime_error with SQLite's text.
 */
#include "SqliteFile.h"

#include <stdexcept>

namespace bench {

TSqliteFile::TSqliteFile(const std::filesystem::path& path) {
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
        // The message is copied before the close, because closing ends the handle whose error text
        // it is.
        std::string message = sqlite3_errmsg(m_db);
        sqlite3_close(m_db);
        throw std::runtime_error(path.string() + ": " + message);
    }
}

TSqliteFile::~TSqliteFile() {
    sqlite3_close_v2(m_db);
}

void TSqliteFile::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite's own allocated message comes first and is freed next; without one, the
        // connection's last error is used.
        std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

long TSqliteFile::Count(const std::string& sql) {
    TStatement statement = Prepare(sql);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) throw std::runtime_error("no row: " + sql);
    return static_cast<long>(sqlite3_column_int64(statement.get(), 0));
}

TStatement TSqliteFile::Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr));
    return TStatement(statement);
}

void TSqliteFile::Check(int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(m_db));
}

std::string SqlQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        // Each quote is doubled, so it's becomes 'it''s'.
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

}  // namespace bench
