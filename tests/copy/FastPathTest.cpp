// The copy's fast ways (SQLite copying by itself, rows sent many to a
// statement (SQLite, Firebird), the source read ahead on a thread of its own) against its plain way, on the same random tables:
// every type, nulls, cut texts, values that fail to read or convert, required
// fields, read-only columns and the database's own refusals, at random rows.
// Both must leave the same rows and show the same message.
#include <gtest/gtest.h>

#include <random>

#include "CopyHarness.h"
#include "dbaccess/Engine.h"
#include "dbaccess/Table.h"
#include "support/CopyCounter.h"
#include "support/DbfWriter.h"
#include "support/CopyView.h"
#include "support/FbTestSupport.h"
#include "support/MariaTestSupport.h"
#include "support/TestSupport.h"

using Rows = std::vector<std::vector<std::string>>;
using testsupport::TPlainPaths;

namespace {

// What one copy left: its messages, and the destination's rows with their storage classes.
struct TOutcome {
    std::vector<std::string> messages;
    Rows rows;
    int copiesInDatabase = 0;  // the way, not the result: not compared
    int wholeRecords = 0;      // of those, copies of whole records
    bool operator==(const TOutcome& other) const { return messages == other.messages && rows == other.rows; }
};

void PrintTo(const TOutcome& outcome, std::ostream* out) {
    for (const auto& message : outcome.messages) *out << message << "\n";
    *out << outcome.rows.size() << " rows";
}

const char* kDestination =
    "CREATE TABLE dst (id INTEGER PRIMARY KEY, i INT NOT NULL, big BIGINT, f INT, n NUMERIC(12,2), s VARCHAR(5), "
    "t TEXT, d DATE, tm TIME, dt DATETIME, b BOOLEAN, bl BLOB, si INT, mi VARCHAR(4), u INT UNIQUE, "
    "c INT CHECK (c <> 7), g INT GENERATED ALWAYS AS (c * 2), pd VARCHAR(3) DEFAULT 'pd', dv INT DEFAULT 5);"
    "INSERT INTO dst (id, i) VALUES (900, 1), (901, 2)";
const char* kDestinationRows =
    "SELECT quote(id), quote(i), quote(big), quote(f), quote(n), quote(s), quote(t), quote(d), quote(tm), "
    "quote(dt), quote(b), quote(bl), quote(si), quote(mi), quote(u), quote(c), quote(g), quote(pd), quote(dv) FROM dst "
    "ORDER BY id";

// A source of `rows` rows where each kind of fault turns up with chance `faults` per row.
std::string RandomSource(std::mt19937& random, int rows, double faults) {
    std::bernoulli_distribution isNull(0.15), fault(faults);
    std::uniform_int_distribution<int> small(-50, 50);
    auto text = [&](int length) {
        static const char* kPieces[] = {"a", "Ç", "ã", "z", " ", "0", "é", "Q", "'"};
        std::string value;
        int n = std::uniform_int_distribution<int>(0, length)(random);
        for (int k = 0; k < n; ++k) value += kPieces[random() % 9];
        std::string quoted = "'";
        for (char ch : value) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        return quoted + "'";
    };
    auto value = [&](const std::string& normal, const std::string& faulty = "") {
        if (!faulty.empty() && fault(random)) return faulty;
        return isNull(random) ? std::string("NULL") : normal;
    };
    std::string sql =
        "CREATE TABLE src (id INTEGER PRIMARY KEY, i INT, big BIGINT, f DOUBLE, n NUMERIC(12,2), s VARCHAR(8), "
        "t TEXT, d DATE, tm TIME, dt DATETIME, b BOOLEAN, bl BLOB, si VARCHAR(6), mi TEXT, u INT, c INT, g INT, "
        "sobra INT, dv INT); BEGIN;";
    for (int row = 1; row <= rows; ++row) {
        int unique = row;
        if (fault(random)) unique = std::max(1, row - 1 - static_cast<int>(random() % 150));  // a repeated key
        std::vector<std::string> values = {
            std::to_string(row),
            fault(random)   ? "NULL"
            : fault(random) ? "'abc'"
                            : std::to_string(small(random)),  // required; unreadable
            value(std::to_string(static_cast<long long>(random()) * 3 - 9000000000LL)),
            value(std::to_string(small(random)) + ".5", "1e300"),  // rounds, or fits no integer
            value(std::to_string(small(random)) + ".25"),
            value(text(8), "'ab' || char(0) || 'c'"),  // cut to 5, or at a NUL
            value(text(30)),
            value("'2024-0" + std::to_string(1 + random() % 9) + "-1" + std::to_string(random() % 10) + "'", "'x'"),
            value("'1" + std::to_string(random() % 10) + ":30:0" + std::to_string(random() % 10) + "'"),
            value("'1999-12-31 23:59:5" + std::to_string(random() % 10) + ".5'"),
            value(std::to_string(random() % 2)),
            value("x'00ff" + std::string(random() % 2 ? "10" : "") + "'"),
            value("'" + std::to_string(small(random)) + "'", "'12x'"),  // read as an integer, or not
            value(text(9)),                                             // cut to 4
            value(std::to_string(unique), "3000000000"),                // beyond 32 bits
            value(std::to_string(small(random) + 60), "7"),             // the check refuses 7
            fault(random) ? "1" : "NULL",                               // a value for a read-only column
            value(std::to_string(row)),
            fault(random) ? "NULL" : std::to_string(row % 7),  // a null takes the default
        };
        sql += "INSERT INTO src VALUES (";
        for (std::size_t k = 0; k < values.size(); ++k) sql += (k ? ", " : "") + values[k];
        sql += ");";
    }
    return sql + "COMMIT";
}

TOutcome CopySqlite(const std::string& source, bool plain) {
    TPlainPaths paths(plain);
    testsupport::TCopiesInDatabase copies;
    TCopyHarness harness;
    harness.ori.Exec(source);
    harness.des.Exec(kDestination);
    TOutcome outcome;
    // A second press after the first shows that whatever the first left behind does not change the next.
    for (int press = 0; press < 2; ++press) {
        harness.Copy("src", "dst");
        outcome.messages.insert(outcome.messages.end(), harness.messages.begin(), harness.messages.end());
    }
    outcome.rows = harness.des.Query(kDestinationRows);
    outcome.copiesInDatabase = copies.Count();
    return outcome;
}

}  // namespace

