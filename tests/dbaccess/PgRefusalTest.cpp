#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PgCopyView.h"
#include "copy/CopyRun.h"
#include "dbaccess/Engine.h"
#include "dbaccess/postgresql/PgSession.h"

using testsupport::kCopyFailed;
using testsupport::TPgCopyView;
using testsupport::TPlainPaths;
using testsupport::TSilenceLimit;

// A refusal names its row by its number in the copy, the same every time and
// in both forms: neither a trigger's notices nor the new copies that a null
// into a column with a default starts make the server count from another row.
TEST(PgRefusal, ARefusalNamesItsRowByItsNumberInTheCopy) {
    struct TCase {
        const char* name;
        const char* extra;  // the source's column "extra", by row i
    };
    const TCase cases[] = {
        {"NoticesOfATrigger", "'e' || i"},
        {"NullsIntoAColumnWithADefault", "CASE WHEN i % 10 < 3 THEN NULL ELSE 'e' || i END"},
    };
    for (bool plain : {false, true}) {
        TPlainPaths paths(plain);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (plain ? " in text" : " in binary"));
            TPgCopyView view;
            view.ori.Exec(std::string("CREATE TABLE origem (id integer PRIMARY KEY, nome text, extra text);"
                                      "INSERT INTO origem SELECT i, CASE WHEN i = 5000 THEN 'proibido' "
                                      "ELSE repeat('x', 30) END, ") +
                          c.extra + " FROM generate_series(1, 8000) i");
            view.des.Exec(
                "CREATE TABLE alvo (id integer PRIMARY KEY, nome text CHECK (nome <> 'proibido'), "
                "extra text DEFAULT 'padrão'); INSERT INTO alvo VALUES (1, 'velho', NULL);"
                "CREATE FUNCTION avisa() RETURNS trigger LANGUAGE plpgsql AS "
                "$$BEGIN RAISE NOTICE 'linha %', NEW.id; RETURN NEW; END$$;"
                "CREATE TRIGGER avisa BEFORE INSERT ON alvo FOR EACH ROW EXECUTE FUNCTION avisa()");
            for (int run = 0; run < 3; ++run) {
                std::string message = view.Copy("ORI", "origem", "DES", "alvo");
                EXPECT_TRUE(message.starts_with(kCopyFailed)) << message;
                EXPECT_NE(message.find("violates check constraint \"alvo_nome_check\""), std::string::npos) << message;
                EXPECT_TRUE(message.ends_with("\nCOPY alvo, line 5000")) << message;
                EXPECT_EQ(view.des.Scalar("SELECT count(*) FROM alvo"), "1");
            }
        }
    }
}

// Rows that go in by INSERT statements (into a table with an INSERT rule, or
// a time the server must cast into its zone) are refused as by COPY: the same
// text, naming the row by its number in the copy, at the edges of the batches
// too, and the destination keeps its rows.
TEST(PgRefusal, ARefusedInsertNamesItsRowAsACopyDoes) {
    struct TWay {
        const char* name;
        const char* sourceType;  // of the column "momento"
        const char* destinationType;
        const char* extraSql;  // run on the destination after creating it
    };
    const char* rule = "CREATE RULE audita AS ON INSERT TO alvo DO ALSO INSERT INTO auditoria VALUES (NEW.id)";
    // Each pair of ways: by COPY, and by INSERT statements into a table of the same types.
    const std::pair<TWay, TWay> pairs[] = {
        {{"Copy", "timestamp", "timestamp", ""}, {"InsertRule", "timestamp", "timestamp", rule}},
        {{"CopyOfInstants", "timestamptz", "timestamptz", ""}, {"ServerTimeZone", "timestamp", "timestamptz", ""}},
    };
    const int refusedRows[] = {1, 100, 101, 250};
    for (bool plain : {false, true}) {
        TPlainPaths paths(plain);
        for (const auto& [copyWay, insertWay] : pairs) {
            std::map<int, std::string> messages[2];
            for (int i = 0; i < 2; ++i) {
                const TWay& way = i == 0 ? copyWay : insertWay;
                TPgCopyView view;
                for (int refused : refusedRows) {
                    SCOPED_TRACE(std::string(way.name) + " refusing row " + std::to_string(refused) +
                                 (plain ? " in text" : " in binary"));
                    view.ori.Exec(
                        std::string("DROP TABLE IF EXISTS origem;"
                                    "CREATE TABLE origem (id integer PRIMARY KEY, nome text, momento ") +
                        way.sourceType + "); INSERT INTO origem SELECT i, CASE WHEN i = " + std::to_string(refused) +
                        " THEN 'proibido' ELSE 'n' || i END, '2024-07-01 00:00' FROM generate_series(1, 250) i");
                    view.des.Exec(
                        std::string("DROP TABLE IF EXISTS alvo, auditoria;"
                                    "CREATE TABLE alvo (id integer PRIMARY KEY, nome text CHECK (nome <> "
                                    "'proibido'), momento ") +
                        way.destinationType +
                        "); INSERT INTO alvo VALUES (1, 'velho', NULL); CREATE TABLE auditoria (id integer);" +
                        way.extraSql);
                    std::string message = view.Copy("ORI", "origem", "DES", "alvo");
                    EXPECT_TRUE(message.starts_with(kCopyFailed)) << message;
                    EXPECT_TRUE(message.ends_with("\nCOPY alvo, line " + std::to_string(refused))) << message;
                    EXPECT_EQ(view.des.Query("SELECT id, nome FROM alvo"),
                              (std::vector<std::vector<std::string>>{{"1", "velho"}}));
                    EXPECT_EQ(view.des.Scalar("SELECT count(*) FROM auditoria"), "0");
                    messages[i][refused] = message;
                }
            }
            EXPECT_EQ(messages[1], messages[0]) << insertWay.name << (plain ? " in text" : " in binary");
        }
    }
}

