#include "MariaSession.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "MariaMessages.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Waiting.h"

namespace dbaccess::mariadb {

namespace {

// The server refuses instead of clipping, rounding to zero dates or warning;
// times travel in UTC (the driver converts those the server must read in its
// own zone); a lock that another session holds is waited for a few seconds,
// not the server's default of a day for a table's metadata.
constexpr const char* kSessionSetup =
    "SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ZERO_DATE,NO_ZERO_IN_DATE,NO_AUTO_VALUE_ON_ZERO,"
    "ERROR_FOR_DIVISION_BY_ZERO', time_zone = '+00:00', lock_wait_timeout = 5, innodb_lock_wait_timeout = 5";
constexpr const char* kReadCommitted = "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED";

// The connector's own limits, for the calls that block (closing).
constexpr unsigned kBlockingSeconds = 5;

std::uint64_t NameHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// What the socket to a server on this machine may hold ahead of the server:
// a batch of rows whole, so that handing it over does not wait for the server
// to read it, and the source's rows are read meanwhile (the kernel caps it at
// its own maximum).
constexpr int kLocalSendBufferBytes = 4 * 1024 * 1024;

// A unix socket's buffer stays at its default size; TCP sizes its own.
void WidenLocalSendBuffer(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.ss_family != AF_UNIX) {
        return;
    }
    // Only speed rides on it: a refusal leaves the default in place.
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &kLocalSendBufferBytes, sizeof kLocalSendBufferBytes);
}

// The connection is over: the server or the network ended it.
bool IsConnectionGone(unsigned number) {
    return number == CR_SERVER_LOST || number == CR_SERVER_GONE_ERROR || number == ER_CONNECTION_KILLED;
}

int ReadyFlags(int status) {
    return status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_TIMEOUT);
}

}  // namespace

TMariaSession::TMariaSession(const TMariaPlace& place, const std::string& socket, const char* user,
                             const char* password)
    : m_place(place), m_socket(socket), m_mysql(mysql_init(nullptr)) {
    if (user) m_user = user;
    if (password) m_password = password;
    if (!m_mysql) throw EDatabaseError("out of memory");
    st_mysql* mysql = m_mysql.get();
    mysql_options(mysql, MYSQL_OPT_NONBLOCK, nullptr);
    const unsigned connectSeconds = static_cast<unsigned>(kConnectLimit.count());
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectSeconds);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &kBlockingSeconds);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &kBlockingSeconds);
    // utf8 is three bytes a character in MySQL's sense: no emoji.
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // LOAD DATA LOCAL reads only what the writer hands over, never a file.
    const unsigned localInfile = 1;
    mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    mysql_set_local_infile_handler(mysql, InfileInit, InfileRead, InfileEnd, InfileError, this);

    const unsigned port = place.port.empty() ? 0 : static_cast<unsigned>(std::stoul(place.port));
    const char* host = socket.empty() ? place.server.c_str() : nullptr;
    st_mysql* connected = nullptr;
    int status = mysql_real_connect_start(&connected, mysql, host, user, password, place.database.c_str(), port,
                                          socket.empty() ? nullptr : socket.c_str(), 0);
    Await(
        status, [&](int ready) { return mysql_real_connect_cont(&connected, mysql, ready); },
        std::chrono::duration_cast<std::chrono::milliseconds>(kConnectLimit), dbaccess::msg::kServerConnectTimeout);
    if (!connected) Fail(mysql);
    m_connected = true;

    WidenLocalSendBuffer(mysql_get_socket(mysql));
    TRows zone = Query("SELECT @@global.time_zone");
    m_serverZone = zone.at(0).at(0).value_or("SYSTEM");
    Exec(kSessionSetup);
    Exec(kReadCommitted);
}

TMariaSession::~TMariaSession() {
    if (m_inTransaction) {
        try {
            Rollback();
        } catch (const std::exception&) {
            // The transaction ends with the connection anyway.
        }
    }
}

void TMariaSession::Claim(TMariaStream* stream) {
    if (m_holder == stream) return;
    TMariaStream* previous = m_holder;
    m_holder = nullptr;
    if (previous) previous->Yield();
    m_holder = stream;
}

void TMariaSession::Release(TMariaStream& stream) {
    if (m_holder == &stream) m_holder = nullptr;
}

void TMariaSession::Register(TMariaStream& stream) {
    m_streams.push_back(&stream);
}

void TMariaSession::Unregister(TMariaStream& stream) {
    std::erase(m_streams, &stream);
    if (m_holder == &stream) m_holder = nullptr;
}