TEST(FastPath, SqliteRandomTablesGiveThePlainWaysRowsAndMessages) {
    int failures = 0;
    int copiesInDatabase = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Some tables have no fault at all; the others fail at some row, often inside a batch.
        const double faults = seed % 4 == 0 ? 0.0 : 0.0004 * (seed % 5 + 1);
        const std::string source = RandomSource(random, 700 + static_cast<int>(seed) * 37, faults);
        TOutcome plain = CopySqlite(source, true);
        TOutcome fast = CopySqlite(source, false);
        EXPECT_EQ(fast, plain);
        EXPECT_EQ(plain.copiesInDatabase, 0);
        copiesInDatabase += fast.copiesInDatabase;
        if (plain.messages.front() != "Cópia de dados executada com sucesso.") ++failures;
    }
    // SQLite copied the tables without a fault by itself: two presses each.
    EXPECT_GE(copiesInDatabase, 20);
    // The comparison means something only when both outcomes turn up.
    EXPECT_GT(failures, 10);
    EXPECT_LT(failures, 35);
}

// Into a MariaDB server the rows go many to a statement, each batch after a
// savepoint and replayed row by row when refused; the plain way sends each row
// by itself. Both leave the same rows and show the same message.
TEST(FastPath, MariaDestinationsGiveThePlainWaysRowsAndMessages) {
    const char* destination =
        "CREATE TABLE dst (id int PRIMARY KEY, i int NOT NULL, big bigint, f int, n decimal(12,2), s varchar(5), "
        "t text, d date, tm time, dt datetime(6), b bit(1), bl blob, si int, mi varchar(4), u int UNIQUE, "
        "c int CHECK (c <> 7), g int AS (c * 2) VIRTUAL, pd varchar(3) DEFAULT 'pd', dv int DEFAULT 5);"
        "INSERT INTO dst (id, i) VALUES (900, 1), (901, 2)";
    int failures = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const double faults = seed % 4 == 0 ? 0.0 : 0.0004 * (seed % 5 + 1);
        const std::string source = RandomSource(random, 700 + static_cast<int>(seed) * 37, faults);
        TOutcome outcomes[2];
        testsupport::TMariaDatabase maria;
        for (bool plain : {true, false}) {
            TPlainPaths paths(plain);
            TCopyHarness harness;
            testsupport::UseAliases(harness.dir / "aliases.ini", "[ORI]\nTYPE=SQLITE\nPATH=" +
                                                                   (harness.dir / "ori.db").string() +
                                                                   "\n[MARIA]\n" + maria.AliasEntries());
            harness.ori.Exec(source);
            maria.Exec("DROP TABLE IF EXISTS dst");
            maria.Exec(destination);
            for (int press = 0; press < 2; ++press) {
                harness.Copy("src", "dst", "MARIA");
                outcomes[plain].messages.insert(outcomes[plain].messages.end(), harness.messages.begin(),
                                                harness.messages.end());
            }
            harness.DbDes.Close();
            outcomes[plain].rows = maria.Query("SELECT * FROM dst ORDER BY id");
        }
        EXPECT_EQ(outcomes[false], outcomes[true]);
        if (outcomes[true].messages.front() != "Cópia de dados executada com sucesso.") ++failures;
    }
    EXPECT_GT(failures, 2);
    EXPECT_LT(failures, 12);
}

