#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

namespace bench {

struct TStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementFinalizer>;

// One connection for the benchmark's own statements, closed when it goes.
// Every failure is a std::runtime_error with SQLite's text.
class TSqliteFile {
public:
    explicit TSqliteFile(const std::filesystem::path& path);
    ~TSqliteFile();
    TSqliteFile(const TSqliteFile&) = delete;
    TSqliteFile& operator=(const TSqliteFile&) = delete;

    void Exec(const std::string& sql);
    // The first column of the first row of a query.
    long Count(const std::string& sql);
    TStatement Prepare(const std::string& sql);
    // Fails with SQLite's text unless `rc` is SQLITE_OK or SQLITE_DONE.
    void Check(int rc);

private:
    sqlite3* m_db = nullptr;
};

// `text` as an SQL string literal.
std::string SqlQuoted(const std::string& text);

}  // namespace bench
