#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/CopyProcess.h"
#include "MariaCopyView.h"
#include "dbaccess/Database.h"
#include "dbaccess/Errors.h"

using testsupport::kMariaCopied;
using testsupport::kMariaCopyFailed;
using testsupport::TMariaClient;
using testsupport::TMariaCopyView;
using testsupport::TPlainPaths;

namespace {

// Every type the driver maps, at its edges; the same table on both sides.
constexpr const char* kTypesTable =
    "CREATE TABLE tipos (id int PRIMARY KEY, ti tinyint, tu tinyint unsigned, si smallint, su smallint unsigned, "
    "mi mediumint, mu mediumint unsigned, i int, iu int unsigned, bi bigint, bu bigint unsigned, "
    "d1 decimal(10,2), d2 decimal(65,30), fl float, db double, b1 bit(1), b8 bit(8), yr year, "
    "dt date, tm time(3), dtm datetime(6), ts timestamp(6) NULL, ch char(5), vc varchar(40), tx text, "
    "en enum('a','b'), st set('x','y'), js json, bn binary(3), vb varbinary(10), bl blob)";

constexpr const char* kTypesRows =
    "SET time_zone = '+00:00';"
    "INSERT INTO tipos VALUES (1, -128, 255, -32768, 65535, -8388608, 16777215, -2147483648, 4294967295, "
    "-9223372036854775808, 9223372036854775807, -12345678.90, "
    "'12345678901234567890123456789012345.123456789012345678901234567890', 0.1, 0.30000000000000004, 1, 255, "
    "2155, '0001-01-01', '23:59:59.999', '9999-12-31 23:59:59.999999', '2038-01-19 03:14:07.999999', 'ab', "
    "'ação 🚀', 'longo\\ntexto', 'b', 'x,y', '{\"a\": [1, 2]}', x'000102', x'ff00', x'00ff10'),"
    "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
    "(3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.000000000000000000000000000001, -3.40282e38, -1.7976931348623157e308, "
    "0, 0, 0, '2024-02-29', '00:00:00', '1000-01-01 00:00:00', '1970-01-01 00:00:01', '', '', '', 'a', '', "
    "'[]', x'000000', x'', x'')";

std::string AllRows(testsupport::TMariaDatabase& database, const std::string& table) {
    std::string text;
    for (const auto& row : database.Query("SELECT * FROM " + table + " ORDER BY id")) {
        for (const auto& field : row) text += field + "|";
        text += "\n";
    }
    return text;
}

}  // namespace

// Every type moves exactly between two MariaDB tables, both ways of writing.
TEST(MariaCopy, EveryTypeMovesExactly) {
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "fast");
        TPlainPaths paths(plain);
        TMariaCopyView view;
        view.ori.Exec(kTypesTable);
        view.ori.Exec(kTypesRows);
        view.des.Exec(kTypesTable);
        view.des.Exec("INSERT INTO tipos (id) VALUES (99)");
        EXPECT_EQ(view.Copy("ORI", "tipos", "DES", "tipos"), kMariaCopied);
        view.ori.Exec("SET time_zone = '+00:00'");
        view.des.Exec("SET time_zone = '+00:00'");
        EXPECT_EQ(AllRows(view.des, "tipos"), AllRows(view.ori, "tipos"));
    }
}

