#include "SqliteHandle.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <map>
#include <stdexcept>
#include <utility>

#include "SqliteMessages.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Waiting.h"

namespace dbaccess::sqlite {

namespace {
// How long a statement waits for a file that another program holds.
constexpr std::chrono::milliseconds kBusyLimit{3000};
// How long it sleeps between two tries at the file's lock.
constexpr int kBusySleepMs = 10;

// SQLite calls OnProgress every this many steps of a statement's program,
// tens of microseconds; it looks at the clock and runs the wait handler about
// every tick, so a long statement lets the window's loop run and be stopped.
constexpr int kProgressSteps = 1000;

using TClock = std::chrono::steady_clock;

// Per thread, as statements run on the thread that steps them: when the
// handler runs next, and what it threw, for the failed call to throw.
thread_local TClock::time_point t_nextWait;
thread_local std::exception_ptr t_stopped;
thread_local std::uint64_t t_stepsRun = 0;

// An exception must not cross SQLite's own code: it is kept, and a non-zero
// answer makes SQLite stop the statement with SQLITE_INTERRUPT. Not inside a
// transaction, though: SQLite would roll the whole transaction back with a
// stopped write, and what the caller wrote next would go in outside any
// transaction. There the statement runs on, and the caller's next wait or
// report, which throws again, stops the work.
int OnProgress(void* db) {
    t_stepsRun += kProgressSteps;
    const TClock::time_point now = TClock::now();
    if (now < t_nextWait) return 0;
    t_nextWait = now + kWaitTick;
    try {
        WhileWaiting();
    } catch (...) {
        if (!sqlite3_get_autocommit(static_cast<sqlite3*>(db))) return 0;
        t_stopped = std::current_exception();
        return 1;
    }
    return 0;
}

thread_local TClock::time_point t_busySince;

// SQLite's own busy timeout sleeps without a word to the window: this one
// waits as long, in short sleeps, and runs the wait handler about every tick.
// What the handler throws is kept, as in OnProgress; giving up makes SQLite
// fail the call with SQLITE_BUSY, which ThrowError turns back into it.
int OnBusy(void*, int tries) {
    const TClock::time_point now = TClock::now();
    if (tries == 0) t_busySince = now;
    if (now - t_busySince >= kBusyLimit) return 0;
    if (now >= t_nextWait) {
        t_nextWait = now + kWaitTick;
        try {
            WhileWaiting();
        } catch (...) {
            t_stopped = std::current_exception();
            return 0;
        }
    }
    sqlite3_sleep(kBusySleepMs);
    return 1;
}

std::map<std::string, std::weak_ptr<TSqliteHandle>>& OpenFiles() {
    static std::map<std::string, std::weak_ptr<TSqliteHandle>> files;
    return files;
}
}  // namespace

std::uint64_t StepsRunOnThisThread() {
    return t_stepsRun;
}

std::string ErrorText(sqlite3* db, int rc) {
    // SQLite's own texts for these name neither the file nor what broke.
    if ((rc & 0xFF) == SQLITE_BUSY) {
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        return Format(msg::kDatabaseBusy, {file ? file : ""});
    }
    if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) return msg::kForeignKeyBroken;
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

void ThrowError(sqlite3* db, int rc) {
    const int primary = rc & 0xFF;
    if (std::exception_ptr stopped = std::exchange(t_stopped, nullptr);
        stopped && (primary == SQLITE_INTERRUPT || primary == SQLITE_BUSY)) {
        std::rethrow_exception(stopped);
    }
    throw EDatabaseError(ErrorText(db, rc));
}

void TStatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::shared_ptr<TSqliteHandle> TSqliteHandle::Open(const std::filesystem::path& path) {
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    struct stat status {};
    if (error || stat(canonical.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw EDatabaseError(Format(msg::kFileMissing, {path.string()}));
    }
    // A file is known by its device and inode, whatever path reaches it (a
    // hard link, a symbolic link, another spelling).
    std::string key = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    if (auto shared = OpenFiles()[key].lock()) return shared;

    sqlite3* db = nullptr;
    // URIs are for AttachSource; an opened path is absolute, so never one.
    int rc =
        sqlite3_open_v2(canonical.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    std::shared_ptr<TSqliteHandle> handle(new TSqliteHandle(db, canonical.string(), key));
    if (rc != SQLITE_OK) throw EDatabaseError(Format(msg::kFileUnopenable, {path.string(), ErrorText(db, rc)}));
    sqlite3_busy_handler(db, OnBusy, nullptr);
    sqlite3_progress_handler(db, kProgressSteps, OnProgress, db);
    sqlite3_extended_result_codes(db, 1);
    // Opening is lazy in SQLite: reading the schema tells a database from another file.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if ((rc & 0xFF) == SQLITE_BUSY) ThrowError(db, rc);
    if (rc != SQLITE_OK) throw EDatabaseError(Format(msg::kFileUnopenable, {path.string(), ErrorText(db, rc)}));
    // SQLite leaves references unchecked unless asked, on every connection anew.
    check(db, sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr));
    OpenFiles()[key] = handle;
    return handle;
}

TSqliteHandle::~TSqliteHandle() {
    if (auto found = OpenFiles().find(m_identity); found != OpenFiles().end() && found->second.expired()) {
        OpenFiles().erase(found);
    }
    sqlite3_close_v2(m_db);
}

TStatement TSqliteHandle::Prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                                nullptr);
    TStatement owned(statement);
    check(m_db, rc);
    return owned;
}

