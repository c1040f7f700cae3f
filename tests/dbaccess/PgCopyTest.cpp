#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "PgCopyView.h"
#include "bench/PeakMemory.h"
#include "copy/CopyRun.h"
#include "dbaccess/Engine.h"
#include "support/CopyProcess.h"
#include "support/CopyView.h"
#include "support/PgTestSupport.h"
#include "support/TestSupport.h"

extern char** environ;

using namespace dbaccess;
using testsupport::kCopied;
using testsupport::kCopyFailed;
using testsupport::TCopyProcess;
using testsupport::TPgCopyView;

namespace {

constexpr const char* kOutOfRange = "Erro ao tentar copiar dados: Valor do campo 'v' está fora de faixa";

constexpr const char* kDestinationInUse = "Erro ao tentar Abrir Tabelas selecionadas: Tabela em uso: 'alvo'";

// A column of every mapped type.
constexpr const char* kAllTypes =
    "(id integer PRIMARY KEY, pequeno smallint, inteiro integer, grande bigint, real4 real, "
    "duplo double precision, dinheiro money, decimal2 numeric(12,2), decimal4 numeric(18,4), "
    "largo numeric(30,10), nome varchar(30), sigla char(5), texto text, ativo boolean, dia date, hora time, "
    "momento timestamp, instante timestamptz, dados bytea, codigo uuid)";

// Extremes, accents, separators and zero bytes, the empty values, all nulls, and
// the special floating-point values.
constexpr const char* kAllTypesRows =
    "INSERT INTO todos VALUES "
    "(1, -32768, -2147483648, -9223372036854775808, 1.5, 0.1, -1234.56, -9999999999.99, 1234567890.5678, "
    " 0.1234567891, 'Ação ção ñ ü — 日本', 'ab', E'linha1\\nlinha2\\ttab \\\\ barra\\r', true, '2024-02-29', "
    " '23:59:59.999999', '1999-12-31 23:59:59.123456', '2024-06-30 12:00:00.5+02', '\\x00ff005c0a00', "
    " 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'),"
    "(2, 32767, 2147483647, 9223372036854775807, 3.4028235e38, 1.7976931348623157e308, 0.01, 0.01, -0.0001, "
    " 1e-10, '', '', '', false, '0001-01-01', '00:00:00', '9999-12-31 23:59:59.999999', "
    " '1970-01-01 00:00:00+00', '', '00000000-0000-0000-0000-000000000000'),"
    "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    " NULL, NULL),"
    "(4, 0, 0, 0, 'NaN', '-Infinity', 0, 0, 0, 'NaN', 'x', 'abcde', 'y', NULL, NULL, NULL, NULL, NULL, "
    " '\\x00', NULL)";

}  // namespace

TEST(PgCopy, PostgresToPostgresKeepsEveryValueExactly) {
    TPgCopyView view;
    // Beyond the 15 digits that SQLite keeps: the widest fixed-point value.
    view.ori.Exec(std::string("CREATE TABLE todos ") + kAllTypes + ";" + kAllTypesRows +
                  "; INSERT INTO todos (id, decimal4) VALUES (5, -99999999999999.9999)");
    view.des.Exec(std::string("CREATE TABLE todos ") + kAllTypes + "; INSERT INTO todos (id) VALUES (99)");

    EXPECT_EQ(view.Copy("ORI", "todos", "DES", "todos"), kCopied);
    auto copied = view.des.Query("SELECT * FROM todos ORDER BY id");
    EXPECT_EQ(copied, view.ori.Query("SELECT * FROM todos ORDER BY id"));
    ASSERT_EQ(copied.size(), 5u);
    // The server shows times in its own zone (São Paulo): the instant is the same.
    EXPECT_EQ(copied[0][17], "2024-06-30 07:00:00.5-03");
    EXPECT_EQ(copied[0][18], "\\x00ff005c0a00");
}

