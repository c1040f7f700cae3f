#include "SqliteHandle.h"

#include <sqlite3.h>

#include <map>

#include "SqliteMessages.h"
#include "dbaccess/Errors.h"

namespace dbaccess::sqlite {

namespace {
constexpr int kBusyTimeoutMs = 3000;

std::map<std::string, std::weak_ptr<TSqliteHandle>>& OpenFiles() {
    static std::map<std::string, std::weak_ptr<TSqliteHandle>> files;
    return files;
}
}  // namespace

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
    throw EDatabaseError(ErrorText(db, rc));
}

void TStatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::shared_ptr<TSqliteHandle> TSqliteHandle::Open(const std::filesystem::path& path) {
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(canonical, error)) {
        throw EDatabaseError(Format(msg::kFileMissing, {path.string()}));
    }
    std::string key = canonical.string();
    if (auto shared = OpenFiles()[key].lock()) return shared;

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(key.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::shared_ptr<TSqliteHandle> handle(new TSqliteHandle(db, key));
    if (rc != SQLITE_OK) throw EDatabaseError(Format(msg::kFileUnopenable, {path.string(), ErrorText(db, rc)}));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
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
    if (auto found = OpenFiles().find(m_path); found != OpenFiles().end() && found->second.expired()) {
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

}  // namespace dbaccess::sqlite
