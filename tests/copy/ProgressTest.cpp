// The copy's progress reports and the user's cancel, without a window: a
// source whose rows come slowly makes a copy of about a second from a small file.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "CopyHarness.h"
#include "support/CopyCounter.h"
#include "support/PgTestSupport.h"

using Rows = std::vector<std::vector<std::string>>;

namespace {

const char* kCancelled = "Erro ao tentar copiar dados: Cópia cancelada pelo usuário.";
constexpr int kRows = 400;

// ORI's table src of kRows rows, read through the alias LENTO at 2 ms a row;
// DES's table dst with two old rows.
class TSlowSource : public TCopyHarness {
public:
    explicit TSlowSource(const std::string& moreAliases = {}) {
        ori.Exec(
            "CREATE TABLE src (id INTEGER PRIMARY KEY, nome VARCHAR(20));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kRows) + ") INSERT INTO src SELECT i, 'nova ' || i FROM n");
        des.Exec(
            "CREATE TABLE dst (id INTEGER PRIMARY KEY, nome VARCHAR(20));"
            "INSERT INTO dst VALUES (900, 'velha'), (901, 'velha')");
        testsupport::UseAliases(dir / "aliases.ini",
                                "[LENTO]\nTYPE=SQLITE_LENTO\nROW MS=2\nPATH=" + (dir / "ori.db").string() +
                                    "\n[DES]\nTYPE=SQLITE\nPATH=" + (dir / "des.db").string() + "\n" + moreAliases);
    }

    void CopySlowly(const std::string& destinationAlias = "DES") {
        TCopyViewStub::Copy("LENTO", "src", destinationAlias, "dst");
    }
};

TEST(CopyProgress, ReportsRiseToTheLastRowWithTheSourcesEstimate) {
    struct TCase {
        const char* name;
        const char* statistics;  // run on the source first
        std::optional<std::int64_t> expected;
    };
    const TCase cases[] = {
        {"WithoutStatistics", "SELECT 1", std::nullopt},
        {"Analyzed", "ANALYZE", kRows},
    };
    for (const auto& testCase : cases) {
        TSlowSource harness;
        harness.ori.Exec(testCase.statistics);
        std::vector<copy::TCopyProgress> reports;
        harness.onProgress = [&](const copy::TCopyProgress& progress) {
            reports.push_back(progress);
            return true;
        };
        harness.CopySlowly();
        EXPECT_EQ(harness.LastMessage(), "Cópia de dados executada com sucesso.") << testCase.name;
        EXPECT_EQ(harness.des.Scalar("SELECT count(*) FROM dst"), std::to_string(kRows)) << testCase.name;

        // A copy of about a second is told of several times, the last time
        // after its last row; every report but the last waits its turn.
        ASSERT_GE(reports.size(), 3u) << testCase.name;
        EXPECT_EQ(reports.back().rowsCopied, kRows) << testCase.name;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].rowsExpected, testCase.expected) << testCase.name;
            if (i == 0) continue;
            EXPECT_GE(reports[i].rowsCopied, reports[i - 1].rowsCopied) << testCase.name;
            if (reports[i].phase == copy::cpRows && reports[i - 1].phase == copy::cpRows) {
                EXPECT_GE(reports[i].seconds - reports[i - 1].seconds, 0.049) << testCase.name << " report " << i;
            }
        }
        EXPECT_EQ(reports.back().phase, copy::cpCommitting) << testCase.name;
    }
}

// A destination big enough that emptying it takes a while: SQLite empties a
// table in one step of its program, so only the driver's wait reports it.
void FillBigDestination(TSlowSource& harness) {
    harness.des.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1500000) "
        "INSERT INTO dst SELECT i, 'velha' FROM n");
    testsupport::UseAliases(harness.dir / "aliases.ini",
                            "[LENTO]\nTYPE=SQLITE_LENTO\nROW MS=2\nPATH=" + (harness.dir / "ori.db").string() +
                                "\n[ORI]\nTYPE=SQLITE\nPATH=" + (harness.dir / "ori.db").string() +
                                "\n[DES]\nTYPE=SQLITE\nPATH=" + (harness.dir / "des.db").string() + "\n");
}