TEST(PgCopy, PostgresToSqliteWritesTheValuesAsReadAndTheyComeBack) {
    TPgCopyView view;
    view.ori.Exec(std::string("CREATE TABLE todos ") + kAllTypes + ";" + kAllTypesRows);
    view.lite.Exec(
        "CREATE TABLE todos (id INTEGER PRIMARY KEY, pequeno SMALLINT, inteiro INTEGER, grande BIGINT, real4 REAL, "
        "duplo DOUBLE, dinheiro MONEY, decimal2 NUMERIC(12,2), decimal4 NUMERIC(18,4), largo NUMERIC(30,10), "
        "nome VARCHAR(30), sigla CHAR(5), texto TEXT, ativo BOOLEAN, dia DATE, hora TIME, momento DATETIME, "
        "instante TIMESTAMP, dados BLOB, codigo TEXT)");

    // SQLite cannot hold a NaN (it would store NULL): such a copy is refused and changes nothing.
    EXPECT_EQ(view.Copy("ORI", "todos", "LITE", "todos"),
              "Erro ao tentar copiar dados: Valor inválido para o campo 'real4'");
    EXPECT_EQ(view.lite.Scalar("SELECT count(*) FROM todos"), "0");
    view.ori.Exec("UPDATE todos SET real4 = 0, largo = 0 WHERE id = 4");

    EXPECT_EQ(view.Copy("ORI", "todos", "LITE", "todos"), kCopied);
    auto rows = view.lite.Query("SELECT * FROM todos ORDER BY id");
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::vector<std::string>> expected = {
        {"1",
         "-32768",
         "-2147483648",
         "-9223372036854775808",
         "1.5",
         "0.1",
         "-1234.56",
         "-9999999999.99",
         "1234567890.5678",
         "0.1234567891",
         "Ação ção ñ ü — 日本",
         "ab   ",
         "linha1\nlinha2\ttab \\ barra\r",
         "1",
         "2024-02-29",
         "23:59:59.999999",
         "1999-12-31 23:59:59.123456",
         "2024-06-30 10:00:00.500",
         "x'00ff005c0a00'",
         "NULL"},  // uuid has no counterpart type in SQLite
        {"2",
         "32767",
         "2147483647",
         "9223372036854775807",
         "3.4028235e+38",
         "1.79769313486232e+308",
         "0.01",
         "0.01",
         "-0.0001",
         "1.0e-10",
         "",
         "     ",
         "",
         "0",
         "0001-01-01",
         "00:00:00",
         "9999-12-31 23:59:59.999999",
         "1970-01-01 00:00:00",
         "x''",
         "NULL"},
    };
    EXPECT_EQ(rows[0], expected[0]);
    EXPECT_EQ(rows[1], expected[1]);
    for (std::size_t i = 1; i < rows[2].size(); ++i) EXPECT_EQ(rows[2][i], "NULL") << i;
    EXPECT_EQ(view.lite.Scalar("SELECT duplo FROM todos WHERE id = 4"), "-Inf");

    // And back: every value SQLite holds returns as it left.
    view.des.Exec(std::string("CREATE TABLE todos ") + kAllTypes);
    EXPECT_EQ(view.CopyAfresh("LITE", "todos", "DES", "todos"), kCopied);
    const std::string held =
        "SELECT id, pequeno, inteiro, grande, real4, duplo, dinheiro, decimal2, decimal4, largo, nome, sigla, texto, "
        "ativo, dia, hora, momento, dados FROM todos ORDER BY id";
    EXPECT_EQ(view.des.Query(held), view.ori.Query(held));
    // SQLite keeps an instant as UTC's time, with no zone: it comes back as that time of the server's zone.
    EXPECT_EQ(view.des.Query("SELECT instante::timestamp FROM todos ORDER BY id"),
              view.ori.Query("SELECT instante AT TIME ZONE 'UTC' FROM todos ORDER BY id"));
}

