/*
 * Checks that an open table's row estimate comes from statistics each database keeps, not from
 * counting rows. Each parameter builds a table t in SQLite, PostgreSQL, MariaDB or a dBase file
 * and returns alias entries for it. The test writes those entries as the alias BASE and opens a
 * TDatabase and a TTable through it. The estimate must be empty while the table is closed; once
 * the table is open it must be empty or within slack of the expected number. Scanning afterwards
 * must still give every row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/Database.h"
#include "dbaccess/Table.h"
#include "support/DbfWriter.h"
#include "support/MariaTestSupport.h"
#include "support/PgTestSupport.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TSqliteFile;

// One way a table "t" comes to be, and the estimate its open table gives.
struct TEstimateCase {
    const char* name;
    // Makes the database in `folder` and returns the alias entries that reach it.
    std::function<std::string(const std::filesystem::path& folder)> prepare;
    int rows;  // what reading the table gives
    // Empty when the database keeps no usable figure for t. It can differ from rows, since a dBase
    // header also counts deleted records.
    std::optional<std::int64_t> expected;
    // How far the estimate may be from `expected`, for the server's scaling.
    std::int64_t slack = 0;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const TEstimateCase& estimateCase, std::ostream* out) {
    *out << estimateCase.name;
}

// Fills t with ids 1 to 1000 in one statement, through a recursive common table expression.
const char* kThousandRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
    "INSERT INTO t SELECT i, 'linha ' || i FROM n";

// The SQL runs only when the test calls prepare, on a new file base.db in that test's folder. The
// alias entries point the SQLite driver at that file.
std::function<std::string(const std::filesystem::path&)> Sqlite(const std::string& sql) {
    return [sql](const std::filesystem::path& folder) {
        TSqliteFile file(folder / "base.db");
        file.Exec(sql);
        return "TYPE=SQLITE\nPATH=" + (folder / "base.db").string();
    };
}

std::function<std::string(const std::filesystem::path&)> Postgres(const std::string& sql) {
    return [sql](const std::filesystem::path&) {
        // Kept until the test program ends, as the open table needs it.
        static std::vector<std::unique_ptr<testsupport::TPgDatabase>> databases;
        // unique_ptr keeps each database at one address while the vector grows, so the reference
        // stays valid when later calls append. Each call makes a new database.
        auto& database = *databases.emplace_back(std::make_unique<testsupport::TPgDatabase>());
        database.Exec(sql);
        return database.AliasEntries();
    };
}

std::function<std::string(const std::filesystem::path&)> Maria(const std::string& sql) {
    return [sql](const std::filesystem::path&) {
        // The same keeping as for PostgreSQL, in a vector of its own.
        static std::vector<std::unique_ptr<testsupport::TMariaDatabase>> databases;
        auto& database = *databases.emplace_back(std::make_unique<testsupport::TMariaDatabase>());
        database.Exec(sql);
        return database.AliasEntries();
    };
}

// A thousand rows into a MariaDB table "t" of the given engine.
std::string MariaThousandRows(const std::string& engine) {
    // ANALYZE TABLE runs last, so the statistics the estimate reads include the thousand rows.
    return "CREATE TABLE t (id int PRIMARY KEY, nome text) ENGINE=" + engine +
           "; INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
           "SELECT i, concat('linha ', i) FROM n; ANALYZE TABLE t";
}

// Writes t.dbf with the live records first and the deleted ones after, numbering their IDs on from
// the live ones. The alias path is the folder, and the table name t selects the file.
std::function<std::string(const std::filesystem::path&)> Dbase(int live, int deleted) {
    return [live, deleted](const std::filesystem::path& folder) {
        testsupport::TDbfWriter table({{"ID", 'N', 9}, {"NOME", 'C', 20}});
        for (int i = 0; i < live; ++i) table.Add({std::to_string(i), "viva"});
        for (int i = 0; i < deleted; ++i) table.AddDeleted({std::to_string(live + i), "apagada"});
        table.Save(folder / "t.dbf");
        return "TYPE=STANDARD\nPATH=" + folder.string();
    };
}

// Autovacuum would analyze the table at a moment of its own choosing.
const std::string kPgTable = "CREATE TABLE t (id integer PRIMARY KEY, nome text) WITH (autovacuum_enabled = false);";
// Inserts without analyzing. The cases that need statistics add ANALYZE t after this text.
const std::string kPgThousandRows = "INSERT INTO t SELECT i, 'linha ' || i FROM generate_series(1, 1000) i;";

class TRowEstimateTest : public ::testing::TestWithParam<TEstimateCase> {};

TEST_P(TRowEstimateTest, ComesFromWhatTheDatabaseKeepsWithoutCounting) {
    const TEstimateCase& estimateCase = GetParam();
    testsupport::TTempDir dir;
    // prepare runs first, and its entries go under [BASE] in the alias file before the database is
    // given that alias.
    testsupport::UseAliases(dir / "aliases.ini", "[BASE]\n" + estimateCase.prepare(dir.Path()) + "\n");
    // The table gets the same second argument, BancoOri, as the database it is opened on.
    dbaccess::TDatabase database("DbOri", "BancoOri");
    database.SetAliasName("BASE");
    database.Open();
    dbaccess::TTable table("TabOri", "BancoOri");
    table.SetTableName("t");
    EXPECT_EQ(table.EstimatedRowCount(), std::nullopt);  // closed
    table.Open();
    const std::optional<std::int64_t> estimate = table.EstimatedRowCount();
    if (!estimateCase.expected) {
        EXPECT_EQ(estimate, std::nullopt);
    } else {
        ASSERT_TRUE(estimate.has_value());
        // A slack of 0 makes the comparison exact. InnoDB's sampling and PostgreSQL's scaling of a
        // grown table get room.
        EXPECT_NEAR(static_cast<double>(*estimate), static_cast<double>(*estimateCase.expected),
                    static_cast<double>(estimateCase.slack));
    }
    // Taking the estimate leaves the read alone.
    int rows = 0;
    for (table.First(); !table.Eof(); table.Next()) ++rows;
    EXPECT_EQ(rows, estimateCase.rows);
}

// Case names become test names, so each must be unique and made of letters, digits or underscores.
// In SQLite, a table that was never analyzed, a table left out while only outra was analyzed, and
// a table analyzed while empty all give none; a partial index over ten rows does not pull the
// figure below 1000. Five live and three deleted dBase records give 8, and an empty file gives
// none.
INSTANTIATE_TEST_SUITE_P(
    Drivers, TRowEstimateTest,
    ::testing::Values(
        TEstimateCase{"SqliteNeverAnalyzedHasNone",
                      Sqlite(std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT);") + kThousandRows), 1000,
                      std::nullopt},
        TEstimateCase{
            "SqliteAnalyzedGivesItsCount",
            Sqlite(std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT);") + kThousandRows + "; ANALYZE"),
            1000, 1000},
        TEstimateCase{"SqliteAnIndexOfFewerRowsDoesNotLower",
                      Sqlite(std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT);"
                                         "CREATE INDEX poucos ON t (nome) WHERE id < 10;"
                                         "CREATE INDEX todos ON t (nome);") +
                             kThousandRows + "; ANALYZE"),
                      1000, 1000},
        TEstimateCase{"SqliteOnlyAnotherTableAnalyzed",
                      Sqlite(std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT);"
                                         "CREATE TABLE outra (id INTEGER); INSERT INTO outra VALUES (1), (2);"
                                         "ANALYZE outra;") +
                             kThousandRows),
                      1000, std::nullopt},
        TEstimateCase{"SqliteAnalyzedWhileEmpty",
                      Sqlite("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT); ANALYZE;"
                             "INSERT INTO t VALUES (1, 'um')"),
                      1, std::nullopt},
        // InnoDB's count is an estimate from sampled pages; MyISAM keeps the exact one.
        TEstimateCase{"MariaInnodbGivesItsEstimate", Maria(MariaThousandRows("InnoDB")), 1000, 1000, 200},
        TEstimateCase{"MariaMyisamGivesItsCount", Maria(MariaThousandRows("MyISAM")), 1000, 1000},
        TEstimateCase{"PostgresNeverAnalyzedHasNone", Postgres(kPgTable + kPgThousandRows), 1000, std::nullopt},
        TEstimateCase{"PostgresAnalyzedGivesItsCount", Postgres(kPgTable + kPgThousandRows + "ANALYZE t;"), 1000, 1000},
        // The planner scales the last count by the pages the table has now.
        TEstimateCase{
            "PostgresGrownSinceAnalyzeIsScaled",
            Postgres(kPgTable + "INSERT INTO t SELECT i, 'linha ' || i FROM generate_series(1, 10000) i; ANALYZE t;"
                                "INSERT INTO t SELECT i, 'linha ' || i FROM generate_series(10001, 20000) i;"),
            20000, 20000, 1000},
        TEstimateCase{"DbaseHeaderCountsDeletedRecordsToo", Dbase(5, 3), 5, 8},
        TEstimateCase{"DbaseEmptyTableHasNone", Dbase(0, 0), 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