void TMariaSession::CheckConnection() const {
    if (m_lost) throw EDatabaseError(*m_lost);
    // Nothing more is sent into a transaction that the server has ended: it
    // would run outside it.
    if (m_transactionEnded) throw EDatabaseError(msg::kTransactionEnded);
}

void TMariaSession::Send(std::string_view sql) {
    CheckConnection();
    st_mysql* mysql = m_mysql.get();
    int result = 0;
    int status = mysql_send_query_start(&result, mysql, sql.data(), static_cast<unsigned long>(sql.size()));
    Await(
        status, [&](int ready) { return mysql_send_query_cont(&result, mysql, ready); },
        std::chrono::duration_cast<std::chrono::milliseconds>(kSilenceLimit), dbaccess::msg::kServerSilent);
    if (result != 0) Failed();
}

bool TMariaSession::ReadAnswer() {
    if (m_lost) throw EDatabaseError(*m_lost);
    st_mysql* mysql = m_mysql.get();
    my_bool failed = 0;
    int status = 0;
    if (m_answerStarted) {
        // SendData began reading it, and may have read it whole.
        status = m_answerStatus;
        failed = m_answerFailed;
        m_answerStarted = false;
    } else {
        status = mysql_read_query_result_start(&failed, mysql);
    }
    Await(
        status, [&](int ready) { return mysql_read_query_result_cont(&failed, mysql, ready); },
        std::chrono::duration_cast<std::chrono::milliseconds>(kSilenceLimit), dbaccess::msg::kServerSilent);
    m_infileArmed = false;
    return !failed;
}

void TMariaSession::SendData(std::string_view data) {
    if (m_lost) throw EDatabaseError(*m_lost);
    st_mysql* mysql = m_mysql.get();
    m_infile = data;
    m_infileArmed = true;
    m_infileSent = false;
    my_bool failed = 0;
    int status = mysql_read_query_result_start(&failed, mysql);
    // Once the data is out, the server works on it while the writer builds the next batch.
    status = Await(
        status, [&](int ready) { return mysql_read_query_result_cont(&failed, mysql, ready); },
        std::chrono::duration_cast<std::chrono::milliseconds>(kSilenceLimit), dbaccess::msg::kServerSilent,
        [this](int waiting) { return m_infileSent && (waiting & MYSQL_WAIT_READ); });
    m_answerStarted = true;
    m_answerStatus = status;
    m_answerFailed = failed;
}

unsigned long long TMariaSession::AffectedRows() const {
    return mysql_affected_rows(m_mysql.get());
}

unsigned TMariaSession::WarningCount() const {
    return mysql_warning_count(m_mysql.get());
}

int TMariaSession::InfileInit(void** handle, const char*, void* session) {
    auto* self = static_cast<TMariaSession*>(session);
    *handle = self;
    // A file asked for outside a LOAD DATA of the writer's is refused.
    return self->m_infileArmed ? 0 : 1;
}

int TMariaSession::InfileRead(void* handle, char* buffer, unsigned length) {
    auto* self = static_cast<TMariaSession*>(handle);
    if (!self->m_infileArmed) return -1;
    const std::size_t count = std::min<std::size_t>(length, self->m_infile.size());
    std::memcpy(buffer, self->m_infile.data(), count);
    self->m_infile.remove_prefix(count);
    if (count == 0) self->m_infileSent = true;
    return static_cast<int>(count);
}

void TMariaSession::InfileEnd(void* handle) {
    auto* self = static_cast<TMariaSession*>(handle);
    if (self) self->m_infileSent = true;
}

int TMariaSession::InfileError(void*, char* message, unsigned length) {
    std::snprintf(message, length, "%s", "LOAD DATA LOCAL is only for the rows of a copy");
    return 2000;  // CR_UNKNOWN_ERROR
}

TResult TMariaSession::UseResult() {
    return TResult(mysql_use_result(m_mysql.get()));
}

char** TMariaSession::FetchRow(st_mysql_res* result, std::string_view table) {
    if (m_lost) throw EDatabaseError(*m_lost);
    st_mysql* mysql = m_mysql.get();
    MYSQL_ROW row = nullptr;
    int status = mysql_fetch_row_start(&row, result);
    Await(
        status, [&](int ready) { return mysql_fetch_row_cont(&row, result, ready); },
        std::chrono::duration_cast<std::chrono::milliseconds>(kSilenceLimit), dbaccess::msg::kServerSilent);
    if (!row && mysql_errno(mysql) != 0) Failed(table);
    return row;
}