namespace {

// The server process of the program's session on `database`, stopped on
// demand and always let go on again.
class TStoppedServer {
public:
    explicit TStoppedServer(testsupport::TPgDatabase& database)
        : m_pid(std::stoi(database.Scalar("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND application_name = 'Traslado'"))) {}
    ~TStoppedServer() { Resume(); }
    TStoppedServer(const TStoppedServer&) = delete;
    TStoppedServer& operator=(const TStoppedServer&) = delete;

    void Stop() {
        if (m_stopped) return;
        ASSERT_EQ(kill(m_pid, SIGSTOP), 0);
        m_stopped = true;
        m_stoppedAt = std::chrono::steady_clock::now();
    }
    void Resume() { kill(m_pid, SIGCONT); }
    bool Stopped() const { return m_stopped; }
    std::chrono::steady_clock::duration SinceStopped() const { return std::chrono::steady_clock::now() - m_stoppedAt; }

private:
    pid_t m_pid;
    bool m_stopped = false;
    std::chrono::steady_clock::time_point m_stoppedAt;
};

// A source of some 40 MB, more than the sockets hold, and a destination of one row.
void FillForAStall(TPgCopyView& view) {
    view.ori.Exec(
        "CREATE TABLE origem (id integer PRIMARY KEY, nome text);"
        "INSERT INTO origem SELECT i, repeat('x', 100) || i FROM generate_series(1, 400000) i");
    view.des.Exec("CREATE TABLE alvo (id integer PRIMARY KEY, nome text); INSERT INTO alvo VALUES (1, 'velho')");
    for (auto [db, alias] : {std::pair{&view.DbOri, "ORI"}, std::pair{&view.DbDes, "DES"}}) {
        db->SetAliasName(alias);
        db->Open();
    }
}

}  // namespace

// A server that stops answering in the middle of a copy, the source's or the
// destination's: the copy gives the connection up once the server has been
// silent for the limit, says so, and the destination keeps its rows.
TEST(PgRefusal, AServerThatStopsAnsweringEndsTheCopyWithinTheLimit) {
    TSilenceLimit limit(std::chrono::seconds(2));
    for (bool plain : {false, true}) {
        TPlainPaths paths(plain);
        for (bool stopSource : {true, false}) {
            SCOPED_TRACE(std::string(stopSource ? "reading the source" : "writing the destination") +
                         (plain ? " in text" : " in binary"));
            TPgCopyView view;
            FillForAStall(view);
            TStoppedServer server(stopSource ? view.ori : view.des);
            view.onProgress = [&](const copy::TCopyProgress& progress) {
                if (progress.rowsCopied > 20000) server.Stop();
                return true;
            };

            std::string message = view.Copy("ORI", "origem", "DES", "alvo");
            ASSERT_TRUE(server.Stopped());
            EXPECT_LT(server.SinceStopped(), std::chrono::seconds(10));
            EXPECT_TRUE(message.starts_with(kCopyFailed)) << message;
            EXPECT_NE(message.find("foi perdida: ele não respondeu em 2 segundos"), std::string::npos) << message;
            EXPECT_FALSE(view.DbDes.InTransaction());
            auto closing = std::chrono::steady_clock::now();
            view.DbOri.Close();
            view.DbDes.Close();
            EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
            server.Resume();
            EXPECT_EQ(view.des.Query("SELECT * FROM alvo"), (std::vector<std::vector<std::string>>{{"1", "velho"}}));
        }
    }
}

