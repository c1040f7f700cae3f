// The copy's progress reports and the user's cancel, without a window: a
// source whose rows come slowly makes a copy of about a second from a small file.
#include <gtest/gtest.h>

#include <optional>

#include "CopyHarness.h"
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
            if (i + 1 < reports.size()) {
                EXPECT_GE(reports[i].seconds - reports[i - 1].seconds, 0.049) << testCase.name << " report " << i;
            }
        }
        EXPECT_GT(reports.front().rowsCopied, 0) << testCase.name;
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
// failure's message while the transaction is still open, then the roll-back
// and the focus on the button, and no report after the one that stopped it.
void CancelAndCheck(TSlowSource& harness, const TCancelCase& cancelCase, const std::string& destinationAlias) {
    std::optional<copy::TCopyProgress> stoppedAt;
    int reportsAfterStop = 0;
    harness.onProgress = [&](const copy::TCopyProgress& progress) {
        if (stoppedAt) ++reportsAfterStop;
        if (!stoppedAt && cancelCase.stopsAt(progress)) stoppedAt = progress;
        return !stoppedAt;
    };
    bool inTransactionAtTheMessage = false;
    harness.onMessage = [&](const std::string&) { inTransactionAtTheMessage = harness.DbDes.InTransaction(); };
    harness.CopySlowly(destinationAlias);

    EXPECT_EQ(harness.messages, std::vector<std::string>{kCancelled});
    ASSERT_TRUE(stoppedAt.has_value());
    EXPECT_GE(stoppedAt->rowsCopied, cancelCase.fewest);
    EXPECT_LE(stoppedAt->rowsCopied, cancelCase.most);
    EXPECT_EQ(reportsAfterStop, 0);
    EXPECT_TRUE(inTransactionAtTheMessage);
    EXPECT_FALSE(harness.DbDes.InTransaction());
    EXPECT_EQ(harness.focusMoves, 1);
}

class TCancelIntoSqlite : public ::testing::TestWithParam<TCancelCase> {};

TEST_P(TCancelIntoSqlite, LeavesTheOldRows) {
    TSlowSource harness;
    CancelAndCheck(harness, GetParam(), "DES");
    EXPECT_EQ(harness.des.Query("SELECT id, nome FROM dst ORDER BY id"), (Rows{{"900", "velha"}, {"901", "velha"}}));
    // Nothing holds the file: another copy runs whole.
    harness.onProgress = nullptr;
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
    CancelAndCheck(harness, GetParam(), "PG");
    harness.DbDes.Close();
    EXPECT_EQ(server.Query("SELECT id, nome FROM dst ORDER BY id"), (Rows{{"900", "velha"}, {"901", "velha"}}));
}

INSTANTIATE_TEST_SUITE_P(CopyProgress, TCancelIntoPostgres, ::testing::ValuesIn(kCancelCases), CancelCaseName);

}  // namespace