// SQLite → MariaDB → SQLite gives back the same values.
TEST(MariaCopy, RowsRoundTripThroughSqlite) {
    TMariaCopyView view;
    const char* sqliteTable =
        "CREATE TABLE t (id INTEGER PRIMARY KEY, n BIGINT, r REAL, s VARCHAR(30), m TEXT, b BLOB, d DATE, "
        "h DATETIME)";
    view.lite.Exec(sqliteTable);
    view.lite.Exec(
        "INSERT INTO t VALUES (1, 9007199254740993, 0.1, 'ação 🚀', 'a''b\\c', x'00ff', '2024-02-29', "
        "'2024-02-29 13:45:00.25'), (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(3, -5, -1e300, '', '', x'', '0001-01-01', '9999-12-31 23:59:59')");
    view.ori.Exec(
        "CREATE TABLE t (id int PRIMARY KEY, n bigint, r double, s varchar(30), m text, b blob, d date, "
        "h datetime(6))");
    ASSERT_EQ(view.Copy("LITE", "t", "ORI", "t"), kMariaCopied);
    view.lite.Exec("DROP TABLE t");
    view.lite.Exec(sqliteTable);
    ASSERT_EQ(view.CopyAfresh("ORI", "t", "LITE", "t"), kMariaCopied);
    auto rows = view.lite.Query("SELECT * FROM t ORDER BY id");
    std::vector<std::vector<std::string>> expected = {
        {"1", "9007199254740993", "0.1", "ação 🚀", "a'b\\c", "x'00ff'", "2024-02-29", "2024-02-29 13:45:00.250"},
        {"2", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
        {"3", "-5", "-1.0e+300", "", "", "x''", "0001-01-01", "9999-12-31 23:59:59"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            if (j == 2 && rows[i][j] != "NULL") {
                EXPECT_EQ(std::stod(rows[i][j]), std::stod(expected[i][j])) << i;
                continue;
            }
            EXPECT_EQ(rows[i][j], expected[i][j]) << i << "," << j;
        }
    }
}

// A TIMESTAMP is an instant, a DATETIME the server zone's wall clock (three
// hours behind UTC on the private server): between the two a time keeps the
// time a person reads there.
TEST(MariaCopy, TimesKeepTheServerZonesReading) {
    TMariaCopyView view;
    view.ori.Exec("CREATE TABLE t (id int PRIMARY KEY, ts timestamp NULL, dt datetime)");
    view.ori.Exec("SET time_zone = '+00:00'; INSERT INTO t VALUES (1, '2020-01-01 12:00:00', '2020-01-01 09:00:00')");
    view.des.Exec("CREATE TABLE t (id int PRIMARY KEY, ts datetime, dt timestamp NULL)");
    ASSERT_EQ(view.Copy("ORI", "t", "DES", "t"), kMariaCopied);
    view.des.Exec("SET time_zone = '+00:00'");
    EXPECT_EQ(view.des.Query("SELECT ts, dt FROM t"),
              (std::vector<std::vector<std::string>>{{"2020-01-01 09:00:00", "2020-01-01 12:00:00"}}));
}

// What the server keeps but no value of the engine is, and what a column
// would change, fail naming the field; the destination keeps its rows.
TEST(MariaCopy, ValuesThatCannotMoveExactlyFailNamingTheirField) {
    struct TCase {
        const char* name;
        const char* sourceColumn;  // a MariaDB column "v", and its value
        const char* sourceValue;
        const char* destinationColumn;  // the destination's "v"
        const char* message;
    };
    const TCase cases[] = {
        {"ZeroDate", "date", "'0000-00-00'", "date", "Valor inválido para o campo 'v'"},
        {"DateWithAZeroDay", "date", "'2024-05-00'", "date", "Valor inválido para o campo 'v'"},
        {"ZeroDateTime", "datetime", "'0000-00-00 00:00:00'", "datetime", "Valor inválido para o campo 'v'"},
        {"TimeBeyondADay", "time", "'25:00:00'", "time", "Valor inválido para o campo 'v'"},
        {"NegativeTime", "time", "'-01:00:00'", "time", "Valor inválido para o campo 'v'"},
        {"UnsignedBeyondSigned", "bigint unsigned", "18446744073709551615", "bigint unsigned",
         "Valor do campo 'v' está fora de faixa"},
        {"TinyintOverflow", "smallint", "300", "tinyint", "Valor do campo 'v' está fora de faixa"},
        {"NegativeIntoUnsigned", "bigint", "-1", "int unsigned", "Valor do campo 'v' está fora de faixa"},
        {"DoubleIntoFloat", "double", "0.123456789", "float", "Valor do campo 'v' está fora de faixa"},
        {"FractionIntoWholeSeconds", "datetime(6)", "'2020-01-01 00:00:00.5'", "datetime",
         "Valor do campo 'v' está fora de faixa"},
        {"PlacesIntoFewer", "decimal(20,8)", "1.123456789", "decimal(20,7)", "Valor do campo 'v' está fora de faixa"},
    };
    for (bool plain : {false, true}) {
        TPlainPaths paths(plain);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (plain ? " plain" : " fast"));
            TMariaCopyView view;
            // The server's own session keeps the values that the driver's strict one would refuse.
            view.ori.Exec(std::string("SET sql_mode = ''; CREATE TABLE t (id int PRIMARY KEY, v ") + c.sourceColumn +
                          "); INSERT INTO t VALUES (1, NULL), (2, " + c.sourceValue + ")");
            view.des.Exec(std::string("CREATE TABLE t (id int PRIMARY KEY, v ") + c.destinationColumn +
                          "); INSERT INTO t (id) VALUES (77)");
            std::string message = view.Copy("ORI", "t", "DES", "t");
            EXPECT_EQ(message, std::string(kMariaCopyFailed) + c.message);
            EXPECT_EQ(view.des.Scalar("SELECT group_concat(id) FROM t"), "77");
        }
    }
}