namespace {

// The same destination in Firebird's types: a computed column, defaults, a
// unique key and a check.
const char* kFirebirdDestination =
    "CREATE TABLE DST (ID INTEGER NOT NULL PRIMARY KEY, I INTEGER NOT NULL, BIG BIGINT, F INTEGER, N NUMERIC(12,2), "
    "S VARCHAR(5), T BLOB SUB_TYPE TEXT, D DATE, TM TIME, DT TIMESTAMP, B BOOLEAN, BL BLOB, SI INTEGER, "
    "MI VARCHAR(4), U INTEGER UNIQUE, C INTEGER CHECK (C <> 7), G COMPUTED BY (C * 2), "
    "PD VARCHAR(3) DEFAULT 'pd', DV INTEGER DEFAULT 5);"
    "INSERT INTO DST (ID, I) VALUES (900, 1); INSERT INTO DST (ID, I) VALUES (901, 2);";

std::string VariantText(const dbaccess::TVariant& value) {
    using namespace dbaccess;
    if (IsNull(value)) return "NULL";
    if (auto* text = std::get_if<std::string>(&value)) return "'" + *text + "'";
    if (auto* bytes = std::get_if<TBytes>(&value)) return "x" + std::to_string(bytes->data.size()) + ":" + bytes->data;
    if (auto* small = std::get_if<std::int32_t>(&value)) return std::to_string(*small);
    if (auto* big = std::get_if<std::int64_t>(&value)) return std::to_string(*big);
    if (auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    if (auto* bcd = std::get_if<TBcd>(&value)) return FormatBcd(*bcd);
    if (auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    return FormatDateTime(std::get<TDateTime>(value)) + "/" + std::to_string(std::get<TDateTime>(value).microsecond);
}

TOutcome CopyFirebird(const std::string& source, bool plain) {
    TPlainPaths paths(plain);
    testsupport::TTempDir dir;
    testsupport::TFbDatabase fb;
    {
        testsupport::TSqliteFile ori(dir / "ori.db");
        ori.Exec(source);
    }
    fb.Exec(kFirebirdDestination);
    testsupport::UseAliases(dir / "aliases.ini", "[ORI]\nTYPE=SQLITE\nPATH=" + (dir / "ori.db").string() +
                                                     "\n[DES]\n" + fb.ServerAliasEntries());
    TOutcome outcome;
    testsupport::TCopyViewStub view;
    // A second press after the first shows that whatever the first left behind does not change the next.
    for (int press = 0; press < 2; ++press) {
        view.Copy("ORI", "src", "DES", "dst");
        outcome.messages.insert(outcome.messages.end(), view.messages.begin(), view.messages.end());
    }
    dbaccess::TTable& table = view.TabDes;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < table.FieldCount(); ++i) row.push_back(VariantText(table.Fields(i).AsVariant()));
        outcome.rows.push_back(std::move(row));
    }
    view.DbOri.Close();
    view.DbDes.Close();
    return outcome;
}

}  // namespace

// Into Firebird, rows go many to an EXECUTE BLOCK; a refused block goes again row by row.
TEST(FastPath, FirebirdRandomTablesGiveThePlainWaysRowsAndMessages) {
    int failures = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const double faults = seed % 4 == 0 ? 0.0 : 0.0004 * (seed % 5 + 1);
        const std::string source = RandomSource(random, 700 + static_cast<int>(seed) * 37, faults);
        TOutcome plain = CopyFirebird(source, true);
        TOutcome fast = CopyFirebird(source, false);
        EXPECT_EQ(fast, plain);
        if (plain.messages.front() != "Cópia de dados executada com sucesso.") ++failures;
    }
    EXPECT_GT(failures, 3);
    EXPECT_LT(failures, 11);
}

