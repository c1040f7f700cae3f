#include "MariaDriver.h"

#include <filesystem>

#include "MariaConnection.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::mariadb {

namespace {

// The socket file's name in a folder that SERVER NAME gives, as Debian's server names it.
constexpr const char* kSocketName = "mysqld.sock";
constexpr const char* kDefaultPort = "3306";

class TMariaDriver : public TDriver {
public:
    std::unique_ptr<TDriverConnection> Connect(const TAlias& alias, const std::optional<TLogin>& login) override {
        auto database = alias.Value("DATABASE NAME");
        if (!database || database->empty()) {
            throw EDatabaseError(Format(dbaccess::msg::kAliasNoEntry, {alias.name, "DATABASE NAME"}));
        }
        auto server = alias.Value("SERVER NAME");
        auto port = alias.Value("PORT");
        TMariaPlace place{server && !server->empty() ? *server : "localhost",
                          port && !port->empty() ? *port : kDefaultPort, *database};
        // A path is the server's socket file, or the folder that holds it.
        std::string socket;
        if (place.server.starts_with('/')) {
            std::error_code error;
            socket =
                std::filesystem::is_directory(place.server, error) ? place.server + "/" + kSocketName : place.server;
            place.server = socket;
        }
        const char* user = login && !login->userName.empty() ? login->userName.c_str() : nullptr;
        // An empty password leaves MYSQL_PWD to the connector, as for the mariadb client.
        const char* password = login && !login->password.empty() ? login->password.c_str() : nullptr;
        return std::make_unique<TMariaConnection>(std::make_shared<TMariaSession>(place, socket, user, password));
    }
};

}  // namespace

std::unique_ptr<TDriver> MakeMariaDriver() {
    return std::make_unique<TMariaDriver>();
}

}  // namespace dbaccess::mariadb
