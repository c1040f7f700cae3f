#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "dbaccess/Text.h"  // QuoteIdentifier

namespace dbaccess::sqlite {

// The text of a failed call: SQLite's own, or ours where SQLite's says too little
// (another program holding the file, a broken reference).
std::string ErrorText(sqlite3* db, int rc);
// Throws the engine's failure for a failed call; a statement that the wait
// handler stopped (dbaccess::WhileWaiting threw while no transaction was open,
// so SQLite interrupted it) throws what the handler threw instead.
[[noreturn]] void ThrowError(sqlite3* db, int rc);

// Turns an SQLite result code into the engine's failure, with the database's text.
// Inline, since every value written passes here.
inline void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowError(db, rc);
}

// The steps of statements' programs that this thread has run on every
// connection, counted by the thousand as SQLite reports them: a statement's
// progress, while SQLite runs it, for the thread's own wait handler to read.
std::uint64_t StepsRunOnThisThread();

struct TStatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementDeleter>;

// One open database file, shared by every connection of this process to the
// same file, by whatever path, so that a copy between two of its tables never
// waits on itself.
class TSqliteHandle {
public:
    // Opens an existing database file; never creates one.
    static std::shared_ptr<TSqliteHandle> Open(const std::filesystem::path& path);
    ~TSqliteHandle();
    TSqliteHandle(const TSqliteHandle&) = delete;
    TSqliteHandle& operator=(const TSqliteHandle&) = delete;

    sqlite3* Db() const { return m_db; }
    const std::string& CanonicalPath() const { return m_path; }
    // The file's device and inode: the same through every path to it.
    const std::string& FileIdentity() const { return m_identity; }
    TStatement Prepare(std::string_view sql);
    void Execute(std::string_view sql);
    // Execute for a statement that may take long inside SQLite without
    // running its program (emptying a table, a commit, waiting for another
    // program's lock): it runs on a thread of its own while this one runs the
    // wait handler every tick. What the handler throws is thrown once the
    // statement has ended, when it failed; a wait for another program's lock
    // ends with it. A statement that got through keeps its result, and the
    // caller's next wait or report stops it.
    void ExecuteWaiting(std::string_view sql);

    // The schema name under which AttachSource attaches a file.
    static constexpr const char* kSourceSchema = "traslado_origem";
    // Attaches the file at `path` under kSourceSchema, read only, for one
    // statement to read it beside this one; false when SQLite will not. It takes
    // no lock on the file: its reader must hold one on another connection while
    // it reads. It stays attached until DetachSource, since SQLite detaches no
    // file inside a transaction.
    bool AttachSource(const std::string& path) noexcept;
    // Detaches that file, once no transaction is active. Never fails.
    void DetachSource() noexcept;

    // The transaction of one connection object at a time: Begin fails with
    // "transaction active" text while another's is active on this file.
    void BeginTransaction(const void* owner);
    bool OwnsTransaction(const void* owner) const { return owner && m_transactionOwner == owner; }
    // Commits the owner's transaction; fails, keeping it, after a failed write.
    void CommitTransaction();
    // Ends the transaction, rolling it back if SQLite has not already; fails
    // with SQLite's text when the rollback does.
    void RollbackTransaction();
    // Whether SQLite ended the owner's transaction by itself: a refusal resolved
    // by ROLLBACK, or a full disk or an I/O error.
    bool TransactionLost() const { return m_transactionOwner && sqlite3_get_autocommit(m_db); }
    // Fails, with the failure that ended it, when the transaction is lost:
    // nothing is written outside it.
    void CheckTransaction() const;
    // Keeps the failure of rows that a table could not send, or of a write that
    // ended the transaction, while a transaction is active: it must not commit
    // after it. The first failure is the one kept.
    void KeepFailedWrite(const std::string& text);
    // Fails with SQLite's text for a refused write; when the refusal ended the
    // transaction, the text is kept as by KeepFailedWrite.
    [[noreturn]] void ThrowWriteError(int rc);

private:
    TSqliteHandle(sqlite3* db, std::string path, std::string identity)
        : m_db(db), m_path(std::move(path)), m_identity(std::move(identity)) {}
    sqlite3* m_db;
    std::string m_path;
    std::string m_identity;
    bool m_sourceAttached = false;
    const void* m_transactionOwner = nullptr;  // the connection object whose transaction is active
    std::string m_failedWrite;                 // see KeepFailedWrite
};

}  // namespace dbaccess::sqlite