// SQLite's copy of whole records stands only where it gives what the rules
// give: tables alike column for column, and every stored value already what
// the rules would write. Anywhere else it is taken back, or never tried, and
// the copy leaves what the plain way leaves, hidden rowids included.
TEST(FastPath, WholeRecordsStandOnlyWhereTheRulesWouldWriteTheSame) {
    const std::string shape = "(id INTEGER PRIMARY KEY, n INT, s VARCHAR(5), t TEXT, d DATE, r DOUBLE)";
    const std::string withDefault =
        "(id INTEGER PRIMARY KEY, n INT, s VARCHAR(5) DEFAULT 'pd', t TEXT, d DATE, r DOUBLE)";
    const std::string rows =
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 300) "
        "INSERT INTO src SELECT i, i % 50, 'ab' || (i % 100), 'texto ' || i, date('2024-01-01', '+' || i || ' days'), "
        "i * 0.5 FROM k;";
    struct TCase {
        const char* name;
        std::string source;       // after the table and its rows
        std::string destination;  // the table's columns and what follows it
        bool whole;
    };
    const TCase cases[] = {
        {"alike", "", shape, true},
        {"a text longer than its size", "UPDATE src SET s = 'abcdefg' WHERE id = 150", shape, false},
        {"an integer column holding a text", "UPDATE src SET n = 'abc' WHERE id = 300", shape, false},
        {"a text column holding bytes", "UPDATE src SET t = x'00ff' WHERE id = 1", shape, false},
        {"a date not as the rules write it", "UPDATE src SET d = '2024-1-5' WHERE id = 99", shape, false},
        {"a real number column holding an integer's text", "UPDATE src SET r = '12' || 'x' WHERE id = 100", shape,
         false},
        {"a null where the destination has a default", "UPDATE src SET s = NULL WHERE id = 100", withDefault, false},
        {"a default that no null leaves to", "UPDATE src SET t = NULL WHERE id = 100", withDefault, true},
        {"a null into a required column", "UPDATE src SET n = NULL WHERE id = 101",
         "(id INTEGER PRIMARY KEY, n INT NOT NULL, s VARCHAR(5), t TEXT, d DATE, r DOUBLE)", false},
        {"a trigger on the destination", "",
         shape + "; CREATE TABLE registro (x); CREATE TRIGGER anota AFTER INSERT ON dst BEGIN "
                 "INSERT INTO registro VALUES (new.id); END",
         false},
        {"a check on the destination", "",
         "(id INTEGER PRIMARY KEY, n INT CHECK (n <> 70), s VARCHAR(5), t TEXT, d DATE, r DOUBLE)", false},
        {"a table that refers to the destination", "",
         shape + "; CREATE TABLE filho (pai INTEGER REFERENCES dst (id))", false},
        {"columns in another order", "", "(id INTEGER PRIMARY KEY, s VARCHAR(5), n INT, t TEXT, d DATE, r DOUBLE)",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = "CREATE TABLE src " + shape + ";" + rows + c.source;
        const std::string destination =
            "CREATE TABLE dst " + c.destination + "; INSERT INTO dst (id, n, s) VALUES (900, 1, 'velho'), (901, 2, 'v')";
        auto copy = [&](bool plain) {
            TPlainPaths paths(plain);
            testsupport::TCopiesInDatabase copies;
            TCopyHarness harness;
            harness.ori.Exec(source);
            harness.des.Exec(destination);
            harness.Copy("src", "dst");
            TOutcome outcome;
            outcome.messages = harness.messages;
            outcome.rows = harness.des.Query(
                "SELECT rowid, quote(id), quote(n), quote(s), quote(t), quote(d), quote(r) FROM dst ORDER BY rowid");
            outcome.wholeRecords = copies.WholeRecords();
            return outcome;
        };
        TOutcome plain = copy(true);
        TOutcome fast = copy(false);
        EXPECT_EQ(fast, plain);
        EXPECT_EQ(fast.wholeRecords, c.whole ? 1 : 0);
        EXPECT_EQ(plain.wholeRecords, 0);
    }
    // The rows of a key that is not the rowid are read in the key's order, which
    // is not the order of their records: the records are not copied whole.
    const std::string keyed = "(id INT PRIMARY KEY, n INT, s VARCHAR(5), t TEXT, d DATE, r DOUBLE)";
    TCopyHarness harness;
    testsupport::TCopiesInDatabase copies;
    harness.ori.Exec("CREATE TABLE src " + keyed + "; INSERT INTO src VALUES (3, 1, 'c', 't', '2024-01-03', 1.5), "
                     "(1, 2, 'a', 't', '2024-01-01', 2.5), (2, 3, 'b', 't', '2024-01-02', 3.5)");
    harness.des.Exec("CREATE TABLE dst " + keyed);
    harness.Copy("src", "dst");
    EXPECT_EQ(harness.des.Query("SELECT rowid, id FROM dst ORDER BY rowid"), (Rows{{"1", "1"}, {"2", "2"}, {"3", "3"}}));
    EXPECT_EQ(copies.WholeRecords(), 0);
}