TEST(PgCopy, SqliteToPostgresWritesEveryMappedType) {
    TPgCopyView view;
    view.lite.Exec(
        "CREATE TABLE todos (id INTEGER PRIMARY KEY, pequeno SMALLINT, inteiro INTEGER, grande BIGINT, real4 REAL, "
        "duplo DOUBLE, dinheiro MONEY, decimal2 NUMERIC(12,2), decimal4 NUMERIC(18,4), largo NUMERIC(30,10), "
        "nome VARCHAR(30), sigla CHAR(5), texto TEXT, ativo BOOLEAN, dia DATE, hora TIME, momento DATETIME, "
        "instante TIMESTAMP, dados BLOB);"
        "INSERT INTO todos VALUES (1, -32768, -2147483648, -9223372036854775808, 1.5, 0.1, -1234.56, '-9999999999.99', "
        "'1234567890.5678', 0.1234567891, 'Ação ção ñ ü — 日本', 'ab', 'linha1' || char(10) || 'tab' || char(9) "
        "|| '\\', 1, '2024-02-29', '23:59:59.999999', '1999-12-31 23:59:59.123456', '2024-06-30 10:00:00.5', "
        "x'00ff005c0a00');"
        "INSERT INTO todos (id) VALUES (2);"
        "INSERT INTO todos VALUES (3, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '', '', 0, '0001-01-01', '00:00', "
        "'2000-01-01T00:00', '2000-01-01', x'')");
    view.des.Exec(std::string("CREATE TABLE todos ") + kAllTypes + "; INSERT INTO todos (id) VALUES (99)");

    EXPECT_EQ(view.Copy("LITE", "todos", "DES", "todos"), kCopied);
    auto rows = view.des.Query(
        "SELECT id, pequeno, inteiro, grande, real4, duplo, dinheiro::numeric, decimal2, decimal4, largo, nome, "
        "sigla, texto, ativo, dia, hora, momento, instante::timestamp, dados, codigo FROM todos ORDER BY id");
    const std::vector<std::vector<std::string>> expected = {
        {"1",
         "-32768",
         "-2147483648",
         "-9223372036854775808",
         "1.5",
         "0.1",
         "-1234.56",
         "-9999999999.99",
         "1234567890.5678",
         "0.1234567891",
         "Ação ção ñ ü — 日本",
         "ab   ",
         "linha1\ntab\t\\",
         "t",
         "2024-02-29",
         "23:59:59.999999",
         "1999-12-31 23:59:59.123456",
         "2024-06-30 10:00:00.5",
         "\\x00ff005c0a00",
         "NULL"},
        {"2",    "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
         "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
        {"3",
         "0",
         "0",
         "0",
         "0",
         "0",
         "0.00",
         "0.00",
         "0.0000",
         "0.0000000000",
         "",
         "     ",
         "",
         "f",
         "0001-01-01",
         "00:00:00",
         "2000-01-01 00:00:00",
         "2000-01-01 00:00:00",
         "\\x",
         "NULL"},
    };
    EXPECT_EQ(rows, expected);
}

// Numbers wider than a double or the fixed-point count, extremes included,
// between two columns of one declared type: each arrives digit for digit.
TEST(PgCopy, PostgresNumbersCopyExactlyBetweenColumnsOfOneType) {
    TPgCopyView view;
    const std::string shape =
        "(id integer PRIMARY KEY, livre numeric, fino numeric(20,6), largo numeric(30,4), centenas numeric(3,-2), "
        "miudo numeric(2,5), dinheiro money)";
    view.ori.Exec("CREATE TABLE numeros " + shape +
                  "; INSERT INTO numeros VALUES "
                  "(1, 12345678901234567890, 99999999999999.999999, 99999999999999999999999999.9999, 99900, 0.00099, "
                  " 92233720368547758.07),"
                  "(2, 0.12345678901234567890, -99999999999999.999999, -12345678901234567890123456.1234, -99900, "
                  " -0.00001, -92233720368547758.08),"
                  "(3, 1.50, 0.000001, 922337203685477.5808, 0, 0, 90071992547409.93),"
                  "(4, 'NaN', 'NaN', -922337203685477.5809, 100, 0.00001, 0.01),"
                  "(5, 'Infinity', 1234.5, 0.0001, NULL, NULL, -0.01),"
                  "(6, '-Infinity', NULL, NULL, NULL, NULL, 0),"
                  "(7, 1e-300, 0, 0, 0, 0, NULL),"
                  "(8, -1e300, NULL, NULL, NULL, NULL, NULL)");
    view.des.Exec("CREATE TABLE numeros " + shape + "; INSERT INTO numeros (id) VALUES (99)");

    EXPECT_EQ(view.Copy("ORI", "numeros", "DES", "numeros"), kCopied);
    const std::string all = "SELECT * FROM numeros ORDER BY id";
    EXPECT_EQ(view.des.Query(all), view.ori.Query(all));
    EXPECT_EQ(view.des.Scalar("SELECT livre FROM numeros WHERE id = 3"), "1.50");
}

// Into a numeric with fewer places a number is rounded to them, halves to
// even, by the fixed-point rule, in the binary and the text forms alike.
TEST(PgCopy, NumericIntoFewerPlacesRoundsHalvesToEven) {
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "text forms" : "binary forms");
        UsePlainPaths(plain);
        TPgCopyView view;
        view.ori.Exec(
            "CREATE TABLE casas (id integer PRIMARY KEY, v numeric(10,2));"
            "INSERT INTO casas VALUES (1, 1.25), (2, 1.35), (3, -1.25), (4, 2.45), (5, 0.04)");
        view.des.Exec("CREATE TABLE casas (id integer PRIMARY KEY, v numeric(10,1)); INSERT INTO casas VALUES (99, 9)");
        EXPECT_EQ(view.Copy("ORI", "casas", "DES", "casas"), kCopied);
        EXPECT_EQ(view.des.Query("SELECT id, v FROM casas ORDER BY id"),
                  (std::vector<std::vector<std::string>>{
                      {"1", "1.2"}, {"2", "1.4"}, {"3", "-1.2"}, {"4", "2.4"}, {"5", "0.0"}}));
        UsePlainPaths(false);
    }
}