void TSqliteHandle::Execute(std::string_view sql) {
    check(m_db, sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, nullptr));
}

void TSqliteHandle::BeginTransaction(const void* owner) {
    if (m_transactionOwner) throw EDatabaseError(dbaccess::msg::kTransactionActive);
    // EXCLUSIVE shuts out other writers and readers for the whole copy: a reader
    // that another program keeps open would otherwise make every spill of the
    // page cache wait out the busy timeout, and the commit after it. So another
    // program's open transaction fails the start, after the busy timeout, instead.
    ExecuteWaiting("BEGIN EXCLUSIVE");
    m_transactionOwner = owner;
    m_failedWrite.clear();
    // References are checked at the commit, so a referenced table can be emptied
    // and refilled; the setting ends with the transaction.
    Execute("PRAGMA defer_foreign_keys = ON");
}

void TSqliteHandle::CommitTransaction() {
    if (!m_failedWrite.empty()) throw EDatabaseError(m_failedWrite);
    CheckTransaction();
    ExecuteWaiting("COMMIT");
    m_transactionOwner = nullptr;
    DetachSource();
}

void TSqliteHandle::RollbackTransaction() {
    m_transactionOwner = nullptr;
    if (!sqlite3_get_autocommit(m_db)) Execute("ROLLBACK");
    DetachSource();
}

void TSqliteHandle::CheckTransaction() const {
    if (TransactionLost()) throw EDatabaseError(m_failedWrite.empty() ? msg::kTransactionLost : m_failedWrite);
}

void TSqliteHandle::KeepFailedWrite(const std::string& text) {
    if (m_transactionOwner && m_failedWrite.empty()) m_failedWrite = text;
}

void TSqliteHandle::ThrowWriteError(int rc) {
    if (TransactionLost()) KeepFailedWrite(ErrorText(m_db, rc));
    ThrowError(m_db, rc);
}

void TSqliteHandle::ExecuteWaiting(std::string_view sql) {
    std::atomic<bool> stopping{false};
    // The connection serves one thread at a time: this one only waits meanwhile.
    std::future<int> result = std::async(std::launch::async, [db = m_db, text = std::string(sql), &stopping] {
        // A wait for another program's lock gives up once this thread's handler has thrown.
        TWaitScope scope([&stopping] {
            if (stopping) throw std::runtime_error("stopped");
        });
        return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
    });
    std::exception_ptr stopped;
    while (result.wait_for(kWaitTick) != std::future_status::ready) {
        try {
            WhileWaiting();
        } catch (...) {
            // SQLite checks for an interrupt only between steps of a program, and
            // these statements run long inside one, so the statement runs on
            // (but for a wait for a lock); the handler still lets the loop run meanwhile.
            if (!stopped) stopped = std::current_exception();
            stopping = true;
        }
    }
    const int rc = result.get();
    if (rc != SQLITE_OK && stopped) std::rethrow_exception(stopped);
    check(m_db, rc);
}

bool TSqliteHandle::AttachSource(const std::string& path) noexcept {
    DetachSource();
    if (m_sourceAttached) return false;
    // Read only, and taking no lock of its own (immutable), so that the file is
    // free once its own connection lets go of its read, even while this
    // connection's transaction stays open.
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            static const char* kHex = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    uri += "?mode=ro&immutable=1";
    sqlite3_stmt* statement = nullptr;
    // The name is bound, never spliced into the statement.
    std::string sql = std::string("ATTACH DATABASE ?1 AS ") + kSourceSchema;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_text(statement, 1, uri.data(), static_cast<int>(uri.size()), SQLITE_STATIC);
    m_sourceAttached = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return m_sourceAttached;
}

void TSqliteHandle::DetachSource() noexcept {
    if (!m_sourceAttached || !sqlite3_get_autocommit(m_db)) return;
    std::string sql = std::string("DETACH DATABASE ") + kSourceSchema;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) m_sourceAttached = false;
}

}  // namespace dbaccess::sqlite