TEST(CopyProgress, EveryPhaseIsToldAndThePaceCountsOnlyTheRows) {
    // Row by row from a slow source, and SQLite copying by itself.
    for (const char* sourceAlias : {"LENTO", "ORI"}) {
        TSlowSource harness;
        FillBigDestination(harness);
        using TClock = std::chrono::steady_clock;
        std::vector<std::pair<copy::TCopyProgress, TClock::time_point>> reports;
        harness.onProgress = [&](const copy::TCopyProgress& progress) {
            reports.emplace_back(progress, TClock::now());
            return true;
        };
        harness.TCopyViewStub::Copy(sourceAlias, "src", "DES", "dst");
        EXPECT_EQ(harness.LastMessage(), "Cópia de dados executada com sucesso.") << sourceAlias;
        EXPECT_EQ(harness.des.Scalar("SELECT count(*) FROM dst"), std::to_string(kRows)) << sourceAlias;

        ASSERT_FALSE(reports.empty()) << sourceAlias;
        // In order: emptying, rows, the commit.
        std::size_t emptying = 0;
        while (emptying < reports.size() && reports[emptying].first.phase == copy::cpEmptying) ++emptying;
        ASSERT_GE(emptying, 1u) << sourceAlias;
        for (std::size_t i = 1; i < reports.size(); ++i) {
            EXPECT_GE(reports[i].first.phase, reports[i - 1].first.phase) << sourceAlias << " report " << i;
        }
        EXPECT_EQ(reports.back().first.phase, copy::cpCommitting) << sourceAlias;
        EXPECT_EQ(reports.back().first.rowsCopied, kRows) << sourceAlias;
        for (std::size_t i = 0; i < emptying; ++i) EXPECT_EQ(reports[i].first.rowsCopied, 0) << sourceAlias;
        // The rows' time leaves out the emptying before them.
        const TClock::time_point emptied = reports[emptying - 1].second;
        for (std::size_t i = emptying; i < reports.size(); ++i) {
            EXPECT_LE(reports[i].first.seconds, std::chrono::duration<double>(reports[i].second - emptied).count())
                << sourceAlias << " report " << i;
        }
    }
}

TEST(CopyProgress, AStopWhileEmptyingCopiesNoRow) {
    // Row by row from a slow source, and SQLite copying whole records by itself.
    for (const char* sourceAlias : {"LENTO", "ORI"}) {
        TSlowSource harness;
        FillBigDestination(harness);
        std::vector<copy::TCopyProgress> reports;
        harness.onProgress = [&](const copy::TCopyProgress& progress) {
            reports.push_back(progress);
            return false;
        };
        harness.TCopyViewStub::Copy(sourceAlias, "src", "DES", "dst");
        EXPECT_EQ(harness.messages, std::vector<std::string>{kCancelled}) << sourceAlias;
        ASSERT_FALSE(reports.empty()) << sourceAlias;
        EXPECT_EQ(reports.front().phase, copy::cpEmptying) << sourceAlias;
        for (const copy::TCopyProgress& report : reports) EXPECT_EQ(report.rowsCopied, 0) << sourceAlias;
        EXPECT_EQ(harness.des.Scalar("SELECT count(*) FROM dst"), "1499003") << sourceAlias;
    }
}

