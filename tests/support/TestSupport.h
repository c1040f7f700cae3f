#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dbaccess/Engine.h"

struct sqlite3;

namespace testsupport {

// A fresh folder, removed with everything in it when the object goes.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Writes the alias configuration, points TRASLADO_ALIASES at it and makes the
// engine read it afresh.
void UseAliases(const std::filesystem::path& file, const std::string& iniText);

// A variable that scripts/test.sh sets for a private server (`server`, started
// by `script`); a test that needs it fails, never skips, when it is not set.
std::string ServerVariable(const std::string& name, const std::string& server, const std::string& script);

// What a database's own client printed: it ran `args` (found on the PATH) with
// no input, its output and errors kept in files of `scratch`; `ok` when it
// exited with 0.
struct TClientRun {
    bool ok = false;
    std::string output;
    std::string errors;
};
TClientRun RunClient(const std::vector<std::string>& args, const std::filesystem::path& scratch);

// An SQLite file for fixtures, created when missing; statements run directly,
// outside the engine under test.
class TSqliteFile {
public:
    explicit TSqliteFile(const std::filesystem::path& path);
    ~TSqliteFile();
    TSqliteFile(const TSqliteFile&) = delete;
    TSqliteFile& operator=(const TSqliteFile&) = delete;

    void Exec(const std::string& sql);
    // Every row as text, "NULL" for a null, blobs as hex "x'..'", in query order.
    std::vector<std::vector<std::string>> Query(const std::string& sql);
    // The single value of a one-row, one-column query, as Query gives it.
    std::string Scalar(const std::string& sql);

private:
    sqlite3* m_db = nullptr;
};

// The engine's plain paths, or its fast ways, for as long as it lives; the
// fast ways again after it, however a test ends.
class TPlainPaths {
public:
    explicit TPlainPaths(bool plain) { dbaccess::UsePlainPaths(plain); }
    ~TPlainPaths() { dbaccess::UsePlainPaths(false); }
    TPlainPaths(const TPlainPaths&) = delete;
    TPlainPaths& operator=(const TPlainPaths&) = delete;
};

// A shorter limit to a server's silence for as long as it lives.
class TSilenceLimit {
public:
    explicit TSilenceLimit(std::chrono::milliseconds limit) { dbaccess::SetServerSilenceLimit(limit); }
    ~TSilenceLimit() { dbaccess::SetServerSilenceLimit(std::chrono::seconds(30)); }
    TSilenceLimit(const TSilenceLimit&) = delete;
    TSilenceLimit& operator=(const TSilenceLimit&) = delete;
};

}  // namespace testsupport