// PostgreSQL to SQLite and back: a number SQLite holds (as a double or a
// fixed-point count) comes back the same; one it cannot hold is refused on
// the way there, naming the field, and the SQLite table keeps its rows.
TEST(PgCopy, PostgresNumbersRoundTripThroughSqliteOrAreRefused) {
    struct TCase {
        const char* name;
        const char* pgType;
        const char* sqliteType;
        const char* value;
        const char* refusal;  // null when SQLite holds the value
        const char* back;     // how PostgreSQL shows it after the round trip; null: as before
    };
    constexpr const char* kInvalid = "Erro ao tentar copiar dados: Valor inválido para o campo 'v'";
    const TCase cases[] = {
        {"FifteenDigits", "numeric", "NUMERIC", "123456789012345", nullptr, nullptr},
        {"TwentyDigits", "numeric", "NUMERIC", "12345678901234567890", kOutOfRange, nullptr},
        {"TwentyPlaces", "numeric", "REAL", "0.12345678901234567890", kOutOfRange, nullptr},
        {"TrailingZeroIsNotKept", "numeric", "NUMERIC", "1.50", nullptr, "1.5"},
        {"Tiny", "numeric", "REAL", "1e-300", nullptr, nullptr},
        {"NotANumber", "numeric", "REAL", "NaN", kInvalid, nullptr},  // SQLite would store a null
        {"SixPlaces", "numeric(20,6)", "NUMERIC(20,6)", "1234.5", nullptr, nullptr},
        {"LargestOfItsType", "numeric(20,6)", "NUMERIC(20,6)", "99999999999999.999999", kOutOfRange, nullptr},
        {"WideFixedPoint", "numeric(30,4)", "NUMERIC(30,4)", "12345.6789", nullptr, nullptr},
        {"BeyondTheFixedPoint", "numeric(30,4)", "NUMERIC(30,4)", "922337203685477.5808", kOutOfRange, nullptr},
        {"Money", "money", "MONEY", "-1234.56", nullptr, nullptr},
        {"MoneyPastADouble", "money", "MONEY", "90071992547409.93", kOutOfRange, nullptr},
        {"LowestMoney", "money", "MONEY", "-92233720368547758.08", kOutOfRange, nullptr},
        {"Real", "real", "REAL", "0.1", nullptr, nullptr},
        {"LargestReal", "real", "REAL", "3.4028235e38", nullptr, nullptr},
    };
    TPgCopyView view;
    int table = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "n" + std::to_string(++table);
        view.ori.Exec("CREATE TABLE " + name + " (id integer PRIMARY KEY, v " + c.pgType + "); INSERT INTO " + name +
                      " VALUES (1, '" + c.value + "')");
        view.des.Exec("CREATE TABLE " + name + " (id integer PRIMARY KEY, v " + c.pgType + ")");
        view.lite.Exec("CREATE TABLE " + name + " (id INTEGER PRIMARY KEY, v " + c.sqliteType + "); INSERT INTO " +
                       name + " VALUES (99, 7)");
        const std::string value = "SELECT v FROM " + name;
        const auto before = view.lite.Query("SELECT * FROM " + name);

        std::string message = view.CopyAfresh("ORI", name, "LITE", name);
        if (c.refusal) {
            EXPECT_EQ(message, c.refusal);
            EXPECT_EQ(view.lite.Query("SELECT * FROM " + name), before);
            continue;
        }
        ASSERT_EQ(message, kCopied);
        ASSERT_EQ(view.CopyAfresh("LITE", name, "DES", name), kCopied);
        EXPECT_EQ(view.des.Scalar(value), c.back ? c.back : view.ori.Scalar(value));
    }
}

// Into PostgreSQL, a number arrives as it is or not at all: the server would
// round it to the column's places or refuse it with a text of its own.
TEST(PgCopy, NumbersIntoPostgresArriveAsTheyAreOrAreRefused) {
    struct TCase {
        const char* name;
        const char* sqliteType;
        const char* value;  // as SQL
        const char* pgType;
        std::optional<std::string> arrived;  // none when refused as out of range
    };
    const std::string largestDouble = "17976931348623157" + std::string(292, '0');
    const TCase cases[] = {
        {"MorePlacesThanTheColumnKeeps", "REAL", "0.1234567", "numeric(20,6)", std::nullopt},
        {"MoreDigitsThanTheColumnKeeps", "REAL", "1e14", "numeric(20,6)", std::nullopt},
        {"AsManyDigitsAsTheColumnKeeps", "REAL", "99999999999999.9", "numeric(20,6)", "99999999999999.900000"},
        {"NotOnTheHundreds", "NUMERIC(5,0)", "1234", "numeric(3,-2)", std::nullopt},
        {"OnTheHundreds", "NUMERIC(5,0)", "1200", "numeric(3,-2)", "1200"},
        {"FractionOfACent", "MONEY", "0.001", "money", std::nullopt},
        {"Cents", "MONEY", "1234.56", "money", "$1,234.56"},
        {"FixedPointTooWide", "NUMERIC(18,4)", "1234567890123.45", "numeric(12,2)", std::nullopt},
        {"FixedPointRoundedToItsPlaces", "NUMERIC(18,4)", "1.2345", "numeric(12,2)", "1.23"},
        {"DoubleIntoARealThatLosesDigits", "REAL", "0.1000000001", "real", std::nullopt},
        {"DoublePastTheLargestReal", "REAL", "1e39", "real", std::nullopt},
        {"AnyDoubleIntoNumeric", "REAL", "-1.7976931348623157e308", "numeric", "-" + largestDouble},
    };
    TPgCopyView view;
    int table = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "n" + std::to_string(++table);
        // The SQLite file takes the next table only once the engine is off it.
        view.DbOri.Close();
        view.lite.Exec("CREATE TABLE " + name + " (id INTEGER PRIMARY KEY, v " + c.sqliteType + "); INSERT INTO " +
                       name + " VALUES (1, " + c.value + ")");
        view.des.Exec("CREATE TABLE " + name + " (id integer PRIMARY KEY, v " + c.pgType + "); INSERT INTO " + name +
                      " VALUES (99, NULL)");

        std::string message = view.CopyAfresh("LITE", name, "DES", name);
        if (!c.arrived) {
            EXPECT_EQ(message, kOutOfRange);
            EXPECT_EQ(view.des.Scalar("SELECT id FROM " + name), "99");
            continue;
        }
        EXPECT_EQ(message, kCopied);
        EXPECT_EQ(view.des.Scalar("SELECT v FROM " + name), *c.arrived);
    }
}

