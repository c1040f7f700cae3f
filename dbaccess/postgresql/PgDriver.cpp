#include "PgDriver.h"

#include <libpq-fe.h>

#include <chrono>

#include "PgConnection.h"
#include "PgMessages.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"
#include "dbaccess/Waiting.h"

namespace dbaccess::postgresql {

namespace {

// What the text forms that the driver reads and writes assume of the session
// (money's input follows lc_monetary), and a limit to every wait for a lock
// that another session holds. The server's own TimeZone stays: a time without
// a zone is read in it, as the server's own casts read it. Notices stay on the server: the driver shows
// none, and during a copy anything the server sends must mean a refusal.
constexpr const char* kSessionOptions =
    "-c DateStyle=ISO,YMD -c IntervalStyle=postgres -c extra_float_digits=1 "
    "-c bytea_output=hex -c synchronize_seqscans=off -c lc_monetary=C -c lock_timeout=5s "
    "-c client_min_messages=error";

// Everything runs on the window's thread: a server that never answers must not hold it.
constexpr int kConnectSeconds = 10;

// Keep-alives notice a peer that is gone while the connection waits; the user
// timeout, while data it sent waits for an acknowledgement (during a copy).
constexpr const char* kNetworkLimits[][2] = {
    {"connect_timeout", "10"},    {"keepalives", "1"},       {"keepalives_idle", "10"},
    {"keepalives_interval", "5"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "30000"},
};

void IgnoreNotice(void*, const char*) {}

// Connects without blocking, so that the wait has an end of our own and the
// window's loop runs meanwhile; fails with libpq's text, with kConnectTimeout
// when the server stays silent, or with what the wait handler throws.
TConn ConnectWithin(const char* const* keywords, const char* const* values) {
    TConn conn(PQconnectStartParams(keywords, values, 0));
    if (!conn) throw EDatabaseError(ConnectionText(nullptr));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectSeconds);
    // Before the first poll, libpq waits to write.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        if (status == PGRES_POLLING_FAILED || PQstatus(conn.get()) == CONNECTION_BAD) {
            throw EDatabaseError(ConnectionText(conn.get()));
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitForSocket(PQsocket(conn.get()), status == PGRES_POLLING_WRITING, left)) {
            const char* host = PQhost(conn.get());
            const char* port = PQport(conn.get());
            throw EDatabaseError(
                Format(msg::kConnectTimeout, {host ? host : "", port ? port : "", std::to_string(kConnectSeconds)}));
        }
        status = PQconnectPoll(conn.get());
    }
    return conn;
}

class TPgDriver : public TDriver {
public:
    std::unique_ptr<TDriverConnection> Connect(const TAlias& alias, const std::optional<TLogin>& login) override {
        auto database = alias.Value("DATABASE NAME");
        if (!database || database->empty()) {
            throw EDatabaseError(Format(dbaccess::msg::kAliasNoEntry, {alias.name, "DATABASE NAME"}));
        }
        auto server = alias.Value("SERVER NAME");
        auto port = alias.Value("PORT");

        std::vector<const char*> keywords;
        std::vector<const char*> values;
        // The values must outlive the connect: they point into the alias, the login or literals.
        auto add = [&](const char* keyword, const std::string* value) {
            if (!value || value->empty()) return;
            keywords.push_back(keyword);
            values.push_back(value->c_str());
        };
        static const std::string kEncoding = "UTF8", kOptions = kSessionOptions, kApplication = "Traslado";
        add("host", server ? &*server : nullptr);
        add("port", port ? &*port : nullptr);
        add("dbname", &*database);
        if (login) {
            add("user", &login->userName);
            // An empty password leaves the password file and PGPASSWORD to libpq.
            add("password", &login->password);
        }
        add("client_encoding", &kEncoding);
        add("options", &kOptions);
        add("application_name", &kApplication);
        for (const auto& [keyword, value] : kNetworkLimits) {
            keywords.push_back(keyword);
            values.push_back(value);
        }
        keywords.push_back(nullptr);
        values.push_back(nullptr);

        // expand_dbname off: a database name is a name, never a connection string.
        TConn conn = ConnectWithin(keywords.data(), values.data());
        PQsetNoticeProcessor(conn.get(), IgnoreNotice, nullptr);
        return std::make_unique<TPgConnection>(std::make_shared<TPgSession>(std::move(conn)));
    }
};

}  // namespace

std::unique_ptr<TDriver> MakePostgresDriver() {
    return std::make_unique<TPgDriver>();
}

}  // namespace dbaccess::postgresql
