/*
 * Drives the SQLite driver through TDatabase, TTable and TDatabaseItems, with a second raw
 * connection on the same file taking locks the way another program would. The first test maps
 * declared column types to type codes and sizes. The other tests use a fixture that writes the
 * alias LOCAL for a fresh file and opens tables on it. They cover required and read-only fields,
 * names differing in case, stored values that do not fit, values SQLite cannot hold exactly, table
 * listing, hostile names and two aliases of one file. Lock waits must fail within seconds or stop
 * when the wait callback throws. Also covered are releasing a read, a file that is not a database,
 * and a refusal that ends the transaction.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "dbaccess/Database.h"
#include "dbaccess/DatabaseItems.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Table.h"
#include "dbaccess/Waiting.h"
#include "dbaccess/sqlite/SqliteTypes.h"
#include "support/TestSupport.h"

using namespace dbaccess;

// The size is the declared length for strings and bytes and the scale for BCD. A VARCHAR without a
// length becomes a memo, NUMERIC(20,6) and bare NUMERIC become ftFloat, and a missing declared
// type becomes ftVariant.
TEST(SqliteTypes, DeclaredTypesMapToTypeCodes) {
    struct TCase {
        const char* declared;
        TFieldType type;
        int size;
    };
    const TCase cases[] = {
        {"SMALLINT", ftSmallint, 0},
        {"tinyint", ftSmallint, 0},
        {"INT", ftInteger, 0},
        {"Integer", ftInteger, 0},
        {"MEDIUMINT", ftInteger, 0},
        {"BIGINT", ftLargeint, 0},
        {"INT8", ftLargeint, 0},
        {"VARCHAR(40)", ftString, 40},
        {"nvarchar ( 12 )", ftString, 12},
        {"VARCHAR", ftMemo, 0},
        {"CHAR(3)", ftFixedChar, 3},
        {"CHARACTER(8)", ftFixedChar, 8},
        {"NCHAR(2)", ftFixedChar, 2},
        {"TEXT", ftMemo, 0},
        {"CLOB", ftMemo, 0},
        {"REAL", ftFloat, 0},
        {"DOUBLE", ftFloat, 0},
        {"double precision", ftFloat, 0},
        {"FLOAT", ftFloat, 0},
        {"MONEY", ftCurrency, 0},
        {"CURRENCY", ftCurrency, 0},
        {"NUMERIC(10,2)", ftBCD, 2},
        {"DECIMAL(18,4)", ftBCD, 4},
        {"NUMERIC(20,6)", ftFloat, 0},
        {"NUMERIC(5)", ftBCD, 0},
        {"NUMERIC", ftFloat, 0},
        {"BOOLEAN", ftBoolean, 0},
        {"DATE", ftDate, 0},
        {"TIME", ftTime, 0},
        {"DATETIME", ftDateTime, 0},
        {"TIMESTAMP", ftDateTime, 0},
        {"BLOB", ftBlob, 0},
        {"BINARY(16)", ftBytes, 16},
        {"VARBINARY(8)", ftVarBytes, 8},
        {"", ftVariant, 0},  // no declared type: any stored value, exactly
        {"UNSIGNED BIG INT", ftLargeint, 0},
        {"POINTS", ftLargeint, 0},  // unknown names follow SQLite's affinity
        {"VARYINGTEXT", ftMemo, 0},
        {"WHATEVER", ftVariant, 0},
    };
    // Each failure is tagged with the declared text, so a wrong mapping names the type that
    // produced it.
    for (const auto& testCase : cases) {
        auto mapped = sqlite::MapDeclaredType(testCase.declared);
        EXPECT_EQ(mapped.type, testCase.type) << testCase.declared;
        EXPECT_EQ(mapped.size, testCase.size) << testCase.declared;
    }
}

namespace {

// One SQLite file behind the alias "LOCAL", with a connection and a table on it.
struct TSqliteFixture {
    // Members are built in declaration order: dir must exist before file creates local.db inside
    // it. db and table carry the same name, BancoDes.
    testsupport::TTempDir dir;
    testsupport::TSqliteFile file{dir / "local.db"};
    TDatabase db{"DbDes", "BancoDes"};
    TTable table{"TabDes", "BancoDes"};

    // The alias file is written before the database is given its alias name. Nothing is opened
    // until a test asks.
    TSqliteFixture() {
        UseAliases("");
        db.SetAliasName("LOCAL");
    }
    // The alias LOCAL, then `extraAliases`.
    void UseAliases(const std::string& extraAliases) {
        // The whole alias file is rewritten on each call, so LOCAL always stays in it and extra
        // aliases replace earlier ones.
        testsupport::UseAliases(dir / "aliases.ini",
                                "[LOCAL]\nTYPE=SQLITE\nPATH=" + (dir / "local.db").string() + "\n" + extraAliases);
    }
    // Closing first lets the one TTable move to another table name. Close is called even when the
    // table was never open.
    TTable& Open(const std::string& name) {
        table.Close();
        table.SetTableName(name);
        table.Open();
        return table;
    }
};

}  // namespace

// An AUTOINCREMENT key reads as ftAutoInc and is not required. NOT NULL makes nome required, but
// not cidade, which has a default, and the generated column is read-only. The row that posts
// leaves id, cidade and dobro to SQLite, giving 1, Recife and 21 * 2 = 42.
TEST(SqliteDriver, RequiredDefaultsAndReadOnly) {
    TSqliteFixture fixture;
    fixture.file.Exec(
        "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR(10) NOT NULL, "
        "cidade VARCHAR(10) NOT NULL DEFAULT 'Recife', nota INT, dobro INT GENERATED ALWAYS AS (nota * 2))");
    TTable& table = fixture.Open("t");
    ASSERT_EQ(table.FieldCount(), 5);
    EXPECT_EQ(table.Fields(0).DataType(), ftAutoInc);
    EXPECT_FALSE(table.Fields(0).Required());
    EXPECT_TRUE(table.Fields(1).Required());
    EXPECT_FALSE(table.Fields(2).Required());  // it has a default
    EXPECT_FALSE(table.Fields(3).Required());
    EXPECT_TRUE(table.Fields(4).ReadOnly());

    fixture.db.StartTransaction();
    table.Append();
    table.Fields(3).SetInteger(21);
    try {
        table.Post();
        FAIL() << "posted without a required field";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Campo 'nome' deve ter um valor");
    }
    table.Fields(1).SetString("Ana");
    table.Post();  // cidade and id are not written: the table's defaults apply
    table.Append();
    // Setting the generated column is refused at once, before any Post.
    EXPECT_THROW(table.Fields(4).SetInteger(1), EDatabaseError);
    fixture.db.Commit();
    EXPECT_EQ(fixture.file.Query("SELECT id, nome, cidade, nota, dobro FROM t"),
              (std::vector<std::vector<std::string>>{{"1", "Ana", "Recife", "21", "42"}}));
}

TEST(SqliteDriver, NamesThatDifferOnlyInCaseGetUniqueFieldNames) {
    TSqliteFixture fixture;
    // SQLite folds only ASCII letters, so it takes both; the engine folds every letter.
    fixture.file.Exec("CREATE TABLE t (\"Ação\" INT, \"AÇÃO\" INT, \"AÇÃO_1\" INT)");
    // Once every letter folds, Ação and AÇÃO are one name, so the second needs a suffix. AÇÃO_1
    // already belongs to the third column, so it becomes AÇÃO_2. FindField folds ç and ã too and
    // finds the first column.
    TTable& table = fixture.Open("t");
    ASSERT_EQ(table.FieldCount(), 3);
    EXPECT_EQ(table.Fields(0).FieldName(), "Ação");
    EXPECT_EQ(table.Fields(1).FieldName(), "AÇÃO_2");
    EXPECT_EQ(table.Fields(2).FieldName(), "AÇÃO_1");
    EXPECT_EQ(table.FindField("ação"), &table.Fields(0));
}

TEST(SqliteDriver, ValuesStoredAgainstTheirTypeReadExactlyOrFail) {
    TSqliteFixture fixture;
    // Row 1 stores values of other storage classes that still convert exactly: text '42' into INT,
    // integer 7 into DOUBLE, 1 into BOOLEAN. 12.345 in NUMERIC(8,2) reads as 123450
    // ten-thousandths, not rounded to the declared two places. Row 2 holds values none of these
    // columns can take.
    fixture.file.Exec(
        "CREATE TABLE t (k INTEGER PRIMARY KEY, i INT, f DOUBLE, d DATE, b BOOLEAN, n NUMERIC(8,2));"
        "INSERT INTO t VALUES (1, '42', 7, '2024-02-29', 1, 12.345);"
        "INSERT INTO t VALUES (2, 'quarenta', 'x', '29/02/2024', 2, 'muito')");
    TTable& table = fixture.Open("t");
    EXPECT_EQ(std::get<std::int32_t>(table.Fields(1).AsVariant()), 42);
    EXPECT_EQ(std::get<double>(table.Fields(2).AsVariant()), 7.0);
    EXPECT_EQ(table.Fields(3).AsString(), "2024-02-29");
    EXPECT_EQ(std::get<bool>(table.Fields(4).AsVariant()), true);
    EXPECT_EQ(std::get<TBcd>(table.Fields(5).AsVariant()).units, 123450);
    table.Next();
    // Starts at 1 because k is the primary key. Each other field must refuse its row-2 value with
    // its own name in the message.
    for (int i = 1; i < table.FieldCount(); ++i) {
        try {
            table.Fields(i).AsVariant();
            ADD_FAILURE() << table.Fields(i).FieldName() << " read a wrong value";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.what(), "Valor inválido para o campo '" + table.Fields(i).FieldName() + "'");
        }
    }
}

TEST(SqliteDriver, ValuesSqliteCannotHoldExactlyAreRefusedNotRounded) {
    TSqliteFixture fixture;
    fixture.file.Exec("CREATE TABLE t (n NUMERIC(30,4), f DOUBLE)");
    TTable& table = fixture.Open("t");
    // Each case appends and posts one row in this transaction. A refused Post stores nothing, so
    // only two rows remain at the end.
    fixture.db.StartTransaction();
    struct TCase {
        const char* name;
        int field;
        TVariant value;
        std::string message;  // empty: stored
    };
    // TBcd counts ten-thousandths. 123456789012345678 is 12345678901234.5678, eighteen significant
    // digits, more than a double holds. 123456789012345 is 12345678901.2345. 9223372036854770000
    // is the whole number 922337203685477, which the query shows stored without a fraction.
    const TCase cases[] = {
        {"DecimalWithEighteenDigits", 0, TBcd{123456789012345678}, "Valor do campo 'n' está fora de faixa"},
        {"DecimalADoubleHolds", 0, TBcd{123456789012345}, ""},
        {"WholeDecimalAsInteger", 0, TBcd{9223372036854770000}, ""},
        {"NotANumber", 1, std::nan(""), "Valor inválido para o campo 'f'"},
    };
    for (const auto& testCase : cases) {
        table.Append();
        table.Fields(testCase.field).SetVariant(testCase.value);
        try {
            table.Post();
            EXPECT_EQ(testCase.message, "") << testCase.name;
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.what(), testCase.message) << testCase.name;
        }
    }
    fixture.db.Commit();
    EXPECT_EQ(fixture.file.Query("SELECT n FROM t ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{"12345678901.2345"}, {"922337203685477"}}));
}

TEST(SqliteDriver, TableListHasOnlyOrdinaryTablesInNameOrder) {
    TSqliteFixture fixture;
    fixture.file.Exec(
        "CREATE TABLE zeta (a INT); CREATE TABLE Alfa (id INTEGER PRIMARY KEY AUTOINCREMENT);"
        "CREATE VIEW v AS SELECT * FROM zeta; CREATE INDEX i ON zeta (a);"
        "INSERT INTO Alfa DEFAULT VALUES");  // creates sqlite_sequence
    // The list leaves out the view, the index and the sqlite_sequence table, and puts Alfa before
    // zeta.
    TDatabaseItems items("DbItemsDes", "BancoDes");
    items.Open();
    std::vector<std::string> names;
    for (items.First(); !items.Eof(); items.Next()) names.push_back(items.Value(0));
    EXPECT_EQ(names, (std::vector<std::string>{"Alfa", "zeta"}));
}

TEST(SqliteDriver, HostileNamesAreDataNeverSql) {
    TSqliteFixture fixture;
    const std::string hostile = "x\"; DROP TABLE y; --";
    // The table name holds a double quote, a semicolon and a comment marker, and one column name
    // holds a double quote. In the SQL they are quoted with doubled quotes, and the driver must
    // find them by their raw text.
    fixture.file.Exec(
        "CREATE TABLE y (a INT); INSERT INTO y VALUES (1);"
        "CREATE TABLE \"x\"\"; DROP TABLE y; --\" (\"a\"\"b\" INT, \"c'd\" TEXT)");
    TTable& table = fixture.Open(hostile);
    EXPECT_EQ(table.TableName(), hostile);
    EXPECT_EQ(table.Fields(0).FieldName(), "a\"b");
    fixture.db.StartTransaction();
    table.EmptyTable();
    table.Append();
    table.Fields(0).SetInteger(5);
    table.Fields(1).SetString("'); DROP TABLE y; --");
    table.Post();
    fixture.db.Commit();
    // Table y keeps its one row after the hostile table was emptied and written, so neither the
    // name nor the value ran as SQL.
    EXPECT_EQ(fixture.file.Scalar("SELECT count(*) FROM y"), "1");
    EXPECT_EQ(fixture.file.Scalar("SELECT \"c'd\" FROM \"x\"\"; DROP TABLE y; --\""), "'); DROP TABLE y; --");
    table.Close();
    // A name that matches no table fails to open, and the row count of y is unchanged.
    table.SetTableName("y; DROP TABLE y");
    EXPECT_THROW(table.Open(), EDatabaseError);
    EXPECT_EQ(fixture.file.Scalar("SELECT count(*) FROM y"), "1");
}

TEST(SqliteDriver, TwoAliasesOfOneFileShareItWithoutWaitingOnThemselves) {
    TSqliteFixture fixture;
    // The second alias names the same file through another spelling of its path.
    fixture.UseAliases("[MESMO]\nTYPE=SQLITE\nPATH=" + (fixture.dir.Path() / "." / "local.db").string() + "\n");
    fixture.file.Exec(
        "CREATE TABLE a (id INTEGER PRIMARY KEY, v TEXT); CREATE TABLE b (id INTEGER PRIMARY KEY, v TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO a SELECT i, hex(randomblob(50)) FROM n");
    // A separate TDatabase on the alias MESMO, with its own database name BancoOri, reads the same
    // file.
    TDatabase source("DbOri", "BancoOri");
    source.SetAliasName("MESMO");
    TTable from("TabOri", "BancoOri");
    from.SetTableName("A");
    from.Open();

    // The same table through the other alias is in use.
    TTable& sameTable = fixture.table;
    sameTable.SetTableName("a");
    // Opening a through LOCAL while A is open through MESMO is refused, although the names differ
    // in case.
    EXPECT_THROW(sameTable.Open(), EDatabaseError);

    // The copy reads a through one connection and writes b through the other inside a transaction,
    // posting each row while the read is still open. The counts afterwards show all 5000 rows
    // arrived with equal text.
    TTable& to = fixture.Open("b");
    fixture.db.StartTransaction();
    to.EmptyTable();
    for (from.First(); !from.Eof(); from.Next()) {
        to.Append();
        to.Fields(0).SetVariant(from.Fields(0).AsVariant());
        to.Fields(1).SetVariant(from.Fields(1).AsVariant());
        to.Post();
    }
    fixture.db.Commit();
    EXPECT_EQ(fixture.file.Scalar("SELECT count(*) FROM b"), "5000");
    EXPECT_EQ(fixture.file.Scalar("SELECT count(*) FROM a JOIN b USING (id) WHERE a.v = b.v"), "5000");
}

TEST(SqliteDriver, AnotherProgramHoldingTheFileFailsTheTransactionWithinSeconds) {
    struct TCase {
        const char* name;
        const char* hold;  // what the other connection keeps open
    };
    // BEGIN IMMEDIATE makes the other connection a writer. A SELECT after a plain BEGIN leaves it
    // in a read transaction until its ROLLBACK. Either way, starting a transaction here must fail
    // within 30 seconds, name the file's canonical path, and leave no transaction open.
    const TCase cases[] = {
        {"Writer", "BEGIN IMMEDIATE"},
        {"ReaderWithAnOpenReadTransaction", "BEGIN; SELECT count(*) FROM t"},
    };
    for (const auto& testCase : cases) {
        TSqliteFixture fixture;
        fixture.file.Exec("CREATE TABLE t (a INT); INSERT INTO t VALUES (1)");
        TTable& table = fixture.Open("t");
        testsupport::TSqliteFile other(fixture.dir / "local.db");
        other.Exec(testCase.hold);
        const auto start = std::chrono::steady_clock::now();
        try {
            fixture.db.StartTransaction();
            ADD_FAILURE() << testCase.name << ": began a transaction beside another program's";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.what(), "DbDes: O banco de dados '" +
                                        std::filesystem::canonical(fixture.dir / "local.db").string() +
                                        "' está em uso por outro programa")
                << testCase.name;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << testCase.name;
        EXPECT_FALSE(fixture.db.InTransaction()) << testCase.name;
        // Once the other connection lets go, a transaction starts. Emptying t and rolling back
        // leaves its one row.
        other.Exec("ROLLBACK");
        EXPECT_NO_THROW(fixture.db.StartTransaction()) << testCase.name;
        table.EmptyTable();
        fixture.db.Rollback();
        EXPECT_EQ(fixture.file.Scalar("SELECT count(*) FROM t"), "1") << testCase.name;
    }
}

// A wait for a file that another program holds lets the window's loop run
// every tick, and still fails after the same 3 seconds; what the window's
// handler throws (the user's Cancelar) ends it at once and leaves as it is.
TEST(SqliteDriver, AWaitForAFileAnotherProgramHoldsRunsTheWindowsLoop) {
    struct TCase {
        const char* name;
        const char* hold;  // what the other connection keeps open
        std::function<void(TSqliteFixture&)> act;
    };
    const TCase cases[] = {
        {"OpeningATable", "BEGIN EXCLUSIVE", [](TSqliteFixture& fixture) { fixture.Open("t"); }},
        {"StartingTheTransaction", "BEGIN; SELECT count(*) FROM t",
         [](TSqliteFixture& fixture) { fixture.db.StartTransaction(); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TSqliteFixture fixture;
        fixture.file.Exec("CREATE TABLE t (a INT); INSERT INTO t VALUES (1)");
        // The connection opens before the other one takes its hold, so only the act itself meets
        // the lock.
        fixture.db.Open();
        testsupport::TSqliteFile other(fixture.dir / "local.db");
        other.Exec(testCase.hold);

        // The first callback only counts. The wait must last at least 2.9 s, the 3 s limit less a
        // margin for the clock, end under 10 s, and tick at least 20 times.
        int ticks = 0;
        auto start = std::chrono::steady_clock::now();
        {
            TWaitScope scope([&] { ++ticks; });
            try {
                testCase.act(fixture);
                ADD_FAILURE() << "got through beside another program";
            } catch (const EDatabaseError& error) {
                EXPECT_NE(std::string(error.what()).find("' está em uso por outro programa"), std::string::npos)
                    << error.what();
            }
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(2900));
        EXPECT_LT(waited, std::chrono::seconds(10));
        EXPECT_GE(ticks, 20);

        // The callback throws on its third tick. The std::runtime_error must reach the test as it
        // is, not as an EDatabaseError, within a second and with no transaction left open.
        int ticksBeforeCancel = 3;
        start = std::chrono::steady_clock::now();
        {
            TWaitScope scope([&] {
                if (--ticksBeforeCancel <= 0) throw std::runtime_error("parado");
            });
            try {
                testCase.act(fixture);
                ADD_FAILURE() << "got through beside another program";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "parado");
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(fixture.db.InTransaction());

        // After the other connection rolls back, the act goes through; Rollback then ends whatever
        // transaction it began.
        other.Exec("ROLLBACK");
        EXPECT_NO_THROW(testCase.act(fixture));
        fixture.db.Rollback();
    }
}

TEST(SqliteDriver, AReleasedReadHoldsNoLockAndTakesItAgainOnTheSameRow) {
    TSqliteFixture fixture;
    fixture.file.Exec(
        "CREATE TABLE sonda (x INT); CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT);"
        "INSERT INTO t VALUES (1, 'um'), (2, 'dois'), (3, 'três'), (4, 'quatro')");
    // Another program writing, without waiting: it gets through only when no read holds the file.
    testsupport::TSqliteFile other(fixture.dir / "local.db");
    auto otherWrites = [&] {
        try {
            other.Exec("INSERT INTO sonda VALUES (1)");
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    };
    TTable& table = fixture.Open("t");
    // Two Next calls step to row 3, where the open statement keeps the read.
    table.Next();
    table.Next();
    EXPECT_EQ(table.Fields(1).AsString(), "três");
    EXPECT_FALSE(otherWrites());  // a statement standing on a row holds the read lock

    // ReleaseRead gives up the lock but keeps the position. The other write gets through, and
    // checking Eof and reading id take the read again on row 3.
    table.ReleaseRead();
    EXPECT_TRUE(otherWrites());
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.Fields(0).AsInteger(), 3);
    EXPECT_FALSE(otherWrites());  // the read is taken again
    // After a second release, Next continues from row 3 to row 4 instead of starting over.
    table.ReleaseRead();
    table.Next();
    EXPECT_EQ(table.Fields(0).AsInteger(), 4);
    EXPECT_EQ(table.Fields(1).AsString(), "quatro");
    // Stepping past the last row reaches Eof, and the other writer gets through with no release.
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(otherWrites());  // a read that reached the end holds nothing
}

TEST(SqliteDriver, NotADatabaseFailsTheConnectNamingThePath) {
    TSqliteFixture fixture;
    // A text file goes behind a new alias, TEXTO, and connecting must fail with its path in the
    // message.
    std::ofstream(fixture.dir / "texto.db") << "isto não é um banco de dados, só texto comprido o bastante";
    fixture.UseAliases("[TEXTO]\nTYPE=SQLITE\nPATH=" + (fixture.dir / "texto.db").string() + "\n");
    fixture.db.SetAliasName("TEXTO");
    try {
        fixture.db.Open();
        FAIL() << "connected to a text file";
    } catch (const EDatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find((fixture.dir / "texto.db").string()), std::string::npos);
    }
}

// A refusal that SQLite resolves by rolling back the whole transaction ends
// it: nothing is written afterwards (each row would commit on its own), the
// commit fails with the refusal's text, and the roll-back leaves the old rows.
TEST(SqliteDriver, RefusalThatEndsTheTransactionStopsEveryWriteAfterIt) {
    TSqliteFixture fixture;
    // ON CONFLICT ROLLBACK on v makes a duplicate value roll back the whole transaction, not just
    // the statement. The two old rows are what the final roll-back must bring back.
    fixture.file.Exec(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, v INT UNIQUE ON CONFLICT ROLLBACK);"
        "INSERT INTO t VALUES (1000, -1), (1001, -2)");
    const auto oldRows = fixture.file.Query("SELECT * FROM t");
    const std::string refusal = "UNIQUE constraint failed: t.v";
    auto post = [&](int id, int v) {
        TTable& table = fixture.table;
        table.Append();
        table.Fields(0).SetVariant(std::int32_t{id});
        table.Fields(1).SetVariant(std::int32_t{v});
        table.Post();
    };
    // Returns the refusal text, or a marker when no EDatabaseError came, so each step is compared
    // by its message.
    auto failureOf = [](const auto& action) {
        try {
            action();
        } catch (const EDatabaseError& error) {
            return std::string(error.what());
        }
        return std::string("(no failure)");
    };
    TTable& table = fixture.Open("t");
    fixture.db.StartTransaction();
    table.EmptyTable();
    // The duplicate may come out at a Post or only at FinishWriting. Either way the lambda must
    // end with the refusal.
    EXPECT_EQ(failureOf([&] {
                  // Row 150 repeats row 149's value, inside the second batch.
                  for (int row = 1; row <= 250; ++row) post(row, row == 150 ? 149 : row);
                  table.FinishWriting();
              }),
              refusal);
    // Each later write step fails with the same text: the new posts, emptying the table, and the
    // commit, whose message contains it.
    EXPECT_EQ(failureOf([&] {
                  for (int row = 300; row < 500; ++row) post(row, row);
                  table.FinishWriting();
              }),
              refusal);
    EXPECT_EQ(failureOf([&] { table.EmptyTable(); }), refusal);
    EXPECT_NE(failureOf([&] { fixture.db.Commit(); }).find(refusal), std::string::npos);
    // Rollback ends the failed transaction, and the table holds exactly the rows it had before
    // EmptyTable.
    fixture.db.Rollback();
    EXPECT_EQ(fixture.file.Query("SELECT * FROM t"), oldRows);
}