// While a copy waits on a silent server, the copy tells its view every
// tick; when the user cancels there, the copy ends at once with the cancel,
// and closing the connections afterwards does not wait either.
TEST(PgRefusal, ACancelWhileTheServerIsSilentEndsTheCopyAtOnce) {
    TPgCopyView view;
    FillForAStall(view);
    TStoppedServer server(view.des);
    // The copy's own handler tells the view while it waits; the view answers
    // that the user cancelled a few ticks after the server went silent.
    int ticksStopped = 0;
    view.onProgress = [&](const copy::TCopyProgress& progress) {
        if (progress.rowsCopied > 20000 && !server.Stopped()) server.Stop();
        return !(server.Stopped() && ++ticksStopped > 3);
    };

    std::string message = view.Copy("ORI", "origem", "DES", "alvo");
    ASSERT_TRUE(server.Stopped());
    // The stopped server does not take the end of the copy either: the connection is given up after a short wait.
    EXPECT_LT(server.SinceStopped(), dbaccess::postgresql::TPgSession::kInterruptLimit + std::chrono::seconds(2));
    EXPECT_EQ(message, std::string(kCopyFailed) + "Cópia cancelada pelo usuário.");
    auto closing = std::chrono::steady_clock::now();
    view.DbDes.Rollback();
    view.DbDes.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
    server.Resume();
    EXPECT_EQ(view.des.Query("SELECT * FROM alvo"), (std::vector<std::vector<std::string>>{{"1", "velho"}}));
}

// The user's Cancelar, in the middle of a wait on a server that answers or
// between two rows, ends the copy but not the connections: the destination
// keeps its rows, and the next copy on the same connections goes through. For
// a wait, the server is held up (stopped a moment) so that the copy waits on
// it, and goes on as the view answers the cancel.
TEST(PgRefusal, ACancelLeavesTheConnectionsReadyForTheNextCopy) {
    struct TCase {
        const char* name;
        bool plain;
        bool holdSource;  // the server held up is the source's
        bool inAWait;     // the cancel comes while the copy waits, not between rows
    };
    const TCase cases[] = {
        {"WaitWritingTheDestination", false, false, true},
        {"WaitWritingTheDestinationInText", true, false, true},
        // The read ahead waits for the source on a thread of its own, which tells no view.
        {"WaitReadingTheSourceInText", true, true, true},
        {"BetweenRowsReading", false, true, false},
        {"BetweenRowsReadingInText", true, true, false},
        {"BetweenRowsWriting", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlainPaths paths(c.plain);
        TPgCopyView view;
        FillForAStall(view);
        TStoppedServer server(c.holdSource ? view.ori : view.des);
        bool cancelled = false;
        std::chrono::steady_clock::time_point cancelledAt;
        std::int64_t rowsBefore = -1;
        int ticksWaiting = 0;
        view.onProgress = [&](const copy::TCopyProgress& progress) {
            if (progress.phase != copy::cpRows || progress.rowsCopied <= 20000) return true;
            if (c.inAWait) {
                if (!server.Stopped()) server.Stop();
                // Reports without a row between them come from a wait.
                bool sameRows = std::exchange(rowsBefore, progress.rowsCopied) == progress.rowsCopied;
                ticksWaiting = sameRows ? ticksWaiting + 1 : 0;
                if (ticksWaiting <= 3) return true;
            }
            server.Resume();
            if (!cancelled) cancelledAt = std::chrono::steady_clock::now();
            cancelled = true;
            return false;
        };

        std::string message = view.Copy("ORI", "origem", "DES", "alvo");
        ASSERT_TRUE(cancelled);
        EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, std::chrono::seconds(1));
        EXPECT_EQ(message, std::string(kCopyFailed) + "Cópia cancelada pelo usuário.");
        EXPECT_EQ(view.des.Query("SELECT * FROM alvo"), (std::vector<std::vector<std::string>>{{"1", "velho"}}));

        view.onProgress = nullptr;
        ASSERT_TRUE(view.DbOri.Connected() && view.DbDes.Connected());
        EXPECT_EQ(view.Copy("ORI", "origem", "DES", "alvo"), testsupport::kCopied);
        EXPECT_EQ(view.des.Scalar("SELECT count(*) FROM alvo"), "400000");
    }
}