// dBASE sources read ahead too: values that fail to read at random rows.
TEST(FastPath, DbaseRandomTablesGiveThePlainWaysRowsAndMessages) {
    int failures = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::bernoulli_distribution fault(seed % 3 == 0 ? 0.0 : 0.001), blank(0.1);
        testsupport::TDbfWriter table({{"I", 'N', 6}, {"S", 'C', 8}, {"D", 'D', 8}, {"N", 'N', 9, 2}, {"B", 'L', 1}});
        for (int row = 1; row <= 1500; ++row) {
            std::string number = fault(random)   ? "12x4"
                                 : fault(random) ? std::to_string(row / 2)  // a repeated key
                                 : blank(random) ? ""
                                                 : std::to_string(row);
            std::string date = fault(random) ? "2024x301" : "202401" + std::to_string(10 + row % 19);
            table.Add({number, blank(random) ? "" : "linha" + std::to_string(row % 1000), date,
                       std::to_string(row % 500) + ".25", row % 2 ? "T" : "F"});
        }
        TOutcome outcomes[2];
        for (bool plain : {true, false}) {
            TPlainPaths paths(plain);
            TCopyHarness harness;
            std::filesystem::create_directories(harness.dir / "pasta");
            table.Save(harness.dir / "pasta" / "fonte.dbf");
            testsupport::UseAliases(harness.dir / "aliases.ini",
                                    "[PASTA]\nTYPE=STANDARD\nPATH=" + (harness.dir / "pasta").string() +
                                        "\n[DES]\nTYPE=SQLITE\nPATH=" + (harness.dir / "des.db").string() + "\n");
            harness.des.Exec(
                "CREATE TABLE dst (i INT UNIQUE, s VARCHAR(5), d DATE, n NUMERIC(9,2), b BOOLEAN);"
                "INSERT INTO dst (i) VALUES (-1)");
            TOutcome& outcome = outcomes[plain ? 0 : 1];
            harness.TCopyViewStub::Copy("PASTA", "fonte", "DES", "dst");
            outcome.messages = harness.messages;
            outcome.rows = harness.des.Query("SELECT quote(i), quote(s), quote(d), quote(n), quote(b) FROM dst");
        }
        EXPECT_EQ(outcomes[1], outcomes[0]);
        if (outcomes[0].messages.front() != "Cópia de dados executada com sucesso.") ++failures;
    }
    EXPECT_GT(failures, 3);
    EXPECT_LT(failures, 12);
}