TEST(CopyProgress, AStopAmongFastRowsLeavesOnlyTheOldRows) {
    // A source that keeps a log is copied row by row, fast: the stop may come
    // from inside the database's writing of the rows, and must not let any
    // row in outside the transaction that it ends.
    TCopyHarness harness;
    harness.ori.Exec(
        "PRAGMA journal_mode = WAL; CREATE TABLE src (id INTEGER PRIMARY KEY, nome VARCHAR(20));"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
        "INSERT INTO src SELECT i, 'nova ' || i FROM n");
    harness.des.Exec(
        "CREATE TABLE dst (id INTEGER PRIMARY KEY, nome VARCHAR(20));"
        "INSERT INTO dst VALUES (900000, 'velha'), (900001, 'velha')");
    for (int stopAfter : {1, 20000, 150000}) {
        harness.onProgress = [&](const copy::TCopyProgress& progress) { return progress.rowsCopied < stopAfter; };
        harness.Copy("src", "dst");
        EXPECT_EQ(harness.messages, std::vector<std::string>{kCancelled}) << stopAfter;
        EXPECT_EQ(harness.des.Query("SELECT id, nome FROM dst ORDER BY id"),
                  (Rows{{"900000", "velha"}, {"900001", "velha"}}))
            << stopAfter;
    }
}