// A row the server refuses in the middle of a batch fails with its own text
// and number, the same both ways; the old rows stay.
TEST(MariaCopy, ARefusalAtRow500LeavesTheOldRows) {
    std::string messages[2];
    for (bool plain : {false, true}) {
        TPlainPaths paths(plain);
        TMariaCopyView view;
        view.lite.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT)");
        view.lite.Exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO t SELECT i, CASE WHEN i = 500 THEN 'proibido' ELSE 'ok' END FROM n");
        view.des.Exec(
            "CREATE TABLE t (id int PRIMARY KEY, nome varchar(20) NOT NULL CHECK (nome <> 'proibido')); "
            "INSERT INTO t VALUES (1, 'velho'), (2000, 'velho')");
        messages[plain] = view.Copy("LITE", "t", "DES", "t");
        EXPECT_EQ(view.des.Scalar("SELECT group_concat(id ORDER BY id) FROM t"), "1,2000");
    }
    // The same text both ways, but for each run's database name.
    for (auto& message : messages) message.erase(message.find(" for `"));
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_TRUE(messages[0].starts_with(std::string(kMariaCopyFailed) + "CONSTRAINT `t.nome` failed")) << messages[0];
}

// A destination whose storage engine has no transactions could not be given
// its rows back: it is refused before anything is written. As a source it is fine.
TEST(MariaCopy, ATableWithoutTransactionsIsRefusedAsDestination) {
    for (const char* engine : {"MyISAM", "Aria", "MEMORY"}) {
        SCOPED_TRACE(engine);
        TMariaCopyView view;
        view.ori.Exec("CREATE TABLE t (id int PRIMARY KEY, nome varchar(10)); INSERT INTO t VALUES (1, 'novo')");
        view.des.Exec(std::string("CREATE TABLE t (id int PRIMARY KEY, nome varchar(10)) ENGINE=") + engine +
                      "; INSERT INTO t VALUES (5, 'velho')");
        EXPECT_EQ(view.Copy("ORI", "t", "DES", "t"),
                  std::string(kMariaCopyFailed) + "A tabela 't' usa o mecanismo de armazenamento " + engine +
                      ", que não tem transações: a cópia não poderia ser desfeita se falhasse, por isso nada foi "
                      "gravado. Converta a tabela para InnoDB para copiar para ela");
        EXPECT_EQ(view.des.Scalar("SELECT group_concat(id) FROM t"), "5");
        view.des.Exec("CREATE TABLE u (id int PRIMARY KEY, nome varchar(10))");
        EXPECT_EQ(view.CopyAfresh("DES", "t", "ORI", "t"), kMariaCopied);
        EXPECT_EQ(view.ori.Scalar("SELECT group_concat(nome) FROM t"), "velho");
    }
}

// A table another session keeps locked is in use after a few seconds, and
// keeps its rows.
TEST(MariaCopy, ATableLockedElsewhereIsInUse) {
    TMariaCopyView view;
    view.ori.Exec("CREATE TABLE t (id int PRIMARY KEY); INSERT INTO t VALUES (1)");
    view.des.Exec("CREATE TABLE t (id int PRIMARY KEY); INSERT INTO t VALUES (5)");
    TMariaClient other(view.des.Name());
    other.Exec("START TRANSACTION; SELECT * FROM t FOR UPDATE");
    EXPECT_EQ(view.Copy("ORI", "t", "DES", "t"), std::string(kMariaCopyFailed) + "Tabela em uso: 't'");
    other.Exec("ROLLBACK");
    EXPECT_EQ(view.des.Scalar("SELECT group_concat(id) FROM t"), "5");
    EXPECT_EQ(view.Copy("ORI", "t", "DES", "t"), kMariaCopied);
}

// A connection killed in the middle of a copy takes its transaction with it:
// the destination keeps its old rows, and nothing later commits alone.
TEST(MariaCopy, AKilledConnectionLeavesTheOldRows) {
    TMariaCopyView view;
    view.ori.Exec("CREATE TABLE t (id int PRIMARY KEY, nome varchar(20))");
    view.ori.Exec(
        "SET SESSION max_recursive_iterations = 100000; INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 FROM n WHERE i < 20000) "
        "SELECT i, 'linha' FROM n");
    view.des.Exec("CREATE TABLE t (id int PRIMARY KEY, nome varchar(20)); INSERT INTO t VALUES (-1, 'velho')");
    bool killed = false;
    view.onProgress = [&](const copy::TCopyProgress&) {
        if (!killed) {
            killed = true;
            TMariaClient admin;
            for (const auto& row : admin.Query("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '" +
                                               view.des.Name() + "' AND ID <> CONNECTION_ID()")) {
                if (row[0] != view.des.Client().ConnectionId()) admin.Try("KILL CONNECTION " + row[0]);
            }
        }
        return true;
    };
    std::string message = view.Copy("ORI", "t", "DES", "t");
    EXPECT_TRUE(killed);
    EXPECT_TRUE(message.starts_with(kMariaCopyFailed)) << message;
    EXPECT_EQ(view.des.Scalar("SELECT group_concat(id) FROM t"), "-1");
}

