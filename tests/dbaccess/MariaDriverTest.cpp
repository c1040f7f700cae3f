#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbaccess/Database.h"
#include "dbaccess/DatabaseItems.h"
#include "dbaccess/Errors.h"
#include "support/MariaTestSupport.h"
#include "support/TestSupport.h"

using namespace dbaccess;

namespace {

std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no failure)";
}

}  // namespace

// SERVER NAME reaches the server by TCP with PORT, through its socket file, or
// through the folder that holds it; an alias without DATABASE NAME says so.
TEST(MariaDriver, TheAliasReachesTheServerEachWay) {
    testsupport::TMariaDatabase database;
    const auto& server = testsupport::TMariaServer::Get();
    const std::string common = "TYPE=MYSQL\nDATABASE NAME=" + database.Name() + "\nUSER NAME=root\n";
    struct TCase {
        const char* name;
        std::string entries;
        const char* failure;  // nullptr: connects
    };
    const TCase cases[] = {
        {"Tcp", common + "SERVER NAME=127.0.0.1\nPORT=" + server.port + "\n", nullptr},
        {"SocketFile", common + "SERVER NAME=" + server.socket + "\n", nullptr},
        {"SocketFolder", common + "SERVER NAME=" + std::filesystem::path(server.socket).parent_path().string() + "\n",
         nullptr},
        {"NoDatabase", "TYPE=MARIADB\nSERVER NAME=" + server.socket + "\nUSER NAME=root\n",
         "O alias 'LOJA' não tem a entrada DATABASE NAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TTempDir dir;
        testsupport::UseAliases(dir / "aliases.ini", "[LOJA]\n" + c.entries);
        TDatabase db("DbLoja", "BancoDes");
        db.SetAliasName("LOJA");
        const std::string failure = FailureOf([&] { db.Open(); });
        if (c.failure) {
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        } else {
            EXPECT_EQ(failure, "(no failure)");
        }
    }
}

// The listing holds the base tables only: no views.
TEST(MariaDriver, ListsBaseTablesOnly) {
    testsupport::TMariaDatabase database;
    database.Exec("CREATE TABLE b (id int); CREATE TABLE a (id int) ENGINE=MyISAM; CREATE VIEW v AS SELECT * FROM b");
    testsupport::TTempDir dir;
    testsupport::UseAliases(dir / "aliases.ini", "[LOJA]\n" + database.AliasEntries());
    TDatabase db("DbLoja", "BancoDes");
    db.SetAliasName("LOJA");
    db.Open();
    TDatabaseItems items("DbItemsDes", "BancoDes");
    items.Open();
    std::vector<std::string> names;
    for (items.First(); !items.Eof(); items.Next()) names.push_back(items.Value(0));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

// A server that takes the connection and never answers: the connect gives up
// within seconds with a text that says so, and the side stays disconnected.
TEST(MariaDriver, AServerThatNeverAnswersFailsTheConnectWithinSeconds) {
    // Listens, but never accepts: the system completes the handshake and the server stays silent.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    testsupport::TTempDir dir;
    testsupport::UseAliases(dir / "aliases.ini", "[MUDO]\nTYPE=MYSQL\nSERVER NAME=127.0.0.1\nPORT=" + port +
                                                     "\nDATABASE NAME=qualquer\nUSER NAME=ninguem\n");
    TDatabase silent("DbOri", "BancoOri");
    silent.SetAliasName("MUDO");
    auto start = std::chrono::steady_clock::now();
    std::string failure = FailureOf([&] { silent.Open(); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(failure, "O servidor 127.0.0.1 (porta " + port + ") não respondeu em 10 segundos");
    EXPECT_FALSE(silent.Connected());
    close(listener);
}