// Each refusal reaches the message box with the server's text, and the
// destination keeps its old rows; the connection stays fit for the next copy.
TEST(PgCopy, RefusalsShowTheServersTextAndRollBack) {
    struct TCase {
        const char* name;
        const char* destination;  // creates "alvo" holding (1, 'velho'), and what refuses
        const char* source;       // rows for "origem"
        const char* serverText;
    };
    const TCase cases[] = {
        {"ReferencedByAnotherTable",
         "CREATE TABLE alvo (id integer PRIMARY KEY, nome text); INSERT INTO alvo VALUES (1, 'velho');"
         "CREATE TABLE filho (alvo_id integer REFERENCES alvo); INSERT INTO filho VALUES (1);",
         "INSERT INTO origem VALUES (1, 'novo')", "violates foreign key constraint \"filho_alvo_id_fkey\""},
        {"UniqueKeyAlreadyPresent",
         "CREATE TABLE alvo (id integer PRIMARY KEY, nome text UNIQUE); INSERT INTO alvo VALUES (1, 'velho');",
         "INSERT INTO origem VALUES (1, 'igual'), (2, 'igual')",
         "duplicate key value violates unique constraint \"alvo_nome_key\""},
        {"ValueRefused",
         "CREATE TABLE alvo (id integer PRIMARY KEY, nome text CHECK (nome <> 'proibido'));"
         "INSERT INTO alvo VALUES (1, 'velho');",
         "INSERT INTO origem VALUES (1, 'bom'), (2, 'proibido'), (3, 'bom')",
         "violates check constraint \"alvo_nome_check\""},
        {"ValueRefusedDeepInALongCopy",
         "CREATE TABLE alvo (id integer PRIMARY KEY, nome text CHECK (nome <> 'proibido'));"
         "INSERT INTO alvo VALUES (1, 'velho');",
         "INSERT INTO origem SELECT i, CASE WHEN i = 40000 THEN 'proibido' ELSE 'linha ' || i END "
         "FROM generate_series(1, 50000) i",
         "violates check constraint \"alvo_nome_check\""},
        // The rows after the refused one are more than the socket holds ahead of the server.
        {"ValueRefusedEarlyInACopyLongerThanTheSocketHolds",
         "CREATE TABLE alvo (id integer PRIMARY KEY, nome text CHECK (nome <> 'proibido'));"
         "INSERT INTO alvo VALUES (1, 'velho');",
         "INSERT INTO origem SELECT i, CASE WHEN i = 7 THEN 'proibido' ELSE repeat('linha ', 10) || i END "
         "FROM generate_series(1, 300000) i",
         "Failing row contains (7, proibido)."},
        {"RefusedOnlyAtCommit",
         "CREATE TABLE alvo (id integer PRIMARY KEY, nome text, UNIQUE (nome) DEFERRABLE INITIALLY DEFERRED);"
         "INSERT INTO alvo VALUES (1, 'velho');",
         "INSERT INTO origem VALUES (1, 'igual'), (2, 'igual')",
         "duplicate key value violates unique constraint \"alvo_nome_key\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPgCopyView view;
        view.ori.Exec(std::string("CREATE TABLE origem (id integer PRIMARY KEY, nome text);") + c.source);
        view.des.Exec(std::string(c.destination) + "CREATE TABLE livre (id integer, nome text);");

        std::string message = view.Copy("ORI", "origem", "DES", "alvo");
        EXPECT_TRUE(message.starts_with(kCopyFailed)) << message;
        EXPECT_NE(message.find(c.serverText), std::string::npos) << message;
        EXPECT_EQ(view.des.Query("SELECT * FROM alvo"), (std::vector<std::vector<std::string>>{{"1", "velho"}}));
        EXPECT_FALSE(view.DbDes.InTransaction());

        EXPECT_EQ(view.Copy("ORI", "origem", "DES", "livre"), kCopied);
        EXPECT_EQ(view.des.Scalar("SELECT count(*) FROM livre"), view.ori.Scalar("SELECT count(*) FROM origem"));
    }
}

// Names are data: quotes, semicolons, accents and blanks neither break the SQL
// nor reach it, in table and column names alike.
TEST(PgCopy, HostileTableAndColumnNamesCopyAsNames) {
    TPgCopyView view;
    view.ori.Exec(
        "CREATE TABLE \"Orçamento \"\"2024\"\"; DROP TABLE vitima; --\" "
        "(\"Código\" integer PRIMARY KEY, \"nome'); DELETE FROM vitima; --\" text, \"a\\b\" text);"
        "INSERT INTO \"Orçamento \"\"2024\"\"; DROP TABLE vitima; --\" VALUES (1, 'um', 'x'), (2, 'dois', 'y');");
    view.des.Exec(
        "CREATE TABLE vitima (id integer); INSERT INTO vitima VALUES (7);"
        "CREATE SCHEMA \"Vendas\";"
        "CREATE TABLE \"Vendas\".\"x'); DELETE FROM vitima; --\" "
        "(\"CÓDIGO\" integer PRIMARY KEY, \"NOME'); DELETE FROM VITIMA; --\" text, \"A\\B\" text);");

    EXPECT_EQ(
        view.Copy("ORI", "ORÇAMENTO \"2024\"; drop table VITIMA; --", "DES", "vendas.X'); delete from vitima; --"),
        kCopied);
    EXPECT_EQ(view.des.Query("SELECT * FROM \"Vendas\".\"x'); DELETE FROM vitima; --\" ORDER BY 1"),
              (std::vector<std::vector<std::string>>{{"1", "um", "x"}, {"2", "dois", "y"}}));
    EXPECT_EQ(view.des.Scalar("SELECT count(*) FROM vitima"), "1");
    EXPECT_EQ(view.ori.Scalar("SELECT count(*) FROM pg_tables WHERE tablename LIKE 'Or%'"), "1");
}

// Rows stream both ways: memory stays far below what the table takes.
TEST(PgCopy, ALargeTableStreamsWithFlatMemory) {
    TPgCopyView view;
    const char* shape =
        "(id integer PRIMARY KEY, qtd integer, preco double precision, nome varchar(40), "
        "obs text, quando date)";
    view.ori.Exec(std::string("CREATE TABLE grande ") + shape +
                  "; INSERT INTO grande SELECT i, i % 1000, i * 0.25, 'Cliente número ' || i, "
                  "'Observações do pedido ' || i || repeat(' com texto de enchimento', 4), "
                  "date '2000-01-01' + i % 9000 FROM generate_series(1, 300000) i");
    view.des.Exec(std::string("CREATE TABLE grande ") + shape);
    const std::string checksum = "SELECT count(*), md5(string_agg(g::text, '|' ORDER BY id)) FROM grande g";

    long before = bench::PeakResidentKb();
    EXPECT_EQ(view.Copy("ORI", "grande", "DES", "grande"), kCopied);
    long grownKb = bench::PeakResidentKb() - before;
    EXPECT_EQ(view.des.Query(checksum), view.ori.Query(checksum));
    // The table's text alone is over 40 MB.
    EXPECT_LT(grownKb, 16 * 1024);
}

// One large value is held a few times on its way, never once per step: twice
// from SQLite into PostgreSQL (SQLite's read of it and ours), three times where
// SQLite copies it by itself (its read, the pair's function, the new record); a
// PostgreSQL source adds libpq's receive buffer, which grows to the next power
// of two above the row and stays. The value is above glibc's largest threshold
// for mapping blocks of their own, so each copy of it shows in resident memory.
TEST(PgCopy, OneLargeValueIsHeldAFewTimesAtMost) {
    constexpr long kValueKb = 48 * 1000;
    const std::string size = std::to_string(kValueKb * 1000);
    struct TCase {
        const char* source;
        const char* destination;
        double times;  // the value's size, times this, is the most memory may grow
    };
    const TCase cases[] = {
        {"LITE", "DES", 2.5},
        {"LITE", "LITE", 3.3},
        {"ORI", "LITE", 3.5},
        {"ORI", "DES", 3.5},
    };
    TPgCopyView view;
    // The large value comes first: it is the row that pairing the columns looks at
    // and, once copied, the row that opening the destination stands on.
    const std::string large = "replace(hex(zeroblob(" + std::to_string(kValueKb * 500) + ")), '0', 'x')";
    view.lite.Exec("CREATE TABLE grande (id integer, v text); CREATE TABLE alvo (id integer, v text);"
                   "INSERT INTO grande VALUES (1, " + large + "), (2, 'curto'), (3, 'fim')");
    view.ori.Exec("CREATE TABLE grande (id integer, v text); INSERT INTO grande VALUES "
                  "(1, repeat('x', " + size + ")), (2, 'curto'), (3, 'fim')");
    view.des.Exec("CREATE TABLE alvo (id integer, v text)");
    const std::vector<std::vector<std::string>> arrived = {{"1", size}, {"2", "5"}, {"3", "3"}};
    for (const TCase& c : cases) {
        const std::string where = std::string(c.source) + " -> " + c.destination;
        bench::ResetPeakResident();
        const long before = bench::PeakResidentKb();
        EXPECT_EQ(view.CopyAfresh(c.source, "grande", c.destination, "alvo"), kCopied) << where;
        const long grownKb = bench::PeakResidentKb() - before;
        std::printf("%s: memory grew %.2f times the value\n", where.c_str(), double(grownKb) / kValueKb);
        EXPECT_LT(grownKb, static_cast<long>(kValueKb * c.times)) << where;
        const std::string lengths = "SELECT id, length(v) FROM alvo ORDER BY id";
        if (std::string(c.destination) == "LITE") {
            EXPECT_EQ(view.lite.Query(lengths), arrived) << where;
            EXPECT_EQ(view.lite.Scalar("SELECT replace(v, 'x', '') = '' FROM alvo WHERE id = 1"), "1") << where;
        } else {
            EXPECT_EQ(view.des.Query(lengths), arrived) << where;
            EXPECT_EQ(view.des.Scalar("SELECT md5(v) = md5(repeat('x', " + size + ")) FROM alvo WHERE id = 1"), "t") << where;
        }
    }
}

// The source's rows come from one query: the first row, looked at before the
// copy, is where the copy goes on, with no query cancelled and sent again.
TEST(PgCopy, TheSourceIsReadByOneQuery) {
    TPgCopyView view;
    view.ori.Exec("CREATE TABLE lida (id integer, nome text);"
                  "INSERT INTO lida SELECT i, 'nome ' || i FROM generate_series(1, 5000) i");
    view.lite.Exec("CREATE TABLE lida (id integer, nome text)");
    EXPECT_EQ(view.Copy("ORI", "lida", "LITE", "lida"), kCopied);
    // A session's counts reach the server's statistics when it ends.
    view.DbOri.Close();
    std::string scans;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        scans = view.ori.Scalar("SELECT seq_scan FROM pg_stat_user_tables WHERE relname = 'lida'");
    } while (scans == "0" && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(scans, "1");
    EXPECT_EQ(view.lite.Query("SELECT count(*), sum(id), max(nome) FROM lida"),
              (std::vector<std::vector<std::string>>{{"5000", "12502500", "nome 999"}}));
}

// Two programs copying different sources into one table: the first to open it
// holds it until it closes it; the other fails at once and changes nothing,
// and the table ends holding exactly one source's rows.
TEST(PgCopy, TwoProgramsCopyingIntoOneTableLeaveOneSourcesRows) {
    TPgCopyView view;
    view.ori.Exec(
        "CREATE TABLE fonte_a (id integer PRIMARY KEY, origem text);"
        "INSERT INTO fonte_a SELECT i, 'A' FROM generate_series(1, 60000) i;"
        "CREATE TABLE fonte_b (id integer PRIMARY KEY, origem text);"
        "INSERT INTO fonte_b SELECT i, 'B' FROM generate_series(1, 40000) i;"
        "CREATE TABLE fonte_c (id integer PRIMARY KEY, origem text);"
        "INSERT INTO fonte_c SELECT i, 'C' FROM generate_series(1, 20000) i");
    view.des.Exec("CREATE TABLE alvo (id integer PRIMARY KEY, origem text); INSERT INTO alvo VALUES (1, 'velho')");
    const std::string sources = "SELECT origem, count(*) FROM alvo GROUP BY origem";
    using TRows = std::vector<std::vector<std::string>>;

    auto a = std::make_unique<TCopyProcess>(TRASLADO_COPY_ONCE, "ORI", "fonte_a", "DES", "alvo");
    auto b = std::make_unique<TCopyProcess>(TRASLADO_COPY_ONCE, "ORI", "fonte_b", "DES", "alvo");
    const std::string fromA = a->Message();
    const std::string fromB = b->Message();
    ASSERT_TRUE((fromA == kCopied && fromB == kDestinationInUse) || (fromA == kDestinationInUse && fromB == kCopied))
        << fromA << " / " << fromB;
    const bool aWon = fromA == kCopied;
    EXPECT_EQ(view.des.Query(sources), (aWon ? TRows{{"A", "60000"}} : TRows{{"B", "40000"}}));
    (aWon ? b : a).reset();

    // While the winner keeps the table open, this program cannot have it either.
    EXPECT_EQ(view.Copy("ORI", "fonte_c", "DES", "alvo"), kDestinationInUse);
    (aWon ? a : b).reset();
    EXPECT_EQ(view.Copy("ORI", "fonte_c", "DES", "alvo"), kCopied);
    EXPECT_EQ(view.des.Query(sources), (TRows{{"C", "20000"}}));

    // Closing the table gives it up, with the connection still there.
    EXPECT_EQ(TCopyProcess(TRASLADO_COPY_ONCE, "ORI", "fonte_a", "DES", "alvo").Message(), kDestinationInUse);
    view.TabDes.Close();
    EXPECT_EQ(TCopyProcess(TRASLADO_COPY_ONCE, "ORI", "fonte_a", "DES", "alvo").Message(), kCopied);
    EXPECT_EQ(view.des.Query(sources), (TRows{{"A", "60000"}}));
}

// Another session that holds a table, or writes to it without committing:
// the copy stops waiting after a few seconds, says the table is in use and
// leaves the destination as it was.
TEST(PgCopy, ATableAnotherSessionHoldsIsInUseWithinSeconds) {
    struct TCase {
        const char* name;
        bool onSource;        // whose database the other session works on
        const char* holding;  // what it does, inside a transaction it keeps open
        const char* message;
        const char* shape = "";  // more for the source table
    };
    const TCase cases[] = {
        {"DestinationLocked", false, "LOCK TABLE alvo IN ACCESS EXCLUSIVE MODE",
         "Erro ao tentar copiar dados: Tabela em uso: 'alvo'"},
        {"DestinationBeingWritten", false, "INSERT INTO alvo VALUES (2, 'alheio')",
         "Erro ao tentar copiar dados: Tabela em uso: 'alvo'"},
        // Reading the first row is not the copy phase's: its failure reaches the error box.
        {"SourceLocked", true, "LOCK TABLE origem IN ACCESS EXCLUSIVE MODE", "Tabela em uso: 'origem'"},
        // Opening it reads its default and its size, which wait for the lock too.
        {"SourceWithADefaultAndAnEstimateLocked", true, "LOCK TABLE origem IN ACCESS EXCLUSIVE MODE",
         "Erro ao tentar Abrir Tabelas selecionadas: Tabela em uso: 'origem'",
         "ALTER TABLE origem ALTER nome SET DEFAULT 'x'; ANALYZE origem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPgCopyView view;
        view.ori.Exec("CREATE TABLE origem (id integer PRIMARY KEY, nome text); INSERT INTO origem VALUES (5, 'novo')");
        if (*c.shape) view.ori.Exec(c.shape);
        view.des.Exec("CREATE TABLE alvo (id integer PRIMARY KEY, nome text); INSERT INTO alvo VALUES (1, 'velho')");
        testsupport::TPgOtherSession other(c.onSource ? view.ori : view.des);
        other.Exec(std::string("BEGIN; ") + c.holding);

        auto start = std::chrono::steady_clock::now();
        std::string message;
        try {
            message = view.Copy("ORI", "origem", "DES", "alvo");
        } catch (const std::exception& error) {
            message = error.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(message, c.message);
        EXPECT_FALSE(view.DbDes.InTransaction());

        other.Exec("ROLLBACK");
        EXPECT_EQ(view.des.Query("SELECT * FROM alvo"), (std::vector<std::vector<std::string>>{{"1", "velho"}}));
        EXPECT_EQ(view.Copy("ORI", "origem", "DES", "alvo"), kCopied);
    }
}

// Inside the copy's transaction the emptied destination takes no other
// session's rows; readers go on reading its old rows meanwhile.
TEST(PgCopy, AnEmptiedDestinationIsLockedAgainstOtherWritersUntilTheCommit) {
    TPgCopyView view;
    view.des.Exec("CREATE TABLE alvo (id integer PRIMARY KEY, nome text); INSERT INTO alvo VALUES (1, 'velho')");
    view.DbDes.SetAliasName("DES");
    view.TabDes.SetTableName("alvo");
    view.TabDes.Open();
    view.DbDes.StartTransaction();
    view.TabDes.EmptyTable();

    testsupport::TPgOtherSession other(view.des);
    EXPECT_EQ(other.Try("SELECT count(*) FROM alvo"), "");
    other.Exec("SET lock_timeout = '200ms'");
    EXPECT_NE(other.Try("INSERT INTO alvo VALUES (2, 'alheio')").find("lock timeout"), std::string::npos);

    view.DbDes.Rollback();
    EXPECT_EQ(other.Try("INSERT INTO alvo VALUES (2, 'alheio')"), "");
}

// Whatever the outcome of a run, the program left idle holds nothing on either
// table that keeps another session from changing it: no running query, no
// transaction. The tables stay open, and the next run works.
TEST(PgCopy, NoLockIsLeftOnEitherTableAfterARun) {
    struct TCase {
        const char* name;
        const char* destination;  // creates "alvo"
        const char* message;
    };
    const TCase cases[] = {
        // The source's first row holds null in the only field the two share.
        {"NoCompatiblePair", "CREATE TABLE alvo (nome text) WITH (autovacuum_enabled = off)",
         "Tabelas sem campos correspondentes ou os campos da origem estão vazios."},
        {"RefusedDeepInTheCopy",
         "CREATE TABLE alvo (id integer, nome text CHECK (nome <> 'linha 150000')) WITH (autovacuum_enabled = off)",
         nullptr},
        {"Copied", "CREATE TABLE alvo (id integer, nome text) WITH (autovacuum_enabled = off)", kCopied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPgCopyView view;
        // Large enough that the server cannot hand the whole read over at once; the
        // server's own vacuuming would hold the tables for a while after the writes.
        view.ori.Exec(
            "CREATE TABLE origem (id integer PRIMARY KEY, nome text) WITH (autovacuum_enabled = off);"
            "INSERT INTO origem SELECT i, CASE WHEN i > 1 THEN 'linha ' || i END || repeat('.', 100) "
            "FROM generate_series(1, 200000) i;"
            "UPDATE origem SET nome = 'linha 150000' WHERE id = 150000");
        view.des.Exec(c.destination);

        std::string message = view.Copy("ORI", "origem", "DES", "alvo");
        if (c.message)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_TRUE(message.starts_with(kCopyFailed)) << message;
        EXPECT_TRUE(view.TabOri.Active());
        EXPECT_TRUE(view.TabDes.Active());

        EXPECT_EQ(testsupport::TPgOtherSession(view.ori).ProbeLocks("origem"), "");
        EXPECT_EQ(testsupport::TPgOtherSession(view.des).ProbeLocks("alvo"), "");
        view.des.Exec("ALTER TABLE alvo ADD COLUMN extra integer");
    }
}
