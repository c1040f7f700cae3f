#include "FbDriver.h"

#include <ibase.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "FbConnection.h"
#include "FbMessages.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::firebird {

namespace {

// Everything runs on the window's thread: a server that never answers must not hold it.
constexpr int kConnectSeconds = 10;
// The server's port when the alias names none.
constexpr const char* kDefaultPort = "3050";

// The name the library attaches to: "host/port:file" through a server, the file alone for the embedded engine.
std::string AttachName(const std::string* server, const std::string* port, const std::string& database) {
    if (!server || server->empty()) return database;
    return *server + (port && !port->empty() ? "/" + *port : "") + ":" + database;
}

// Names the database for exclusive use: the server and the path as given, or
// the file's own path for the embedded engine.
std::string DatabaseKey(const std::string* server, const std::string* port, const std::string& database) {
    if (server && !server->empty()) return *server + "\n" + (port ? *port : "") + "\n" + database;
    std::error_code error;
    auto path = std::filesystem::weakly_canonical(database, error);
    return "\n\n" + (error ? database : path.string());
}

std::unique_ptr<TCodePage> NoneCodePage(const TAlias& alias) {
    auto entry = alias.Value("LANGDRIVER");
    if (!entry) return nullptr;
    auto charset = CharsetOfName(*entry);
    if (!charset) return nullptr;
    if (!IsKnownCharset(*charset)) throw EDatabaseError(Format(msg::kUnknownCodePage, {alias.name, *entry}));
    return std::make_unique<TCodePage>(*charset, alias.name);
}

class TFbDriver : public TDriver {
public:
    std::unique_ptr<TDriverConnection> Connect(const TAlias& alias, const std::optional<TLogin>& login) override {
        auto database = alias.Value("DATABASE NAME");
        if (!database || database->empty()) {
            throw EDatabaseError(Format(dbaccess::msg::kAliasNoEntry, {alias.name, "DATABASE NAME"}));
        }
        auto server = alias.Value("SERVER NAME");
        auto port = alias.Value("PORT");
        const bool remote = server && !server->empty();
        auto codePage = NoneCodePage(alias);

        TFbStatus status;
        TFbRef<Firebird::IXpbBuilder> dpb(
            Master()->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        status.Check();
        // Without a login the library takes ISC_USER and ISC_PASSWORD, as isql does.
        if (login && !login->userName.empty()) dpb->insertString(&status, isc_dpb_user_name, login->userName.c_str());
        if (login && !login->password.empty()) dpb->insertString(&status, isc_dpb_password, login->password.c_str());
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&status, isc_dpb_sql_dialect, SQL_DIALECT_V6);
        if (remote) {
            dpb->insertInt(&status, isc_dpb_connect_timeout, kConnectSeconds);
        } else {
            // The file itself, never a server that happens to run on this machine.
            dpb->insertString(&status, isc_dpb_config, "Providers = Engine12");
        }
        status.Check();

        const std::string name = AttachName(server ? &*server : nullptr, port ? &*port : nullptr, *database);
        auto started = std::chrono::steady_clock::now();
        TFbRef<Firebird::IAttachment> attachment(Master()->getDispatcher()->attachDatabase(
            &status, name.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        if (status.Failed()) {
            bool timedOut =
                remote && std::chrono::steady_clock::now() - started >= std::chrono::seconds(kConnectSeconds);
            if (timedOut) {
                throw EDatabaseError(
                    Format(dbaccess::msg::kServerConnectTimeout,
                           {*server, port && !port->empty() ? *port : kDefaultPort, std::to_string(kConnectSeconds)}));
            }
            status.Check();
        }
        std::optional<TFbServerName> watched;
        if (remote) watched = TFbServerName{*server, port && !port->empty() ? *port : kDefaultPort};
        auto session = std::make_shared<TFbSession>(
            std::move(attachment), DatabaseKey(server ? &*server : nullptr, port ? &*port : nullptr, *database),
            std::move(watched));
        return std::make_unique<TFbConnection>(std::move(session), std::move(codePage));
    }
};

}  // namespace

std::unique_ptr<TDriver> MakeFirebirdDriver() {
    return std::make_unique<TFbDriver>();
}

}  // namespace dbaccess::firebird