void TMariaSession::FreeResult(TResult result) {
    if (!result) return;
    if (!m_lost) {
        st_mysql_res* raw = result.get();
        int status = mysql_free_result_start(raw);
        try {
            Await(
                status, [&](int ready) { return mysql_free_result_cont(raw, ready); },
                std::chrono::duration_cast<std::chrono::milliseconds>(kSilenceLimit), dbaccess::msg::kServerSilent);
        } catch (...) {
            // Given up: the connector keeps nothing to read.
        }
        result.release();
        return;
    }
}

void TMariaSession::Exec(std::string_view sql, std::string_view table) {
    Query(sql, table);
}

TRows TMariaSession::Query(std::string_view sql, std::string_view table) {
    Claim(nullptr);
    Send(sql);
    if (!ReadAnswer()) Failed(table);
    TRows rows;
    TResult result = UseResult();
    if (!result) return rows;
    const unsigned columns = mysql_num_fields(result.get());
    while (char** row = FetchRow(result.get(), table)) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        auto& values = rows.emplace_back();
        for (unsigned i = 0; i < columns; ++i) {
            if (row[i])
                values.emplace_back(std::string(row[i], lengths[i]));
            else
                values.emplace_back(std::nullopt);
        }
    }
    FreeResult(std::move(result));
    return rows;
}

void TMariaSession::StartTransaction() {
    if (m_inTransaction) throw EDatabaseError(dbaccess::msg::kTransactionActive);
    // Off as well, so that a command after a roll-back the server made by
    // itself would begin another transaction, never commit on its own.
    Exec("SET autocommit = 0");
    Exec("START TRANSACTION");
    m_inTransaction = true;
    m_transactionEnded = false;
}

void TMariaSession::Commit() {
    if (!m_inTransaction) throw EDatabaseError(dbaccess::msg::kNoTransaction);
    Claim(nullptr);
    if (m_transactionEnded) {
        Rollback();
        throw EDatabaseError(msg::kTransactionEnded);
    }
    m_inTransaction = false;
    Exec("COMMIT");
    Exec("SET autocommit = 1");
}

void TMariaSession::Rollback() {
    if (!m_inTransaction) return;
    auto streams = m_streams;
    for (TMariaStream* stream : streams) stream->Discard();
    try {
        Claim(nullptr);
    } catch (...) {
        // A stream that could not yield has given the connection up.
    }
    m_inTransaction = false;
    m_transactionEnded = false;
    // The server rolls back by itself the transaction of a connection given up.
    if (Lost()) return;
    try {
        Exec("ROLLBACK");
        Exec("SET autocommit = 1");
    } catch (const EDatabaseError&) {
        // A connection the server ended (killed, gone) took the transaction with it.
        if (!IsConnectionGone(mysql_errno(m_mysql.get()))) throw;
        Abandon(mysql_error(m_mysql.get()));
    }
}

void TMariaSession::Failed(std::string_view table) {
    std::string text = ErrorText(m_mysql.get(), table);
    NoteFailure();
    throw EDatabaseError(text);
}

void TMariaSession::NoteFailure() {
    if (!m_inTransaction || m_transactionEnded) return;
    const unsigned number = mysql_errno(m_mysql.get());
    if (IsConnectionGone(number) || m_lost) {
        m_transactionEnded = true;
        return;
    }
    // A deadlock, among others, rolls the whole transaction back.
    st_mysql* mysql = m_mysql.get();
    if (mysql_query(mysql, "SELECT @@in_transaction") != 0) {
        m_transactionEnded = true;
        return;
    }
    TResult result(mysql_store_result(mysql));
    MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    if (!row || !row[0] || row[0][0] != '1') m_transactionEnded = true;
}