// The login box's user and password log in; a wrong password fails with the server's text.
TEST(MariaCopy, TheLoginBoxLogsIn) {
    testsupport::TMariaDatabase database;
    testsupport::TTempDir dir;
    testsupport::UseAliases(dir / "aliases.ini", "[LOJA]\n" + database.AliasEntries());
    for (bool right : {true, false}) {
        dbaccess::TDatabase db("DbLoja", "BancoDes");
        db.SetAliasName("LOJA");
        db.SetOnLogin([&](dbaccess::TDatabase&, const std::string& userName) {
            return std::optional<dbaccess::TLogin>(
                dbaccess::TLogin{userName, right ? testsupport::TMariaServer::Get().password : "errada"});
        });
        if (right) {
            EXPECT_NO_THROW(db.Open());
        } else {
            EXPECT_THROW(db.Open(), dbaccess::EDatabaseError);
        }
    }
}

// A copy stopped while the server makes it wait (a lock another session holds)
// ends at once, the server ending the command; the connections stay ready for
// the next copy.
TEST(MariaCopy, AStopWhileTheServerWaitsLeavesTheConnectionReady) {
    TMariaCopyView view;
    view.ori.Exec("CREATE TABLE t (id int PRIMARY KEY); INSERT INTO t VALUES (1), (2)");
    view.des.Exec("CREATE TABLE t (id int PRIMARY KEY); INSERT INTO t VALUES (5)");
    TMariaClient other(view.des.Name());
    other.Exec("START TRANSACTION; SELECT * FROM t FOR UPDATE");
    const auto start = std::chrono::steady_clock::now();
    view.onProgress = [&](const copy::TCopyProgress&) {
        return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500);
    };
    EXPECT_EQ(view.Copy("ORI", "t", "DES", "t"), std::string(kMariaCopyFailed) + "Cópia cancelada pelo usuário.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    other.Exec("ROLLBACK");
    view.onProgress = nullptr;
    EXPECT_EQ(view.Copy("ORI", "t", "DES", "t"), kMariaCopied);
    EXPECT_EQ(view.des.Scalar("SELECT group_concat(id ORDER BY id) FROM t"), "1,2");
}

// Two programs copying into one table at once never mix their rows: the
// second to open it finds it in use, for as long as the first keeps it open.
// A program that ends, killed or not, leaves no lock: the server lets go of
// the named lock with the connection.
TEST(MariaCopy, TwoProgramsCopyingIntoOneTableLeaveOneSourcesRows) {
    TMariaCopyView view;
    view.ori.Exec(
        "SET SESSION max_recursive_iterations = 100000;"
        "CREATE TABLE fonte_a (id int PRIMARY KEY, origem varchar(1));"
        "INSERT INTO fonte_a WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
        "SELECT i, 'A' FROM n;"
        "CREATE TABLE fonte_b (id int PRIMARY KEY, origem varchar(1));"
        "INSERT INTO fonte_b WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
        "SELECT i, 'B' FROM n");
    view.des.Exec("CREATE TABLE alvo (id int PRIMARY KEY, origem varchar(1)); INSERT INTO alvo VALUES (1, 'v')");
    const std::string sources = "SELECT origem, count(*) FROM alvo GROUP BY origem";
    const std::string inUse = "Erro ao tentar Abrir Tabelas selecionadas: Tabela em uso: 'alvo'";
    using TRows = std::vector<std::vector<std::string>>;

    auto a = std::make_unique<testsupport::TCopyProcess>(TRASLADO_COPY_ONCE, "ORI", "fonte_a", "DES", "alvo");
    auto b = std::make_unique<testsupport::TCopyProcess>(TRASLADO_COPY_ONCE, "ORI", "fonte_b", "DES", "alvo");
    const std::string fromA = a->Message();
    const std::string fromB = b->Message();
    ASSERT_TRUE((fromA == kMariaCopied && fromB == inUse) || (fromA == inUse && fromB == kMariaCopied))
        << fromA << " / " << fromB;
    const bool aWon = fromA == kMariaCopied;
    EXPECT_EQ(view.des.Query(sources), (aWon ? TRows{{"A", "60000"}} : TRows{{"B", "40000"}}));
    (aWon ? b : a).reset();
    // While the winner keeps the table open, this program cannot have it either.
    const std::string loser = aWon ? "fonte_b" : "fonte_a";
    EXPECT_EQ(view.Copy("ORI", loser, "DES", "alvo"), inUse);
    (aWon ? a : b)->Kill();
    (aWon ? a : b).reset();
    EXPECT_EQ(view.Copy("ORI", loser, "DES", "alvo"), kMariaCopied);
    EXPECT_EQ(view.des.Query(sources), (aWon ? TRows{{"B", "40000"}} : TRows{{"A", "60000"}}));
}