TEST(CopyProgress, AStopWhileSqliteCopiesWholeRecordsLeavesOnlyTheOldRows) {
    // Alike tables of two files: SQLite copies the records whole while the
    // proof counts the rows for the report; a stop ends the proof and takes the
    // records back once SQLite's statement ends.
    TCopyHarness harness;
    testsupport::TCopiesInDatabase copies;
    const char* shape = "(id INTEGER PRIMARY KEY, nome VARCHAR(20))";
    harness.ori.Exec(std::string("CREATE TABLE src ") + shape +
                     ";WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                     "INSERT INTO src SELECT i, 'nova ' || i FROM n");
    harness.des.Exec(std::string("CREATE TABLE dst ") + shape + "; INSERT INTO dst VALUES (900000, 'velha')");
    harness.Copy("src", "dst");
    ASSERT_EQ(harness.messages, std::vector<std::string>{"Cópia de dados executada com sucesso."});
    ASSERT_EQ(copies.WholeRecords(), 1);
    harness.des.Exec("DELETE FROM dst; INSERT INTO dst VALUES (900000, 'velha')");
    for (std::int64_t stopAfter : {std::int64_t{0}, std::int64_t{300000}}) {
        harness.onProgress = [&](const copy::TCopyProgress& progress) { return progress.rowsCopied < stopAfter; };
        harness.Copy("src", "dst");
        EXPECT_EQ(harness.messages, std::vector<std::string>{kCancelled}) << stopAfter;
        EXPECT_EQ(harness.des.Query("SELECT id, nome FROM dst ORDER BY id"), (Rows{{"900000", "velha"}})) << stopAfter;
    }
}

// Where the user stops the copy: the report that answers "stop".
struct TCancelCase {
    const char* name;
    bool (*stopsAt)(const copy::TCopyProgress& progress);
    std::int64_t fewest;  // the rows copied by then, at least
    std::int64_t most;    // and at most
};

void PrintTo(const TCancelCase& cancelCase, std::ostream* out) {
    *out << cancelCase.name;
}

const TCancelCase kCancelCases[] = {
    {"AtTheFirstReport", [](const copy::TCopyProgress&) { return true; }, 1, kRows - 1},
    {"Halfway", [](const copy::TCopyProgress& progress) { return progress.rowsCopied >= kRows / 2; }, kRows / 2,
     kRows - 1},
    {"AfterTheLastRow", [](const copy::TCopyProgress& progress) { return progress.rowsCopied == kRows; }, kRows, kRows},
};

auto CancelCaseName = [](const auto& info) { return std::string(info.param.name); };

// Runs the cancel case on `harness` and checks what the user sees: the
// failure's message once the roll-back has let go of the destination, which
// `destinationFree` tells from a connection of its own while the box is open,
// then the focus on the button, and no report after the one that stopped it.
void CancelAndCheck(TSlowSource& harness, const TCancelCase& cancelCase, const std::string& destinationAlias,
                    const std::function<bool()>& destinationFree) {
    std::optional<copy::TCopyProgress> stoppedAt;
    int reportsAfterStop = 0;
    harness.onProgress = [&](const copy::TCopyProgress& progress) {
        if (stoppedAt) ++reportsAfterStop;
        if (!stoppedAt && cancelCase.stopsAt(progress)) stoppedAt = progress;
        return !stoppedAt;
    };
    bool inTransactionAtTheMessage = true;
    bool freeAtTheMessage = false;
    harness.onMessage = [&](const std::string&) {
        inTransactionAtTheMessage = harness.DbDes.InTransaction();
        freeAtTheMessage = destinationFree();
    };
    harness.CopySlowly(destinationAlias);

    EXPECT_EQ(harness.messages, std::vector<std::string>{kCancelled});
    ASSERT_TRUE(stoppedAt.has_value());
    EXPECT_GE(stoppedAt->rowsCopied, cancelCase.fewest);
    EXPECT_LE(stoppedAt->rowsCopied, cancelCase.most);
    EXPECT_EQ(reportsAfterStop, 0);
    EXPECT_FALSE(inTransactionAtTheMessage);
    EXPECT_TRUE(freeAtTheMessage);
    EXPECT_EQ(harness.focusMoves, 1);
}

const Rows kOldRows = {{"900", "velha"}, {"901", "velha"}};

class TCancelIntoSqlite : public ::testing::TestWithParam<TCancelCase> {};

TEST_P(TCancelIntoSqlite, LeavesTheOldRows) {
    TSlowSource harness;
    harness.des.Exec("CREATE TABLE sonda (x INT)");
    CancelAndCheck(harness, GetParam(), "DES", [&] {
        // Another program writes the file and finds the old rows.
        testsupport::TSqliteFile other(harness.dir / "des.db");
        try {
            other.Exec("INSERT INTO sonda VALUES (1)");
        } catch (const std::runtime_error&) {
            return false;
        }
        return other.Query("SELECT id, nome FROM dst ORDER BY id") == kOldRows;
    });
    EXPECT_EQ(harness.des.Query("SELECT id, nome FROM dst ORDER BY id"), kOldRows);
    // Nothing holds the file: another copy runs whole.
    harness.onProgress = nullptr;
    harness.onMessage = nullptr;
    harness.CopySlowly();
    EXPECT_EQ(harness.LastMessage(), "Cópia de dados executada com sucesso.");
    EXPECT_EQ(harness.des.Scalar("SELECT count(*) FROM dst"), std::to_string(kRows));
}

INSTANTIATE_TEST_SUITE_P(CopyProgress, TCancelIntoSqlite, ::testing::ValuesIn(kCancelCases), CancelCaseName);

class TCancelIntoPostgres : public ::testing::TestWithParam<TCancelCase> {};

TEST_P(TCancelIntoPostgres, LeavesTheOldRows) {
    testsupport::TPgDatabase server;
    server.Exec(
        "CREATE TABLE dst (id integer PRIMARY KEY, nome varchar(20));"
        "INSERT INTO dst VALUES (900, 'velha'), (901, 'velha')");
    TSlowSource harness("[PG]\n" + server.AliasEntries());
    CancelAndCheck(harness, GetParam(), "PG", [&] {
        // Another session takes the table for itself at once and finds the old rows.
        try {
            server.Exec("BEGIN; LOCK TABLE dst IN ACCESS EXCLUSIVE MODE NOWAIT; COMMIT");
        } catch (const std::runtime_error&) {
            return false;
        }
        return server.Query("SELECT id, nome FROM dst ORDER BY id") == kOldRows;
    });
    harness.DbDes.Close();
    EXPECT_EQ(server.Query("SELECT id, nome FROM dst ORDER BY id"), kOldRows);
}

INSTANTIATE_TEST_SUITE_P(CopyProgress, TCancelIntoPostgres, ::testing::ValuesIn(kCancelCases), CancelCaseName);

}  // namespace