int TMariaSession::Await(int status, const std::function<int(int)>& resume, std::chrono::milliseconds limit,
                         const char* timeoutText, const std::function<bool(int)>& enough) {
    while (ReadyFlags(status) != 0) {
        if (enough && enough(status)) return status;
        const bool forWrite = (status & MYSQL_WAIT_WRITE) && !(status & MYSQL_WAIT_READ);
        bool ready = false;
        std::exception_ptr failure;
        try {
            ready = WaitForSocket(mysql_get_socket(m_mysql.get()), forWrite, limit);
        } catch (...) {
            failure = std::current_exception();
            // A call the server ends on request leaves the connection ready.
            if (Interrupt(status, resume)) std::rethrow_exception(failure);
            Abandon(dbaccess::msg::kServerGivenUp);
        }
        if (!failure && !ready) {
            const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
            Abandon(Format(timeoutText, {m_place.server, m_place.port, std::to_string(seconds)}));
            failure = std::make_exception_ptr(EDatabaseError(*m_lost));
        }
        if (failure) {
            // The shut socket ends the call at once, with an error of its own.
            for (int turns = 0; ReadyFlags(status) != 0 && turns < 100; ++turns) status = resume(ReadyFlags(status));
            if (m_inTransaction) m_transactionEnded = true;
            std::rethrow_exception(failure);
        }
        status = resume(forWrite ? MYSQL_WAIT_WRITE : MYSQL_WAIT_READ);
    }
    return status;
}

bool TMariaSession::Interrupt(int& status, const std::function<int(int)>& resume) {
    if (!m_connected || m_lost) return false;
    // The handler has had its say: asked again, it would only throw again.
    TWaitScope quiet(nullptr);
    const auto end = std::chrono::steady_clock::now() + kInterruptLimit;
    try {
        // The command may be the server's to end (a lock wait, a long
        // statement): another connection asks it to. One that comes too late
        // changes nothing, as the call is driven to its end anyway.
        TMysql killer(mysql_init(nullptr));
        if (!killer) return false;
        const unsigned seconds = static_cast<unsigned>(kInterruptLimit.count());
        mysql_options(killer.get(), MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
        mysql_options(killer.get(), MYSQL_OPT_READ_TIMEOUT, &seconds);
        mysql_options(killer.get(), MYSQL_OPT_WRITE_TIMEOUT, &seconds);
        const unsigned port = m_place.port.empty() ? 0 : static_cast<unsigned>(std::stoul(m_place.port));
        if (!mysql_real_connect(killer.get(), m_socket.empty() ? m_place.server.c_str() : nullptr,
                                m_user ? m_user->c_str() : nullptr, m_password ? m_password->c_str() : nullptr, nullptr,
                                port, m_socket.empty() ? nullptr : m_socket.c_str(), 0)) {
            return false;
        }
        const std::string kill = "KILL QUERY " + std::to_string(mysql_thread_id(m_mysql.get()));
        if (mysql_query(killer.get(), kill.c_str()) != 0) return false;
        while (ReadyFlags(status) != 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            const bool forWrite = (status & MYSQL_WAIT_WRITE) && !(status & MYSQL_WAIT_READ);
            if (left.count() <= 0 || !WaitForSocket(mysql_get_socket(m_mysql.get()), forWrite, left)) return false;
            status = resume(forWrite ? MYSQL_WAIT_WRITE : MYSQL_WAIT_READ);
        }
    } catch (...) {
        return false;
    }
    return true;
}

void TMariaSession::Abandon(std::string text) {
    if (m_lost) return;
    m_lost = std::move(text);
    shutdown(mysql_get_socket(m_mysql.get()), SHUT_RDWR);
}

bool TMariaSession::TryLock(const std::string& name) {
    TRows rows = Query("SELECT GET_LOCK(" + Quoted(name) + ", 0)");
    return rows.at(0).at(0).value_or("0") == "1";
}

void TMariaSession::Unlock(const std::string& name) {
    // A lost connection holds no lock.
    if (Lost()) return;
    try {
        Query("SELECT RELEASE_LOCK(" + Quoted(name) + ")");
    } catch (const std::exception&) {
        // A connection that is gone holds no lock.
    }
}

TMariaTableLock TMariaTableLock::Acquire(std::shared_ptr<TMariaSession> session, const std::string& table,
                                         const std::string& displayName) {
    // Lock names are short; a hash of the database and table names fits every server.
    char name[40];
    std::snprintf(name, sizeof name, "traslado:%016llx",
                  static_cast<unsigned long long>(NameHash(session->Database() + '\0' + table)));
    if (!session->TryLock(name)) throw EDatabaseError(Format(dbaccess::msg::kTableInUse, {displayName}));
    return TMariaTableLock(std::move(session), name);
}

TMariaTableLock::~TMariaTableLock() {
    Release();
}

TMariaTableLock& TMariaTableLock::operator=(TMariaTableLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_session = std::move(other.m_session);
        m_name = std::move(other.m_name);
    }
    return *this;
}

void TMariaTableLock::Release() {
    if (m_session) m_session->Unlock(m_name);
    m_session.reset();
}

}  // namespace dbaccess::mariadb