namespace {

// How the destination refuses one row: a conflict clause of its column, or a
// trigger's RAISE, resolved by ROLLBACK, ABORT, FAIL or IGNORE.
struct TRefusal {
    const char* resolution;
    bool trigger;
};

// A copy into a table of old rows that refuses row `refused` of `rows`, from
// `source` ("sqlite": SQLite may copy by itself first; "wal": an SQLite source
// in WAL mode and "dbase" go row by row), the fast or the plain way.
TOutcome CopyRefused(const TRefusal& refusal, int refused, int rows, const std::string& source, bool plain) {
    TPlainPaths paths(plain);
    TCopyHarness harness;
    const std::string k = std::to_string(refused);
    const std::string r = refusal.resolution;
    if (refusal.trigger) {
        const std::string raise =
            r == "IGNORE" ? "IGNORE" : r + ", '" + (r == "FAIL" ? "falha" : "recusado") + " em " + k + "'";
        harness.des.Exec(
            "CREATE TABLE d (id INTEGER PRIMARY KEY, v INT); CREATE TRIGGER recusa BEFORE INSERT ON d "
            "WHEN NEW.v = " +
            k + " BEGIN SELECT RAISE(" + raise + "); END");
    } else if (refused == 1) {
        // An emptied table holds no value for the first row to repeat: a null refuses it.
        harness.des.Exec("CREATE TABLE d (id INTEGER PRIMARY KEY, v INT NOT NULL ON CONFLICT " + r + " DEFAULT NULL)");
    } else {
        harness.des.Exec("CREATE TABLE d (id INTEGER PRIMARY KEY, v INT UNIQUE ON CONFLICT " + r + ")");
    }
    harness.des.Exec("INSERT INTO d VALUES (1000, -1), (1001, -2), (1002, -3)");
    // Row `refused` repeats the value before it, or is null at the first row.
    auto value = [&](int row) -> std::string {
        if (refusal.trigger || row != refused) return std::to_string(row);
        return row == 1 ? "" : std::to_string(row - 1);
    };
    if (source == "dbase") {
        testsupport::TDbfWriter table({{"ID", 'N', 6}, {"V", 'N', 6}});
        for (int row = 1; row <= rows; ++row) table.Add({std::to_string(row), value(row)});
        std::filesystem::create_directories(harness.dir / "pasta");
        table.Save(harness.dir / "pasta" / "fonte.dbf");
        testsupport::UseAliases(harness.dir / "aliases.ini",
                                "[PASTA]\nTYPE=STANDARD\nPATH=" + (harness.dir / "pasta").string() +
                                    "\n[DES]\nTYPE=SQLITE\nPATH=" + (harness.dir / "des.db").string() + "\n");
        harness.TCopyViewStub::Copy("PASTA", "fonte", "DES", "d");
    } else {
        if (source == "wal") harness.ori.Exec("PRAGMA journal_mode = WAL");
        std::string sql = "CREATE TABLE fonte (id INTEGER PRIMARY KEY, v INT); BEGIN;";
        for (int row = 1; row <= rows; ++row) {
            std::string v = value(row);
            sql += "INSERT INTO fonte VALUES (" + std::to_string(row) + ", " + (v.empty() ? "NULL" : v) + ");";
        }
        harness.ori.Exec(sql + "COMMIT");
        harness.Copy("fonte", "d");
    }
    return {harness.messages, harness.des.Query("SELECT id, v FROM d ORDER BY id")};
}

}  // namespace

// A refusal inside a batch, whichever way SQLite resolves it, fails the copy
// with the refusal's own text and leaves the old rows exactly; IGNORE leaves
// out the one row. ROLLBACK ends the whole transaction, and FAIL keeps the
// rows of the statement before the refused one.
TEST(FastPath, RefusalsResolvedAnyWayGiveTheirOwnTextAndKeepTheOldRows) {
    const TRefusal refusals[] = {{"ROLLBACK", false}, {"ABORT", false}, {"FAIL", false}, {"IGNORE", false},
                                 {"ROLLBACK", true},  {"ABORT", true},  {"FAIL", true},  {"IGNORE", true}};
    const int rows = 250;  // two batches of a hundred, and fifty sent one by one
    const Rows oldRows = {{"1000", "-1"}, {"1001", "-2"}, {"1002", "-3"}};
    for (const TRefusal& refusal : refusals) {
        for (int refused : {1, 99, 100, 101, rows}) {
            const std::string k = std::to_string(refused);
            TOutcome expected;
            if (std::string(refusal.resolution) == "IGNORE") {
                expected.messages = {"Cópia de dados executada com sucesso."};
                for (int row = 1; row <= rows; ++row) {
                    if (row != refused) expected.rows.push_back({std::to_string(row), std::to_string(row)});
                }
            } else {
                std::string text = refusal.trigger
                                       ? (std::string(refusal.resolution) == "FAIL" ? "falha em " : "recusado em ") + k
                                   : refused == 1 ? "NOT NULL constraint failed: d.v"
                                                  : "UNIQUE constraint failed: d.v";
                expected.messages = {"Erro ao tentar copiar dados: " + text};
                expected.rows = oldRows;
            }
            for (const char* source : {"sqlite", "wal", "dbase"}) {
                for (bool plain : {true, false}) {
                    SCOPED_TRACE(std::string(refusal.trigger ? "RAISE(" : "ON CONFLICT ") + refusal.resolution +
                                 ") at row " + k + " from " + source + (plain ? ", plain" : ", fast"));
                    EXPECT_EQ(CopyRefused(refusal, refused, rows, source, plain), expected);
                }
            }
        }
    }
}
