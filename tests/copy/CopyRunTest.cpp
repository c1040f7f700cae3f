/*
 * Runs the copy against real SQLite files and checks what it leaves behind. Each case builds its
 * tables with SQL through the harness's ori and des files and runs the copy. It then compares the
 * exact message texts, the focus moves, whether the tables are still open, and what the
 * destination holds. Most destinations start with two old rows, so a count of 2 afterwards shows
 * that nothing was written or that all of it was rolled back. The cases cover the preconditions,
 * failed opens, the choice of column pairs, exact values, rolled-back rows, two aliases on one
 * file and foreign keys.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "CopyHarness.h"

using Rows = std::vector<std::vector<std::string>>;

namespace {

const char* kSuccess = "Cópia de dados executada com sucesso.";
// Shown when the source's first row offers no column that can be copied into the destination; the
// tests compare it whole.
const char* kNoPair = "Tabelas sem campos correspondentes ou os campos da origem estão vazios.";

// A destination with two old rows, to tell a copy from a roll-back.
void MakeDestination(testsupport::TSqliteFile& des, const std::string& columns,
                     const std::string& oldRows = "INSERT INTO dst (id) VALUES (900), (901)") {
    des.Exec("CREATE TABLE dst (" + columns + ")");
    // Only id is filled, so other columns of dst hold NULL or their default; a case passes its own
    // oldRows where a NOT NULL column would refuse that.
    des.Exec(oldRows);
}

}  // namespace

TEST(CopyRun, EachMissingPreconditionStopsBeforeOpening) {
    struct TCase {
        const char* name;
        bool connectOri;
        bool connectDes;
        std::string tabOri;
        std::string tabDes;
    };
    const TCase cases[] = {
        {"SourceNotConnected", false, true, "src", "dst"},
        {"DestinationNotConnected", true, false, "src", "dst"},
        {"NoSourceTable", true, true, "", "dst"},
        {"NoDestinationTable", true, true, "src", ""},
    };
    // Each case leaves out exactly one of four things: either connection, or either table name.
    for (const auto& testCase : cases) {
        TCopyHarness harness;
        harness.ori.Exec("CREATE TABLE src (id INT); INSERT INTO src VALUES (1)");
        MakeDestination(harness.des, "id INT");
        // The comma operator keeps both calls under the one if, so an unconnected side gets
        // neither an alias nor an open.
        if (testCase.connectOri) harness.DbOri.SetAliasName("ORI"), harness.DbOri.Open();
        if (testCase.connectDes) harness.DbDes.SetAliasName("DES"), harness.DbDes.Open();
        harness.CBTabOri = testCase.tabOri;
        harness.CBTabDes = testCase.tabDes;
        // The connections and table names stay exactly as the case set them above.
        copy::RunCopy(harness);
        EXPECT_EQ(harness.messages, std::vector<std::string>{"Dados para cópia estão incompletos."}) << testCase.name;
        // Stopping at the preconditions opens neither table and moves no focus, and dst keeps its
        // 2 old rows.
        EXPECT_FALSE(harness.TabOri.Active()) << testCase.name;
        EXPECT_FALSE(harness.TabDes.Active()) << testCase.name;
        EXPECT_EQ(harness.focusMoves, 0) << testCase.name;
        EXPECT_EQ(harness.des.Scalar("SELECT count(*) FROM dst"), "2") << testCase.name;
    }
}

TEST(CopyRun, AFailedOpenIsReportedAndLeavesWhatWasOpened) {
    TCopyHarness harness;
    harness.ori.Exec("CREATE TABLE src (id INT); INSERT INTO src VALUES (1)");
    MakeDestination(harness.des, "id INT");

    harness.Copy("   ", "dst");  // blanks pass the preconditions but name no table
    ASSERT_EQ(harness.messages.size(), 1u);
    EXPECT_EQ(harness.LastMessage(), "Erro ao tentar Abrir Tabelas selecionadas: Tabela não encontrada: '   '");
    // A failed open moves the focus once.
    EXPECT_EQ(harness.focusMoves, 1);

    // Here src opens before the destination fails, and the table that did open is left open, not
    // closed again.
    harness.Copy("src", "nao_existe");
    EXPECT_EQ(harness.LastMessage(), "Erro ao tentar Abrir Tabelas selecionadas: Tabela não encontrada: 'nao_existe'");
    EXPECT_TRUE(harness.TabOri.Active());
    EXPECT_FALSE(harness.TabDes.Active());
    EXPECT_EQ(harness.focusMoves, 1);
}

TEST(CopyRun, WithoutACompatiblePairInTheFirstRowNothingChanges) {
    struct TCase {
        const char* name;
        std::string source;       // CREATE and INSERT statements for src
        std::string destination;  // columns of dst, which has id
    };
    // Pairs are judged on the first row alone. In FirstRowAllNull the second row has values in
    // both columns, yet the NULLs of row k = 1 leave no pair. The type cases show that a TEXT, INT
    // or SMALLINT source column is refused when the destination column's kind differs, even with
    // the same name.
    const TCase cases[] = {
        {"EmptySource", "CREATE TABLE src (id INT, nome VARCHAR(10))", "id INT, nome VARCHAR(10)"},
        {"FirstRowAllNull",
         "CREATE TABLE src (k INTEGER PRIMARY KEY, id INT, nome VARCHAR(10));"
         "INSERT INTO src VALUES (1, NULL, NULL), (2, 5, 'cinco')",
         "id INT, nome VARCHAR(10)"},
        {"NoCommonNames", "CREATE TABLE src (codigo INT); INSERT INTO src VALUES (1)", "id INT, nome VARCHAR(10)"},
        {"OnlyMemoIntoString", "CREATE TABLE src (nome TEXT); INSERT INTO src VALUES ('a')",
         "id INT, nome VARCHAR(10)"},
        {"OnlyIntegerIntoString", "CREATE TABLE src (nome INT); INSERT INTO src VALUES (1)",
         "id INT, nome VARCHAR(10)"},
        {"OnlyStringIntoInteger", "CREATE TABLE src (id VARCHAR(5)); INSERT INTO src VALUES ('1')", "id INT"},
        {"OnlyOtherCodes", "CREATE TABLE src (id SMALLINT); INSERT INTO src VALUES (1)", "id INT"},
    };
    for (const auto& testCase : cases) {
        TCopyHarness harness;
        harness.ori.Exec(testCase.source);
        MakeDestination(harness.des, testCase.destination);
        harness.Copy("src", "dst");
        EXPECT_EQ(harness.messages, std::vector<std::string>{kNoPair}) << testCase.name;
        EXPECT_EQ(harness.focusMoves, 0) << testCase.name;
        // Unlike a failed precondition, both tables stay open after this message.
        EXPECT_TRUE(harness.TabOri.Active() && harness.TabDes.Active()) << testCase.name;
        EXPECT_EQ(harness.des.Scalar("SELECT count(*) FROM dst"), "2") << testCase.name;
    }
}

TEST(CopyRun, CopiesEveryRowExactlyAndReplacesTheOldOnes) {
    TCopyHarness harness;
    // Names match regardless of case (ID into id, Nome into NOME). Sobra has no counterpart and is
    // ignored, and padrao has no source, so every row gets its default 'pd'.
    harness.ori.Exec(
        "CREATE TABLE src (ID INTEGER PRIMARY KEY, Nome VARCHAR(20), Obs TEXT, Preco DOUBLE, Qtd INT, "
        "Quando DATE, Hora TIME, Momento DATETIME, Ativo BOOLEAN, Valor NUMERIC(12,2), Foto BLOB, "
        "Grande BIGINT, Sobra INT);"
        "INSERT INTO src VALUES (1, 'Ação', 'linha1\nlinha2', 0.1, -7, '2024-02-29', '13:45:00', "
        "'2024-02-29 13:45:00', 1, 1234.5, x'00ff00', 9223372036854775807, 1);"
        "INSERT INTO src VALUES (2, '', '', -2.5e-300, 0, '1900-01-01', '00:00:00', '1999-12-31 23:59:59.5', 0, "
        "-0.01, x'', -9223372036854775808, 2);"
        "INSERT INTO src VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3)");
    MakeDestination(harness.des,
                    "id INTEGER PRIMARY KEY, NOME VARCHAR(20), obs TEXT, preco DOUBLE, qtd INT, quando DATE, "
                    "hora TIME, momento DATETIME, ativo BOOLEAN, valor NUMERIC(12,2), foto BLOB, grande BIGINT, "
                    "padrao VARCHAR(5) DEFAULT 'pd'");
    harness.Copy("src", "dst");
    EXPECT_EQ(harness.messages, std::vector<std::string>{kSuccess});
    EXPECT_EQ(harness.focusMoves, 0);
    // Query shows NULL as the text "NULL", but hex(NULL) gives an empty string, hence the "" for
    // row 3's foto. Row 2's half second comes back as 59.500.
    EXPECT_EQ(harness.des.Query("SELECT id, NOME, obs, preco, qtd, quando, hora, momento, ativo, valor, "
                                "hex(foto), grande, padrao FROM dst ORDER BY id"),
              (Rows{{"1", "Ação", "linha1\nlinha2", "0.1", "-7", "2024-02-29", "13:45:00", "2024-02-29 13:45:00", "1",
                     "1234.5", "00FF00", "9223372036854775807", "pd"},
                    {"2", "", "", "-2.5e-300", "0", "1900-01-01", "00:00:00", "1999-12-31 23:59:59.500", "0", "-0.01",
                     "", "-9223372036854775808", "pd"},
                    {"3", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "", "NULL", "pd"}}));
    // The empty text and the empty blob of row 2 arrive as a text and a blob, not as NULL.
    EXPECT_EQ(harness.des.Query("SELECT typeof(obs), typeof(foto) FROM dst WHERE id IN (2, 3) ORDER BY id"),
              (Rows{{"text", "blob"}, {"null", "null"}}));

    // Pressing again closes and reopens both tables and gives the same result.
    harness.Copy("src", "dst");
    // Only this run's message is expected, and a count of 3 shows the earlier copy's rows were
    // replaced, not added to.
    EXPECT_EQ(harness.messages, std::vector<std::string>{kSuccess});
    EXPECT_EQ(harness.des.Scalar("SELECT count(*) FROM dst"), "3");
}

TEST(CopyRun, ALaterRowWithOnlyNullsStillGivesARow) {
    TCopyHarness harness;
    harness.ori.Exec(
        "CREATE TABLE src (k INTEGER PRIMARY KEY, id INT, nome VARCHAR(10));"
        "INSERT INTO src VALUES (1, 1, 'um'), (2, NULL, NULL), (3, 3, NULL)");
    harness.des.Exec("CREATE TABLE dst (id INT, nome VARCHAR(10) DEFAULT 'vazio')");
    harness.Copy("src", "dst");
    EXPECT_EQ(harness.LastMessage(), kSuccess);
    // A NULL in the source leaves the destination column's default. Row 2 gets 'vazio' with a NULL
    // id, since id has no default, and row 3 keeps id 3 with 'vazio'.
    EXPECT_EQ(harness.des.Query("SELECT id, nome FROM dst ORDER BY rowid"),
              (Rows{{"1", "um"}, {"NULL", "vazio"}, {"3", "vazio"}}));
}

// Only the paired columns of a row are read: a value that its column cannot
// read, in a column with no counterpart, leaves the copy alone.
TEST(CopyRun, ColumnsWithoutCounterpartAreNeverRead) {
    TCopyHarness harness;
    harness.ori.Exec(
        "CREATE TABLE src (id INT, sobra INT);"
        "INSERT INTO src VALUES (1, 'quarenta'), (2, 'x'), (3, NULL)");
    MakeDestination(harness.des, "id INT");
    harness.Copy("src", "dst");
    EXPECT_EQ(harness.LastMessage(), kSuccess);
    // All three ids arrive although sobra held text in an INT column.
    EXPECT_EQ(harness.des.Query("SELECT id FROM dst ORDER BY rowid"), (Rows{{"1"}, {"2"}, {"3"}}));
}

TEST(CopyRun, AFailingRowRollsBackToTheOldRows) {
    struct TCase {
        const char* name;
        std::string destination;  // columns of dst
        std::string message;
        std::string oldRows = "INSERT INTO dst (id) VALUES (900), (901)";
    };
    // Each case fails at a different row of the 12: row 10's '10x' cannot become an integer. A NOT
    // NULL column without a counterpart fails at row 1. A generated column cannot take src.dobro.
    // In the last case, row 11's '9' repeats row 9's codigo of 9.
    const TCase cases[] = {
        {"BadIntegerTextInTheTenthRow", "id INT, codigo INT",
         "Erro ao tentar copiar dados: '10x' is not a valid integer value"},
        {"RequiredFieldLeftEmpty", "id INT, codigo VARCHAR(5), exigido INT NOT NULL",
         "Erro ao tentar copiar dados: Campo 'exigido' deve ter um valor",
         "INSERT INTO dst (id, exigido) VALUES (900, 0), (901, 0)"},
        {"ReadOnlyCounterpart", "id INT, codigo VARCHAR(5), dobro INT GENERATED ALWAYS AS (id * 2)",
         "Erro ao tentar copiar dados: Campo 'dobro' não pode ser modificado"},
        {"UniqueKeyRefused", "id INT, codigo VARCHAR(5) UNIQUE",
         "Erro ao tentar copiar dados: UNIQUE constraint failed: dst.codigo"},
    };
    for (const auto& testCase : cases) {
        TCopyHarness harness;
        // Rows 1 to 12 carry codigo = i, except row 10 ('10x') and row 11 ('9').
        harness.ori.Exec(
            "CREATE TABLE src (id INTEGER PRIMARY KEY, codigo VARCHAR(5), dobro INT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
            "INSERT INTO src SELECT i, CASE i WHEN 10 THEN '10x' WHEN 11 THEN '9' ELSE i END, i FROM n");
        // RequiredFieldLeftEmpty needs old rows that satisfy its NOT NULL column.
        MakeDestination(harness.des, testCase.destination, testCase.oldRows);
        // The roll-back comes before the message: while its box is open another
        // program writes the file, and finds the old rows.
        bool writtenAtTheMessage = false;
        Rows rowsAtTheMessage;
        // A separate connection, opened while the message is shown, can write dst only if the
        // failed copy holds no lock on the file by then.
        harness.onMessage = [&](const std::string&) {
            testsupport::TSqliteFile other(harness.dir / "des.db");
            try {
                other.Exec("UPDATE dst SET id = id");
                writtenAtTheMessage = true;
            } catch (const std::runtime_error&) {
            }
            rowsAtTheMessage = other.Query("SELECT id FROM dst ORDER BY id");
        };
        harness.Copy("src", "dst");
        EXPECT_EQ(harness.messages, std::vector<std::string>{testCase.message}) << testCase.name;
        EXPECT_TRUE(writtenAtTheMessage) << testCase.name;
        EXPECT_EQ(rowsAtTheMessage, (Rows{{"900"}, {"901"}})) << testCase.name;
        // A failed copy moves the focus once, and 718 shows it left no transaction open.
        EXPECT_EQ(harness.focusMoves, 1) << testCase.name;
        EXPECT_EQ(harness.des.Query("SELECT id FROM dst ORDER BY id"), (Rows{{"900"}, {"901"}})) << testCase.name;
        EXPECT_FALSE(harness.DbDes.InTransaction()) << testCase.name;
    }
}

// The second alias reaches the file by the same path, or by a hard link or a
// symbolic link to it: the program never waits on itself.
TEST(CopyRun, BetweenTwoTablesOfOneFile) {
    // The second alias reaches ori.db by the same path, then by a hard link, then by a symbolic
    // link.
    for (const char* path : {"ori.db", "ligado.db", "atalho.db"}) {
        SCOPED_TRACE(path);
        TCopyHarness harness;
        harness.ori.Exec(
            "CREATE TABLE src (id INTEGER PRIMARY KEY, nome TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO src SELECT i, hex(randomblob(100)) FROM n;"
            "CREATE TABLE dst (id INTEGER PRIMARY KEY, nome TEXT); INSERT INTO dst VALUES (1, 'velho')");
        std::filesystem::create_hard_link(harness.dir / "ori.db", harness.dir / "ligado.db");
        std::filesystem::create_symlink(harness.dir / "ori.db", harness.dir / "atalho.db");
        // ORI and MESMO both name SQLite files; MESMO is the path under test, used as the
        // destination alias below.
        testsupport::UseAliases(harness.dir / "aliases.ini",
                                "[ORI]\nTYPE=SQLITE\nPATH=" + (harness.dir / "ori.db").string() +
                                    "\n[MESMO]\nTYPE=SQLITE\nPATH=" + (harness.dir / path).string() + "\n");
        const auto start = std::chrono::steady_clock::now();
        harness.Copy("src", "dst", "MESMO");
        EXPECT_EQ(harness.messages, std::vector<std::string>{kSuccess});
        // All 3000 names match by id, so every row arrived and the old row 1 'velho' was replaced.
        EXPECT_EQ(harness.ori.Scalar("SELECT count(*) FROM src JOIN dst USING (id) WHERE src.nome = dst.nome"), "3000");

        // A table into itself is refused at the open, so it is never emptied.
        harness.Copy("src", "SRC", "MESMO");
        // SRC differs from src only in case, yet it is caught as the same table.
        EXPECT_EQ(harness.LastMessage(), "Erro ao tentar Abrir Tabelas selecionadas: Tabela em uso: 'src'");
        EXPECT_EQ(harness.ori.Scalar("SELECT count(*) FROM src"), "3000");
        // Another program holding the file would have been waited on for 3 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(CopyRun, ReferencesAreCheckedAtTheCommit) {
    // Shown when the commit finds a row referring to a key that is no longer there.
    const std::string kBroken =
        "Erro ao tentar copiar dados: Violação de chave estrangeira: a cópia deixaria registros com referência a "
        "registros que não existem";
    struct TCase {
        const char* name;
        const char* destination;  // pai or filho
        std::string source;       // the rows of src, whose columns are those of the destination
        std::string message;
        Rows expected;  // the destination's rows afterwards
    };
    // filho rows 10 and 20 refer to pai 1 and 2, so refilling pai without 2 breaks row 20. neta 5
    // refers to mae 1 with ON DELETE RESTRICT: copying (1, 'outro um') removes key 1 and writes it
    // again, which passes, while copying only (2, 'dois') loses key 1.
    const TCase cases[] = {
        {"RefilledParentKeepsEveryReferencedKey", "pai", "(1, 'um novo'), (2, 'dois novo'), (3, 'três')", kSuccess,
         Rows{{"1", "um novo"}, {"2", "dois novo"}, {"3", "três"}}},
        {"RefilledParentLosesAReferencedKey", "pai", "(1, 'um'), (3, 'três')", kBroken,
         Rows{{"1", "um"}, {"2", "dois"}}},
        {"ChildPointsAtExistingParents", "filho", "(30, 2), (40, 2)", kSuccess, Rows{{"30", "2"}, {"40", "2"}}},
        {"ChildPointsAtAMissingParent", "filho", "(30, 1), (40, 7)", kBroken, Rows{{"10", "1"}, {"20", "2"}}},
        // Deferred, even a restricted key may go for a moment if it comes back.
        {"RestrictedKeyGoneAndBack", "mae", "(1, 'outro um')", kSuccess, Rows{{"1", "outro um"}}},
        {"RestrictedKeyGoneForGood", "mae", "(2, 'dois')", kBroken, Rows{{"1", "um"}, {"2", "dois"}}},
    };
    for (const auto& testCase : cases) {
        TCopyHarness harness;
        harness.des.Exec(
            "CREATE TABLE pai (id INTEGER PRIMARY KEY, nome TEXT); INSERT INTO pai VALUES (1, 'um'), (2, 'dois');"
            "CREATE TABLE filho (id INTEGER PRIMARY KEY, pai INTEGER REFERENCES pai (id));"
            "INSERT INTO filho VALUES (10, 1), (20, 2);"
            "CREATE TABLE mae (id INTEGER PRIMARY KEY, nome TEXT); INSERT INTO mae VALUES (1, 'um'), (2, 'dois');"
            "CREATE TABLE neta (id INTEGER PRIMARY KEY, mae INTEGER REFERENCES mae (id) ON DELETE RESTRICT);"
            "INSERT INTO neta VALUES (5, 1)");
        // src takes the destination's second column name, pai or nome, so the pair matches by
        // name.
        const bool child = std::string(testCase.destination) == "filho";
        harness.ori.Exec(std::string("CREATE TABLE src (id INTEGER PRIMARY KEY, ") +
                         (child ? "pai INTEGER" : "nome TEXT") + "); INSERT INTO src VALUES " + testCase.source);
        harness.Copy("src", testCase.destination);
        EXPECT_EQ(harness.messages, std::vector<std::string>{testCase.message}) << testCase.name;
        EXPECT_FALSE(harness.DbDes.InTransaction()) << testCase.name;
        // A refused copy leaves the destination's old rows; an accepted one holds exactly the
        // source rows.
        EXPECT_EQ(harness.des.Query(std::string("SELECT * FROM ") + testCase.destination + " ORDER BY id"),
                  testCase.expected)
            << testCase.name;
        // Refilling pai or mae never changes filho, whether the copy succeeds or fails.
        if (!child) {
            EXPECT_EQ(harness.des.Query("SELECT * FROM filho ORDER BY id"), (Rows{{"10", "1"}, {"20", "2"}}))
                << testCase.name;
        }
    }
}
