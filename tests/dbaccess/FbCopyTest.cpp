/*
 * Runs the copy dialog's copy between a Firebird database, reached through the server or the
 * embedded engine, and SQLite files, then checks what lands. TFbCopyView owns the temporary
 * database, folder, SQLite files and the alias file its copies resolve. ReadRows reads a table
 * back over its own connection, so results are compared after Release closes the view's
 * connections. TRelay is a loopback TCP relay on its own thread that tests cut or stall mid-copy,
 * and TLockingSession keeps an isql-fb session holding row locks.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "copy/CopyRun.h"
#include "dbaccess/Database.h"
#include "dbaccess/DatabaseItems.h"
#include "dbaccess/Table.h"
#include "dbaccess/firebird/FbDriver.h"
#include "support/CopyCounter.h"
#include "support/CopyProcess.h"
#include "support/CopyView.h"
#include "support/FbTestSupport.h"
#include "support/TestSupport.h"

using namespace dbaccess;
using testsupport::TCopyProcess;
using testsupport::TFbDatabase;

namespace {

// The full success message, and the prefix of every failure the copy reports.
constexpr const char* kCopied = "Cópia de dados executada com sucesso.";
constexpr const char* kCopyFailed = "Erro ao tentar copiar dados: ";

// The dialog's side of a copy between a Firebird database, reached through the
// server (FB) or opened by the embedded engine (FBE), and two SQLite files
// (LITE, VOLTA).
class TFbCopyView : public testsupport::TCopyViewStub {
public:
    TFbDatabase fb;
    testsupport::TTempDir dir;
    testsupport::TSqliteFile lite{dir / "lite.db"};
    testsupport::TSqliteFile volta{dir / "volta.db"};

    // extraEntries is appended to both Firebird sections, so a LANGDRIVER line applies to the
    // server alias and the embedded alias alike. Both SQLite aliases point into the same temporary
    // folder.
    explicit TFbCopyView(const std::string& extraEntries = {}) {
        testsupport::UseAliases(dir / "aliases.ini", "[FB]\n" + fb.ServerAliasEntries() + extraEntries + "[FBE]\n" +
                                                         fb.EmbeddedAliasEntries() + extraEntries +
                                                         "[LITE]\nTYPE=SQLITE\nPATH=" + (dir / "lite.db").string() +
                                                         "\n[VOLTA]\nTYPE=SQLITE\nPATH=" + (dir / "volta.db").string() +
                                                         "\n");
    }
    // DbOri and DbDes come from the stub view. Closing them in the destructor body ends the
    // connections while the members holding the database and files still exist.
    ~TFbCopyView() {
        DbOri.Close();
        DbDes.Close();
    }
    // Lets go of both tables, so that others may open them for exclusive use.
    void Release() {
        DbOri.Close();
        DbDes.Close();
    }
    // Closes both connections first, so every copy starts with both databases closed, as a first
    // copy would.
    std::string CopyAfresh(const std::string& sourceAlias, const std::string& sourceTable,
                           const std::string& destinationAlias, const std::string& destinationTable) {
        DbOri.Close();
        DbDes.Close();
        return Copy(sourceAlias, sourceTable, destinationAlias, destinationTable);
    }
};

// Every row of a table as the engine reads it, by a connection of its own.
std::vector<std::vector<TVariant>> ReadRows(const std::string& alias, const std::string& tableName) {
    // Its own database name, BancoLeitura, keeps the read apart from the view's DbOri and DbDes,
    // which tests close with Release before reading.
    TDatabase db("DbLeitura", "BancoLeitura");
    db.SetAliasName(alias);
    db.Open();
    TTable table("TabLeitura", "BancoLeitura");
    table.SetTableName(tableName);
    table.Open();
    std::vector<std::vector<TVariant>> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<TVariant> row;
        for (int i = 0; i < table.FieldCount(); ++i) row.push_back(table.Fields(i).AsVariant());
        rows.push_back(std::move(row));
    }
    return rows;
}

// The same eighteen columns in both dialects. Row indices in the tests follow this order: 5 is
// duplo, 6 dec2, 8 dec6, 10 sigla, 11 texto, 14 hora and 16 dados.
constexpr const char* kLiteTypes =
    "(id INTEGER PRIMARY KEY, pequeno SMALLINT, inteiro INTEGER, grande BIGINT, real4 REAL, duplo DOUBLE, "
    "dec2 NUMERIC(12,2), dec4 NUMERIC(18,4), dec6 NUMERIC(18,6), nome VARCHAR(30), sigla CHAR(5), texto TEXT, "
    "ativo BOOLEAN, dia DATE, hora TIME, momento DATETIME, dados BLOB, octetos VARBINARY(8))";
// The Firebird counterparts: FLOAT and DOUBLE PRECISION for the reals, a text blob for TEXT, a
// binary blob for BLOB and an OCTETS VARCHAR for VARBINARY.
constexpr const char* kFirebirdTypes =
    "(ID INTEGER NOT NULL PRIMARY KEY, PEQUENO SMALLINT, INTEIRO INTEGER, GRANDE BIGINT, REAL4 FLOAT, "
    "DUPLO DOUBLE PRECISION, DEC2 NUMERIC(12,2), DEC4 DECIMAL(18,4), DEC6 NUMERIC(18,6), NOME VARCHAR(30), "
    "SIGLA CHAR(5), TEXTO BLOB SUB_TYPE TEXT, ATIVO BOOLEAN, DIA DATE, HORA TIME, MOMENTO TIMESTAMP, "
    "DADOS BLOB SUB_TYPE BINARY, OCTETOS VARCHAR(8) CHARACTER SET OCTETS)";

// Extremes, accents, separators and zero bytes, the empty values, all nulls.
void FillLiteTypes(testsupport::TSqliteFile& lite, const std::string& table) {
    lite.Exec("CREATE TABLE " + table + " " + kLiteTypes);
    // Row 1 holds each type's low extreme and awkward text: accents, a dash, Japanese, a trailing
    // blank in CHAR, a line feed, a tab and a backslash. It also has 29 February, a time to the
    // ten-thousandth, and bytes with zeros and a backslash.
    lite.Exec("INSERT INTO " + table +
              " VALUES (1, -32768, -2147483648, -9223372036854775808, 1.5, 0.1, -9999999999.99, "
              "-99999999999999.9999, 123456789012.123456, 'Ação ção ñ ü — 日本', 'ação ', "
              "'linha1' || char(10) || 'linha2' || char(9) || 'tab \\ barra', 1, '2024-02-29', '23:59:59.9999', "
              "'1999-12-31 23:59:59.1234', x'00ff005c0a00', x'0001')");
    // Row 2 holds the high extremes and the empty forms: empty strings and an empty blob, which
    // must stay distinct from null.
    lite.Exec("INSERT INTO " + table +
              " VALUES (2, 32767, 2147483647, 9223372036854775807, 3.4028235e38, 1.7976931348623157e308, "
              "0.01, 0.0001, -0.000001, '', 'abcde', '', 0, '0001-01-01', '00:00:00', '9999-12-31 23:59:59.9999', "
              "x'', x'ffffffffffffffff')");
    // Row 3 is null in every column but the key.
    lite.Exec("INSERT INTO " + table + " (id) VALUES (3)");
    // A blob and a memo far past one segment.
    lite.Exec("INSERT INTO " + table +
              " (id, texto, dados, duplo) VALUES (4, replace(hex(zeroblob(150000)), '0', 'é'), " +
              "randomblob(300000), 4.9406564584124654e-324)");
}

}  // namespace

// Copies LITE into Firebird through the server, then back out through the embedded engine into an
// empty SQLite table of the same layout. The rows must come back unchanged, and exact stored
// values in Firebird are checked too.
TEST(FbCopy, EveryTypeRoundTripsExactlyThroughTheServerAndTheEmbeddedEngine) {
    TFbCopyView view;
    FillLiteTypes(view.lite, "todos");
    view.volta.Exec(std::string("CREATE TABLE todos ") + kLiteTypes);
    view.fb.Exec(std::string("CREATE TABLE TODOS ") + kFirebirdTypes + "; INSERT INTO TODOS (ID) VALUES (99);");

    // The core's resolution finds the upper-case name from the lower-case one.
    EXPECT_EQ(view.CopyAfresh("LITE", "todos", "FB", "todos"), kCopied);
    EXPECT_EQ(view.CopyAfresh("FBE", "todos", "VOLTA", "todos"), kCopied);
    // Release closes the view's connections before ReadRows opens its own.
    view.Release();
    EXPECT_EQ(ReadRows("VOLTA", "todos"), ReadRows("LITE", "todos"));

    auto stored = ReadRows("FBE", "TODOS");
    ASSERT_EQ(stored.size(), 4u);
    // dec2 reads as a TBcd in ten-thousandths: -9999999999.99 × 10^4 = -99999999999900.
    EXPECT_EQ(std::get<TBcd>(stored[0][6]), TBcd{-99999999999900});  // -9999999999.99 in ten-thousandths
    // dec6 reads as text with six places. Its last digits differ from the 123456789012.123456
    // inserted, and the test pins the text exactly.
    EXPECT_EQ(std::get<std::string>(stored[0][8]), "123456789012.123460");
    // CHAR keeps its length in characters, padded with blanks.
    EXPECT_EQ(std::get<std::string>(stored[1][10]), "abcde");
    // '23:59:59.9999' keeps its ten-thousandths: 0.9999 s is 999,900 microseconds.
    EXPECT_EQ(std::get<TDateTime>(stored[0][14]).microsecond, 999900);
    EXPECT_EQ(std::get<std::string>(stored[3][11]).size(), 300000u * 2);  // é is two bytes
    EXPECT_EQ(std::get<TBytes>(stored[3][16]).data.size(), 300000u);
    // The subnormal minimum survives exactly rather than becoming zero.
    EXPECT_EQ(std::get<double>(stored[3][5]), 4.9406564584124654e-324);
}

// Between two tables of one database the server copies the rows itself, in
// runs of the source's key, but only where that leaves what the copy row by
// row leaves: elsewhere it is not tried, and a run the server refuses is taken
// back. Either way the rows and the messages are the plain way's.
TEST(FbCopy, WithinOneDatabaseTheServerCopiesOnlyWhereTheRowsWouldBeTheSame) {
    const std::string alike = kFirebirdTypes;
    // Replaces the first occurrence of from in the Firebird column list, so each case differs from
    // alike in one column.
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string types = alike;
        return types.replace(types.find(from), from.size(), to);
    };
    struct TCase {
        std::string name;
        std::string source;       // SRC's columns
        std::string destination;  // DST's columns
        bool inServer;            // whether the server's copy stands
    };
    // Only Alike lets the server's copy stand. The other cases each fall back to row-by-row
    // copying: a CHECK that refuses row 2's 2147483647, a default on the destination, another
    // length, NONE text, or a source without a primary key.
    const TCase cases[] = {
        {"Alike", alike, alike, true},
        {"ARowTheDestinationRefuses", alike,
         changed("INTEIRO INTEGER", "INTEIRO INTEGER CHECK (INTEIRO IS DISTINCT FROM 2147483647)"), false},
        {"ADefaultANullLeavesTo", alike, changed("NOME VARCHAR(30)", "NOME VARCHAR(30) DEFAULT 'padrão'"), false},
        {"AnotherLength", alike, changed("NOME VARCHAR(30)", "NOME VARCHAR(31)"), false},
        {"TextOfNoCharacterSet", changed("NOME VARCHAR(30)", "NOME VARCHAR(30) CHARACTER SET NONE"),
         changed("NOME VARCHAR(30)", "NOME VARCHAR(30) CHARACTER SET NONE"), false},
        {"NoKey", changed("ID INTEGER NOT NULL PRIMARY KEY", "ID INTEGER NOT NULL"), alike, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFbCopyView view;
        FillLiteTypes(view.lite, "todos");
        // Past the first run's size, so that the runs follow one another.
        view.lite.Exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4500) INSERT INTO todos "
            "(id, inteiro, nome, texto, momento) SELECT i * 3 + 10, i, 'nome ' || i, 'texto ' || i, "
            "'2024-01-01 10:00:00.5' FROM n");
        // DST starts with row -1, which a successful copy replaces and a refused one keeps.
        view.fb.Exec("CREATE TABLE SRC " + c.source + "; CREATE TABLE DST " + c.destination +
                     "; INSERT INTO DST (ID) VALUES (-1);");
        ASSERT_EQ(view.CopyAfresh("LITE", "todos", "FB", "src"), kCopied);
        std::vector<std::string> messages[2];
        std::vector<std::vector<TVariant>> rows[2];
        // The same copy runs plain, then with the fast path allowed. messages and rows are indexed
        // by the bool, with 1 for plain.
        for (bool plain : {true, false}) {
            testsupport::TPlainPaths paths(plain);
            // Counts the copies the Firebird driver runs inside the database during this pass.
            testsupport::TCopiesInDatabase copies("FIREBIRD", firebird::MakeFirebirdDriver);
            view.fb.Exec("DELETE FROM DST; INSERT INTO DST (ID) VALUES (-1);");
            messages[plain].push_back(view.CopyAfresh("FB", "src", "FB", "dst"));
            view.Release();
            rows[plain] = ReadRows("FB", "DST");
            // Only the fast pass of a case whose rows would match may leave a server copy
            // standing.
            EXPECT_EQ(copies.Count(), !plain && c.inServer ? 1 : 0) << (plain ? "plain" : "fast");
        }
        EXPECT_EQ(messages[false], messages[true]);
        EXPECT_EQ(rows[false], rows[true]);
        // A refused row leaves DST with just row -1; otherwise all 4,504 rows arrive.
        EXPECT_EQ(rows[true].size(), c.name == "ARowTheDestinationRefuses" ? 1u : 4504u);
    }
}

// A stop between two runs of the server's own copy ends it at once, and the
// destination keeps its rows.
TEST(FbCopy, AStopDuringTheServersOwnCopyLeavesTheOldRows) {
    TFbCopyView view;
    // 300,000 rows make a copy long enough for several runs and progress reports.
    view.fb.Exec(
        "CREATE TABLE FONTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));"
        "CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));"
        "INSERT INTO ALVO VALUES (1, 'velho');"
        "SET TERM ^ ;"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300000) DO BEGIN "
        "INSERT INTO FONTE VALUES (:I, 'linha ' || :I); I = I + 1; END END^"
        "SET TERM ; ^");
    testsupport::TCopiesInDatabase copies("FIREBIRD", firebird::MakeFirebirdDriver);
    std::int64_t seen = 0;
    // Lets the first report, at zero rows, go on and stops the copy at the next one. seen keeps
    // the count at the stop.
    view.onProgress = [&](const copy::TCopyProgress& progress) {
        seen = progress.rowsCopied;
        return progress.rowsCopied == 0;
    };
    EXPECT_EQ(view.Copy("FB", "fonte", "FB", "alvo"), std::string(kCopyFailed) + "Cópia cancelada pelo usuário.");
    // The server's copy was tried once, so the stop came during it.
    EXPECT_EQ(copies.Tried(), 1);
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 300000);
    view.Release();
    // LIST joins the remaining rows, and only the original row may be there.
    EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(ID || ':' || NOME) AS VARCHAR(2000)) FROM ALVO"), "1:velho");
}

TEST(FbCopy, CharKeepsThePaddingTheServerKeeps) {
    TFbCopyView view;
    view.fb.Exec(
        "CREATE TABLE CURTO (ID INTEGER NOT NULL PRIMARY KEY, SIGLA CHAR(5), OCT CHAR(3) CHARACTER SET OCTETS);"
        "INSERT INTO CURTO VALUES (1, 'ab', 'x');");
    // Reading back pads CHAR(5) 'ab' with three blanks and CHAR(3) OCTETS 'x' with two zero bytes.
    auto rows = ReadRows("FB", "curto");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0][1]), "ab   ");
    EXPECT_EQ(std::get<TBytes>(rows[0][2]).data, std::string("x\0\0", 3));
}

// What the driver refuses itself, at the row of the value, and what the
// server refuses, with its text; the destination keeps its old rows, whether
// the rows went one by one or many in a statement.
TEST(FbCopy, ARefusalAtRow500LeavesTheOldRows) {
    struct TCase {
        const char* name;
        const char* sourceValue;  // of row 500; the others are their id
        const char* expected;     // the message's end
    };
    // -1 breaks CHECK (V >= 0) at the server. 100000000.00 would be 10,000,000,000 hundredths,
    // past the 2,147,483,647 a NUMERIC(9,2) holds, so the driver refuses it itself.
    const TCase cases[] = {
        {"ServerCheck", "-1", "Operation violates CHECK constraint"},
        {"TooWideForStorage", "'100000000.00'", "Valor do campo 'V' está fora de faixa"},
    };
    // Both paths, fast then plain, run for each refusal.
    for (bool plain : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (plain ? " plain" : " fast"));
            testsupport::TPlainPaths paths(plain);
            TFbCopyView view;
            view.lite.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, v NUMERIC(12,4))");
            // Every row but 500 holds its id, which is within the range and the CHECK.
            view.lite.Exec(std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                       "INSERT INTO fonte SELECT i, CASE WHEN i = 500 THEN ") +
                           c.sourceValue + " ELSE i END FROM n");
            view.fb.Exec(
                "CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, V NUMERIC(9,2) CHECK (V >= 0));"
                "INSERT INTO ALVO VALUES (7, 7.5); INSERT INTO ALVO VALUES (8, 8.25);");
            std::string message = view.Copy("LITE", "fonte", "FB", "alvo");
            EXPECT_TRUE(message.starts_with(kCopyFailed)) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << "[" << message << "]";
            // ALVO must still hold exactly its two earlier rows, in order, with V shown to two
            // places.
            EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(ID || ':' || V, ',') AS VARCHAR(2000)) FROM (SELECT ID, V FROM "
                                     "ALVO ORDER BY ID)"),
                      "7:7.50,8:8.25");
        }
    }
}

// Text in CHARACTER SET NONE columns is decoded and encoded with the alias's LANGDRIVER code page.
// Without a code page it must be valid UTF-8. Text that is not, or that needs more bytes than the
// column has, is refused naming the field.
TEST(FbCopy, NoneTextGoesInTheAliasCodePageOrMustBeUtf8) {
    {
        // With cp1252 given, the raw NONE bytes decode to the expected text when read through the
        // embedded engine.
        TFbCopyView view("LANGDRIVER=cp1252\n");
        view.fb.Exec(
            "CREATE TABLE VELHO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10) CHARACTER SET NONE);"
            "INSERT INTO VELHO VALUES (1, CAST(x'41E7E36F' AS VARCHAR(10) CHARACTER SET NONE));");
        auto rows = ReadRows("FBE", "VELHO");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::get<std::string>(rows[0][1]), "Ação");
    }
    {
        // Written in the code page through the server or the embedded engine,
        // and read back by the other as the same text.
        TFbCopyView view("LANGDRIVER=DBWINUS0\n");
        const char* liteTable = "(id INTEGER PRIMARY KEY, nome VARCHAR(10), sigla CHAR(4), texto TEXT)";
        view.lite.Exec(std::string("CREATE TABLE fonte ") + liteTable);
        view.lite.Exec(
            "INSERT INTO fonte VALUES (1, 'Ação €', 'ação', 'Memória ' || replace(hex(zeroblob(20000)), '0', 'é'))");
        view.lite.Exec("INSERT INTO fonte VALUES (2, '', 'abcd', '')");
        view.lite.Exec("INSERT INTO fonte (id) VALUES (3)");
        view.volta.Exec(std::string("CREATE TABLE fonte ") + liteTable);
        view.fb.Exec(
            "CREATE TABLE NOVO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10) CHARACTER SET NONE, "
            "SIGLA CHAR(4) CHARACTER SET NONE, TEXTO BLOB SUB_TYPE TEXT CHARACTER SET NONE);"
            "INSERT INTO NOVO VALUES (9, 'velho', 'v', 'velho');");
        for (const char* destination : {"FB", "FBE"}) {
            SCOPED_TRACE(destination);
            EXPECT_EQ(view.CopyAfresh("LITE", "fonte", destination, "novo"), kCopied);
            // Casting to OCTETS shows the stored bytes of NOME, SIGLA and the first ten characters
            // of TEXTO. These must be the code page's bytes rather than UTF-8.
            EXPECT_EQ(view.fb.Scalar("SELECT CAST(NOME AS VARCHAR(10) CHARACTER SET OCTETS) || "
                                     "CAST(SIGLA AS CHAR(4) CHARACTER SET OCTETS) || "
                                     "CAST(SUBSTRING(TEXTO FROM 1 FOR 10) AS VARCHAR(10) CHARACTER SET OCTETS) "
                                     "FROM NOVO WHERE ID = 1"),
                      "41E7E36F208061E7E36F4D656DF372696120E9E9");
            // The table written through one engine is read through the other, and the round trip
            // to VOLTA must give back LITE's rows.
            const std::string other = std::string(destination) == "FB" ? "FBE" : "FB";
            EXPECT_EQ(view.CopyAfresh(other, "novo", "VOLTA", "fonte"), kCopied);
            view.Release();
            EXPECT_EQ(ReadRows("VOLTA", "fonte"), ReadRows("LITE", "fonte"));
        }

        // A character the code page cannot hold is refused naming the field.
        view.lite.Exec("CREATE TABLE outra (id INTEGER PRIMARY KEY, nome VARCHAR(10))");
        // Row 2's Japanese has no CP1252 form.
        view.lite.Exec("INSERT INTO outra VALUES (1, 'Ação'), (2, '日本')");
        EXPECT_EQ(view.CopyAfresh("LITE", "outra", "FB", "novo"),
                  std::string(kCopyFailed) + "Valor inválido para o campo 'NOME'");
        // NOVO keeps rows 1 to 3 from the last successful copy.
        EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(ID) AS VARCHAR(100)) FROM NOVO"), "1,2,3");
    }
    // Without LANGDRIVER, row 1's literal text reads. Row 2's raw bytes, which cp1252 decoded
    // above, are not UTF-8 and fail naming NOME.
    TFbCopyView view;
    view.fb.Exec(
        "CREATE TABLE VELHO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10) CHARACTER SET NONE);"
        "INSERT INTO VELHO VALUES (1, 'Ação');"
        "INSERT INTO VELHO VALUES (2, CAST(x'41E7E36F' AS VARCHAR(10) CHARACTER SET NONE));");
    view.volta.Exec("CREATE TABLE velho (id INTEGER PRIMARY KEY, nome VARCHAR(10))");
    EXPECT_EQ(view.Copy("FBE", "velho", "VOLTA", "velho"),
              std::string(kCopyFailed) + "Valor inválido para o campo 'NOME'");

    // Without a code page the text goes as UTF-8: ten characters may take more
    // bytes than the column has, and are refused, never cut.
    view.lite.Exec("CREATE TABLE longa (id INTEGER PRIMARY KEY, nome VARCHAR(10))");
    // 'Açãozinhas' is ten characters but twelve bytes in UTF-8, with ç and ã taking two each. That
    // is past the ten bytes of VARCHAR(10) NONE.
    view.lite.Exec("INSERT INTO longa VALUES (1, 'Ação'), (2, 'Açãozinhas')");
    EXPECT_EQ(view.CopyAfresh("LITE", "longa", "FB", "velho"),
              std::string(kCopyFailed) + "Valor do campo 'NOME' está fora de faixa");
    // VELHO keeps its two earlier rows.
    EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(ID) AS VARCHAR(100)) FROM VELHO"), "1,2");
}

TEST(FbCopy, ATypeTheDriverDoesNotKnowFailsNamingTheField) {
    TFbCopyView view;
    // VALORES is an INTEGER[3] array. Its one row stays null, and only a non-null value reaching
    // the array is refused.
    view.fb.Exec("CREATE TABLE LISTAS (ID INTEGER NOT NULL PRIMARY KEY, VALORES INTEGER[3]);");
    view.fb.Exec("INSERT INTO LISTAS (ID) VALUES (1);");
    view.fb.Exec("CREATE TABLE COPIA (ID INTEGER NOT NULL PRIMARY KEY, VALORES BLOB);");
    // A null passes: there is no value to guess at.
    EXPECT_EQ(view.Copy("FB", "listas", "FBE", "copia"), kCopied);
    view.lite.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, valores BLOB)");
    view.lite.Exec("INSERT INTO fonte VALUES (1, x'01')");
    EXPECT_EQ(view.CopyAfresh("LITE", "fonte", "FB", "listas"),
              std::string(kCopyFailed) + "Valor inválido para o campo 'VALORES'");
}

TEST(FbCopy, ListsUserTablesOnlyAndKeepsQuotedNames) {
    TFbCopyView view;
    // Views such as VISTA are left out, and the quoted lower-case name comes back as created, not
    // upper-cased.
    view.fb.Exec(
        "CREATE TABLE CLIENTES (ID INTEGER); CREATE TABLE \"minusculas\" (ID INTEGER);"
        "CREATE VIEW VISTA AS SELECT ID FROM CLIENTES;");
    TDatabase db("DbLista", "BancoLista");
    db.SetAliasName("FB");
    db.Open();
    TDatabaseItems items("DbItensLista", "BancoLista");
    items.Open();
    std::vector<std::string> names;
    for (items.First(); !items.Eof(); items.Next()) names.push_back(items.Value(0));
    EXPECT_EQ(names, (std::vector<std::string>{"CLIENTES", "minusculas"}));
}

// This program opens ALVO through DbDes, starts a transaction and empties the table. A copy by
// another program into the same table through the server therefore fails at opening. After the
// rollback, the copy through the embedded engine succeeds and replaces row 9.
TEST(FbCopy, ATableAnotherProgramCopiesIntoIsInUse) {
    TFbCopyView view;
    view.lite.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, nome VARCHAR(10))");
    view.lite.Exec("INSERT INTO fonte VALUES (1, 'um')");
    view.fb.Exec(
        "CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10)); INSERT INTO ALVO VALUES (9, 'velho');");
    // This program's copy transaction holds the table while the other one opens it.
    view.DbDes.SetAliasName("FB");
    view.DbDes.Open();
    view.TabDes.SetTableName("alvo");
    view.TabDes.Open();
    view.DbDes.StartTransaction();
    view.TabDes.EmptyTable();
    EXPECT_EQ(TCopyProcess(TRASLADO_COPY_ONCE, "LITE", "fonte", "FB", "alvo").Message(),
              "Erro ao tentar Abrir Tabelas selecionadas: Tabela em uso: 'ALVO'");
    view.DbDes.Rollback();
    EXPECT_EQ(TCopyProcess(TRASLADO_COPY_ONCE, "LITE", "fonte", "FBE", "alvo").Message(), kCopied);
    EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(NOME) AS VARCHAR(2000)) FROM ALVO"), "um");
}

// Two other programs copy 30,000 rows each into ALVO, one through the server and one embedded. At
// least one must succeed, and the table ends with the rows of a single source.
TEST(FbCopy, TwoProgramsCopyingIntoOneTableLeaveOneSourcesRows) {
    TFbCopyView view;
    for (const char* table : {"fonte_a", "fonte_b"}) {
        view.lite.Exec(std::string("CREATE TABLE ") + table + " (id INTEGER PRIMARY KEY, origem TEXT)");
        view.lite.Exec(std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                                   "INSERT INTO ") +
                       table + " SELECT i, '" + table + "' FROM n");
    }
    view.fb.Exec("CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, ORIGEM VARCHAR(10));");
    {
        // Leaving the block ends both process objects before the table is checked.
        TCopyProcess a(TRASLADO_COPY_ONCE, "LITE", "fonte_a", "FB", "alvo");
        TCopyProcess b(TRASLADO_COPY_ONCE, "LITE", "fonte_b", "FBE", "alvo");
        std::string first = a.Message();
        std::string second = b.Message();
        EXPECT_TRUE(first == kCopied || second == kCopied) << first << " / " << second;
    }
    // One distinct ORIGEM with 30,000 rows means the two sources did not mix.
    EXPECT_EQ(view.fb.Scalar("SELECT COUNT(DISTINCT ORIGEM) || ' ' || COUNT(*) FROM ALVO"), "1 30000");
}

// A TCP relay between the program and the server, whose connections can be
// cut at once, as when the server stops or the network goes, or stalled, as
// when the server stops answering but keeps its sockets open.
class TRelay {
public:
    // Binding to port 0 lets the system choose a free loopback port, which getsockname reads back
    // for Port. The relay thread starts only once the listener is ready.
    explicit TRelay(int serverPort) : m_serverPort(serverPort) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen");
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    // Cuts first so open links are reset, then stops. The thread sees m_stop within one 50 ms poll
    // and is joined before the listener is closed.
    ~TRelay() {
        Cut();
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }
    // Ends every relayed connection with a reset.
    void Cut() { m_cut = true; }
    // Stops passing bytes either way, keeping every socket open.
    void Stall() { m_stalled = true; }
    // Passes bytes again, and the ends that came meanwhile.
    void Resume() { m_stalled = false; }

private:
    // Each pass builds the poll list, waits up to 50 ms, resets every link if Cut was called, and
    // accepts at most one new connection. It then copies whatever is readable from each side to
    // the other.
    void Run() {
        std::vector<std::pair<int, int>> links;
        while (!m_stop) {
            // Index 0 is the listener. Link i's client and server sit at 1 + 2i and 2 + 2i, which
            // the relay loop below relies on.
            std::vector<pollfd> watched = {{m_listener, POLLIN, 0}};
            // A stalled link is not read: what comes waits in the sockets.
            const bool relaying = !m_stalled;
            if (relaying) {
                for (auto [a, b] : links) {
                    watched.push_back({a, POLLIN, 0});
                    watched.push_back({b, POLLIN, 0});
                }
            }
            // The 50 ms timeout bounds how long a change of m_cut, m_stalled or m_stop waits to be
            // seen.
            poll(watched.data(), watched.size(), 50);
            // SO_LINGER on with a zero timeout makes close send a reset rather than an orderly
            // end. m_cut is never cleared, so every later connection is closed at once as well.
            if (m_cut) {
                for (auto [a, b] : links) {
                    linger reset{1, 0};
                    setsockopt(a, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    setsockopt(b, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    close(a);
                    close(b);
                }
                links.clear();
            }
            // After an accept the pass ends, because watched has no entries for the new link and
            // indexing it below would run past the list's end.
            if (watched[0].revents & POLLIN) {
                int client = accept(m_listener, nullptr, nullptr);
                if (client < 0) continue;
                int server = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(static_cast<std::uint16_t>(m_serverPort));
                // A connection that arrives after Cut, or that the server refuses, is closed on
                // both sides.
                if (m_cut || connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                    close(client);
                    close(server);
                    continue;
                }
                links.emplace_back(client, server);
                continue;
            }
            for (std::size_t i = 0; relaying && i < links.size(); ++i) {
                for (int side = 0; side < 2; ++side) {
                    // POLLHUP counts too, so a closed peer is read, returns 0, and is passed on.
                    if (!(watched[1 + 2 * i + side].revents & (POLLIN | POLLHUP))) continue;
                    int from = side == 0 ? links[i].first : links[i].second;
                    int to = side == 0 ? links[i].second : links[i].first;
                    char buffer[65536];
                    ssize_t got = read(from, buffer, sizeof buffer);
                    // End of data or an error on one side becomes a write shutdown toward the
                    // other, passing the end along.
                    if (got <= 0) {
                        shutdown(to, SHUT_WR);
                        continue;
                    }
                    // write may take only part of the buffer, so the loop resends the rest. It
                    // abandons that chunk when write fails.
                    for (ssize_t sent = 0; sent < got;) {
                        ssize_t n = write(to, buffer + sent, static_cast<std::size_t>(got - sent));
                        if (n <= 0) break;
                        sent += n;
                    }
                }
            }
        }
    }

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    // Set by the test thread and read by the relay thread, hence atomic.
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// After 1,000 rows the relay resets both ends, so the copy through RELAY fails partway and ALVO
// keeps its original row.
TEST(FbCopy, AConnectionLostMidCopyLeavesTheOldRows) {
    const auto& server = testsupport::TFbServer::Get();
    TRelay relay(std::stoi(server.port));
    TFbCopyView view;
    // This alias file replaces the view's. It holds only LITE and RELAY, the latter pointing at
    // the same database through the relay's port.
    testsupport::UseAliases(view.dir / "aliases.ini", "[LITE]\nTYPE=SQLITE\nPATH=" + (view.dir / "lite.db").string() +
                                                          "\n[RELAY]\nTYPE=FIREBIRD\nSERVER NAME=127.0.0.1\nPORT=" +
                                                          std::to_string(relay.Port()) +
                                                          "\nDATABASE NAME=" + view.fb.Path() + "\n");
    view.lite.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, nome TEXT)");
    view.lite.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "INSERT INTO fonte SELECT i, 'linha ' || i FROM n");
    view.fb.Exec(
        "CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20)); INSERT INTO ALVO VALUES (1, "
        "'velho');");
    view.onProgress = [&](const copy::TCopyProgress& progress) {
        // Later reports call Cut again, which only sets the flag once more.
        if (progress.rowsCopied > 1000) relay.Cut();
        return true;
    };
    std::string message = view.Copy("LITE", "fonte", "RELAY", "alvo");
    EXPECT_TRUE(message.starts_with(kCopyFailed)) << message;
    view.Release();
    EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(ID || ':' || NOME) AS VARCHAR(2000)) FROM ALVO"), "1:velho");
}

// A server that stops answering in the middle of a copy, the source's or the
// destination's, while keeping the connection open: the copy gives the
// connection up once the server has been silent for the limit, says so, every
// later call fails at once, and the destination keeps its rows.
TEST(FbCopy, AServerThatStopsAnsweringEndsTheCopyWithinTheLimit) {
    testsupport::TSilenceLimit limit(std::chrono::seconds(2));
    const auto& server = testsupport::TFbServer::Get();
    // One pass stalls while Firebird is the source, the other while it is the destination.
    for (bool stallSource : {false, true}) {
        SCOPED_TRACE(stallSource ? "reading the source" : "writing the destination");
        TRelay relay(std::stoi(server.port));
        TFbCopyView view;
        testsupport::UseAliases(view.dir / "aliases.ini",
                                "[LITE]\nTYPE=SQLITE\nPATH=" + (view.dir / "lite.db").string() +
                                    "\n[RELAY]\nTYPE=FIREBIRD\nSERVER NAME=127.0.0.1\nPORT=" +
                                    std::to_string(relay.Port()) + "\nDATABASE NAME=" + view.fb.Path() + "\n");
        // Used only when SQLite is the source.
        const char* rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) ";
        if (stallSource) {
            view.fb.Exec(
                "CREATE TABLE FONTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));"
                "SET TERM ^ ;"
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200000) DO BEGIN "
                "INSERT INTO FONTE VALUES (:I, 'linha ' || :I); I = I + 1; END END^"
                "SET TERM ; ^");
            view.lite.Exec("CREATE TABLE alvo (id INTEGER PRIMARY KEY, nome TEXT)");
            view.lite.Exec("INSERT INTO alvo VALUES (1, 'velho')");
        } else {
            view.lite.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, nome TEXT)");
            view.lite.Exec(std::string(rows) + "INSERT INTO fonte SELECT i, 'linha ' || i FROM n");
            view.fb.Exec(
                "CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));"
                "INSERT INTO ALVO VALUES (1, 'velho');");
        }
        std::chrono::steady_clock::time_point stalledAt;
        view.onProgress = [&](const copy::TCopyProgress& progress) {
            // A default time_point marks that the stall has not happened yet, so the stall happens
            // once, after 1,000 rows.
            if (progress.rowsCopied > 1000 && stalledAt == std::chrono::steady_clock::time_point()) {
                relay.Stall();
                stalledAt = std::chrono::steady_clock::now();
            }
            return true;
        };

        std::string message =
            stallSource ? view.Copy("RELAY", "fonte", "LITE", "alvo") : view.Copy("LITE", "fonte", "RELAY", "alvo");
        // The stall must have happened during the copy, and the copy must end within 10 s of it,
        // room for the 2 s limit.
        ASSERT_NE(stalledAt, std::chrono::steady_clock::time_point());
        EXPECT_LT(std::chrono::steady_clock::now() - stalledAt, std::chrono::seconds(10));
        EXPECT_EQ(message, std::string(kCopyFailed) + "A conexão com o servidor 127.0.0.1 (porta " +
                               std::to_string(relay.Port()) + ") foi perdida: ele não respondeu em 2 segundos");
        // The abandoned connection leaves DbDes with no transaction open.
        EXPECT_FALSE(view.DbDes.InTransaction());
        // The connection given up fails at once, with the same text.
        auto again = std::chrono::steady_clock::now();
        std::string next =
            stallSource ? view.Copy("RELAY", "fonte", "LITE", "alvo") : view.Copy("LITE", "fonte", "RELAY", "alvo");
        // A second copy over the same abandoned connection fails within a second, with the same
        // reason.
        EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(1));
        EXPECT_NE(next.find("foi perdida: ele não respondeu em 2 segundos"), std::string::npos) << next;
        auto closing = std::chrono::steady_clock::now();
        // Closing must not wait on the silent server either.
        view.Release();
        EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
        relay.Resume();
        if (stallSource) {
            EXPECT_EQ(view.lite.Query("SELECT id, nome FROM alvo"),
                      (std::vector<std::vector<std::string>>{{"1", "velho"}}));
        } else {
            EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(ID || ':' || NOME) AS VARCHAR(2000)) FROM ALVO"), "1:velho");
        }
    }
}

// Each entry of /proc/self/task is one thread of this process, so this counts the process's
// threads; it works on Linux only.
std::size_t ThreadCount() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// The watch counts the time of the call under way only: a copy that lasts
// longer than the limit, pausing between its calls, ends well, and so does
// emptying the table it filled; each session's watch ends with the session.
TEST(FbCopy, TheWatchCountsOnlyTheCallUnderWay) {
    testsupport::TSilenceLimit limit(std::chrono::seconds(2));
    TFbCopyView view;
    testsupport::UseAliases(view.dir / "aliases.ini", "[LITE]\nTYPE=SQLITE\nPATH=" + (view.dir / "lite.db").string() +
                                                          "\n[FB]\n" + view.fb.ServerAliasEntries());
    view.lite.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, nome TEXT)");
    view.lite.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
        "INSERT INTO fonte SELECT i, 'linha ' || i FROM n");
    view.fb.Exec("CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));");
    // The client library starts threads of its own with the first attachment.
    EXPECT_EQ(view.Copy("LITE", "fonte", "FB", "alvo"), kCopied);
    view.Release();
    // The baseline is taken once the client library's threads exist and the view's connections are
    // closed.
    const std::size_t threads = ThreadCount();
    bool paused = false;
    view.onProgress = [&](const copy::TCopyProgress& progress) {
        if (progress.rowsCopied > 1000 && !paused) {
            paused = true;
            // A 2.5 s pause inside the copy, longer than the 2 s limit, falls between the copy's
            // calls to the server.
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
        return true;
    };
    EXPECT_EQ(view.Copy("LITE", "fonte", "FB", "alvo"), kCopied);
    EXPECT_TRUE(paused);
    // While the session is open one more thread runs, the watch, and Release ends it.
    EXPECT_EQ(ThreadCount(), threads + 1);
    view.Release();
    EXPECT_EQ(ThreadCount(), threads);
    // The second copy replaced the first one's rows, leaving 50,000.
    EXPECT_EQ(view.fb.Scalar("SELECT COUNT(*) FROM ALVO"), "50000");
}

// The server says nothing while it deletes: emptying a large destination goes
// in runs of its key, each well within the silence limit, where one DELETE of
// every row would take the server longer than the limit and be given up.
TEST(FbCopy, EmptyingALargeTableStaysWithinTheSilenceLimit) {
    TFbCopyView view;
    view.lite.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, nome TEXT)");
    view.lite.Exec("INSERT INTO fonte VALUES (1, 'novo')");
    // A million rows in ALVO make one DELETE of them all slow, and the single new row must replace
    // them.
    view.fb.Exec(
        "CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60));"
        "SET TERM ^ ;"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000000) DO BEGIN "
        "INSERT INTO ALVO VALUES (:I, 'uma linha antiga de texto, a de número ' || :I); I = I + 1; END END^"
        "SET TERM ; ^"
        "SELECT COUNT(*) FROM ALVO;");
    // The limit applies only from here on, so filling the table is not timed.
    testsupport::TSilenceLimit limit(std::chrono::seconds(2));
    EXPECT_EQ(view.Copy("LITE", "fonte", "FB", "alvo"), kCopied);
    view.Release();
    EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(ID || ':' || NOME) AS VARCHAR(2000)) FROM ALVO"), "1:novo");
}

// Another session that locks rows of the table, and keeps its transaction
// open until it goes.
class TLockingSession {
public:
    // Starts isql-fb with its input as a pipe and its output discarded, then sends a SELECT ...
    // WITH LOCK. The one-second sleep gives the session time to take its locks before the test
    // goes on.
    TLockingSession(const TFbDatabase& database, const std::string& table) {
        const auto& server = testsupport::TFbServer::Get();
        m_isql = popen(("isql-fb -q -user " + server.user + " -password " + server.password + " " + server.host + "/" +
                        server.port + ":" + database.Path() + " >/dev/null 2>&1")
                           .c_str(),
                       "w");
        if (!m_isql) throw std::runtime_error("cannot run isql-fb");
        std::fputs(("SELECT * FROM " + table + " WITH LOCK;\n").c_str(), m_isql);
        std::fflush(m_isql);
        sleep(1);
    }
    // ROLLBACK ends the session's transaction and releases its locks; pclose waits for isql-fb to
    // exit.
    ~TLockingSession() {
        std::fputs("ROLLBACK;\n", m_isql);
        pclose(m_isql);
    }

private:
    FILE* m_isql;
};

// A table locked by another session is reported in use without waiting for the lock. That holds
// both when the copy opens the table and when the destination is already open and only the copy's
// transaction must reserve it.
TEST(FbCopy, ATableAnotherSessionLocksIsInUseWithoutAWait) {
    TFbCopyView view;
    view.lite.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, nome VARCHAR(10))");
    view.lite.Exec("INSERT INTO fonte VALUES (1, 'um')");
    view.fb.Exec(
        "CREATE TABLE ALVO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10)); INSERT INTO ALVO VALUES (9, 'velho');");
    {
        // Opening the table meets the other session's lock at once.
        TLockingSession other(view.fb, "ALVO");
        EXPECT_EQ(view.Copy("LITE", "fonte", "FB", "alvo"),
                  "Erro ao tentar Abrir Tabelas selecionadas: Tabela em uso: 'ALVO'");
    }
    // With the other session gone, the copy succeeds and replaces row 9 with row 1.
    EXPECT_EQ(view.Copy("LITE", "fonte", "FB", "alvo"), kCopied);
    {
        // A table already open: the copy's transaction cannot reserve it.
        TLockingSession other(view.fb, "ALVO");
        auto started = std::chrono::steady_clock::now();
        // DbDes stays open from the previous copy, since Release was not called.
        std::string message = view.Copy("LITE", "fonte", "FB", "alvo");
        auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_NE(message.find("Tabela em uso: 'ALVO'"), std::string::npos) << message;
        // The six-second bound shows the conflict is reported rather than waited out.
        EXPECT_LT(waited, std::chrono::seconds(6));
    }
    // The refused copy left the row of the earlier successful copy.
    EXPECT_EQ(view.fb.Scalar("SELECT CAST(LIST(ID || ':' || NOME) AS VARCHAR(2000)) FROM ALVO"), "1:um");
}