// COPY runs no rules: into a table with an INSERT rule the rows go by INSERT
// statements, so a rule that keeps an audit logs every row.
TEST(PgRefusal, InsertRulesActOnEveryCopiedRow) {
    for (bool plain : {false, true}) {
        TPlainPaths paths(plain);
        SCOPED_TRACE(plain ? "in text" : "in binary");
        TPgCopyView view;
        view.ori.Exec(
            "CREATE TABLE origem (id integer PRIMARY KEY, nome text, extra text);"
            "INSERT INTO origem SELECT i, E'linha\\t' || i, CASE WHEN i % 7 = 0 THEN NULL ELSE '\\\\' END "
            "FROM generate_series(1, 250) i");
        view.des.Exec(
            "CREATE TABLE alvo (id integer PRIMARY KEY, nome text, extra text DEFAULT 'padrão');"
            "INSERT INTO alvo VALUES (1, 'velho', NULL);"
            "CREATE TABLE auditoria (id integer, nome text);"
            "CREATE RULE audita AS ON INSERT TO alvo DO ALSO INSERT INTO auditoria VALUES (NEW.id, NEW.nome)");

        EXPECT_EQ(view.Copy("ORI", "origem", "DES", "alvo"), testsupport::kCopied);
        const std::string rows = "SELECT id, nome, coalesce(extra, 'padrão') FROM origem ORDER BY id";
        EXPECT_EQ(view.des.Query("SELECT * FROM alvo ORDER BY id"), view.ori.Query(rows));
        EXPECT_EQ(view.des.Query("SELECT * FROM auditoria ORDER BY id"),
                  view.ori.Query("SELECT id, nome FROM origem ORDER BY id"));
    }
}

// A time keeps the time a person reads: between two zoned columns the instant
// stays; a time without a zone going into a zoned column is that time in the
// destination server's TimeZone, and an instant going into a column without a
// zone is its time there, as the server's own casts give; SQLite, which keeps
// no zone, gets an instant as UTC's time. The source is in Tokyo and the
// destination in São Paulo, two servers of their own zones or two databases
// of one server set to them; São Paulo still kept summer time in 2018.
TEST(PgRefusal, DatesAndTimesKeepTheTimeAPersonReads) {
    for (bool twoServers : {true, false}) {
        for (bool plain : {false, true}) {
            TPlainPaths paths(plain);
            SCOPED_TRACE(std::string(twoServers ? "two servers" : "one server") + (plain ? " in text" : " in binary"));
            TPgCopyView view(twoServers ? testsupport::TPgServer::Second() : testsupport::TPgServer::Get());
            if (twoServers) {
                ASSERT_EQ(view.ori.Scalar("SELECT current_setting('TimeZone')"), "Asia/Tokyo");
                ASSERT_EQ(view.des.Scalar("SELECT current_setting('TimeZone')"), "America/Sao_Paulo");
            } else {
                view.ori.Exec("ALTER DATABASE \"" + view.ori.Name() + "\" SET TimeZone = 'Asia/Tokyo'");
                view.des.Exec("ALTER DATABASE \"" + view.des.Name() + "\" SET TimeZone = 'America/Sao_Paulo'");
            }
            // Named by their source's zone and then their destination's.
            view.ori.Exec(
                "CREATE TABLE momentos (id integer PRIMARY KEY, livre_livre timestamp, zona_livre timestamptz, "
                "livre_zona timestamp, zona_zona timestamptz);"
                "INSERT INTO momentos VALUES "
                "(1, '2024-07-01 00:00', '2024-07-01 00:00+00', '2024-07-01 00:00', '2024-07-01 00:00+00'),"
                "(2, '2018-01-15 12:00:00.25', '2018-01-15 12:00:00.25+00', '2018-01-15 12:00:00.25', "
                " '2018-01-15 12:00:00.25+00')");
            view.des.Exec(
                "CREATE TABLE momentos (id integer PRIMARY KEY, livre_livre timestamp, zona_livre timestamp, "
                "livre_zona timestamptz, zona_zona timestamptz)");
            view.lite.Exec(
                "CREATE TABLE momentos (id INTEGER PRIMARY KEY, livre_livre DATETIME, zona_livre DATETIME, "
                "livre_zona DATETIME, zona_zona DATETIME)");

            ASSERT_EQ(view.Copy("ORI", "momentos", "DES", "momentos"), testsupport::kCopied);
            using TRows = std::vector<std::vector<std::string>>;
            EXPECT_EQ(
                view.des.Query("SELECT livre_livre, zona_livre, livre_zona AT TIME ZONE 'UTC', "
                               "zona_zona AT TIME ZONE 'UTC' FROM momentos ORDER BY id"),
                (TRows{{"2024-07-01 00:00:00", "2024-06-30 21:00:00", "2024-07-01 03:00:00", "2024-07-01 00:00:00"},
                       {"2018-01-15 12:00:00.25", "2018-01-15 10:00:00.25", "2018-01-15 14:00:00.25",
                        "2018-01-15 12:00:00.25"}}));

            ASSERT_EQ(view.CopyAfresh("ORI", "momentos", "LITE", "momentos"), testsupport::kCopied);
            EXPECT_EQ(view.lite.Query("SELECT livre_livre, zona_livre, zona_zona FROM momentos ORDER BY id"),
                      (TRows{{"2024-07-01 00:00:00", "2024-07-01 00:00:00", "2024-07-01 00:00:00"},
                             {"2018-01-15 12:00:00.250", "2018-01-15 12:00:00.250", "2018-01-15 12:00:00.250"}}));
        }
    }
}
