#include <gtest/gtest.h>

#include "copy/CopyRun.h"
#include "support/CopyView.h"
#include "support/DbfWriter.h"
#include "support/PgTestSupport.h"
#include "support/TestSupport.h"

using namespace dbaccess;
using testsupport::TDbfField;
using testsupport::TDbfWriter;
using testsupport::TDbtWriter;

namespace {

// The dialog's side of a copy: a folder of dBASE tables (alias PASTA) and an
// SQLite file (alias BANCO), with a message box that records what it shows.
class TDbaseCopyView : public testsupport::TCopyViewStub {
public:
    testsupport::TTempDir dir;
    testsupport::TSqliteFile sqlite{dir / "banco.db"};

    TDbaseCopyView() {
        std::filesystem::create_directory(dir / "pasta");
        testsupport::UseAliases(dir / "aliases.ini", "[PASTA]\nTYPE=STANDARD\nPATH=" + (dir / "pasta").string() +
                                                         "\n[BANCO]\nTYPE=SQLITE\nPATH=" + (dir / "banco.db").string() +
                                                         "\n");
    }
    std::filesystem::path Folder(const std::string& name) const { return dir / "pasta" / name; }
};

// The same with a database of the private PostgreSQL server (alias PG).
class TDbasePgCopyView : public testsupport::TCopyViewStub {
public:
    testsupport::TTempDir dir;
    testsupport::TPgDatabase pg;

    TDbasePgCopyView() {
        std::filesystem::create_directory(dir / "pasta");
        testsupport::UseAliases(dir / "aliases.ini", "[PASTA]\nTYPE=STANDARD\nPATH=" + (dir / "pasta").string() +
                                                         "\n[PG]\n" + pg.AliasEntries());
    }
    // The database goes with the member above: disconnect before it is dropped.
    ~TDbasePgCopyView() { DbDes.Close(); }
    std::filesystem::path Folder(const std::string& name) const { return dir / "pasta" / name; }
};

constexpr const char* kCopied = "Cópia de dados executada com sucesso.";

// A field of every type the driver maps, in Windows 1252: text (Clipper's long
// one too), whole numbers, decimals, 64-bit integers, fixed point of two and of
// four places, decimals with many places, floats, logicals, dates and memos.
// The last row is blank or starred, so every field reads as null.
void SaveEveryType(const std::filesystem::path& folder, const std::vector<std::vector<std::string>>& rows) {
    auto memos = TDbtWriter::DbaseIII();
    TDbfWriter table({{"TEXTO", 'C', 20},
                      {"LONGO", 'C', 300},
                      {"INTEIRO", 'N', 9},
                      {"VALOR", 'N', 12, 2},
                      {"NUMERO", 'N', 15},
                      {"GRANDE", 'N', 20},
                      {"FIXO2", 'N', 20, 2},
                      {"FIXO4", 'N', 20, 4},
                      {"MUITAS", 'N', 20, 6},
                      {"FLUT", 'F', 20, 10},
                      {"ATIVO", 'L', 1},
                      {"DIA", 'D', 8},
                      {"OBS", 'M', 10}},
                     0x83, 0x57);
    for (auto row : rows) {
        row.back() = row.back().empty() ? "" : memos.Add(row.back());
        table.Add(row);
    }
    table.Add({"", "", "*********", "************", "", "********************", "*****", "", "", "", "?", "", ""});
    table.Save(folder / "TODOS.DBF");
    memos.Save(folder / "TODOS.DBT");
}

const std::string kLongText = std::string(299, 'L') + "\xE9";

}  // namespace

TEST(DbaseCopy, EveryMappedTypeCopiesIntoSqliteExactly) {
    TDbaseCopyView view;
    SaveEveryType(view.Folder(""),
                  {{"A\xE7\xE3o \x80", kLongText, "-99999999", "1234567.89", "999999999999999", "1234567890123456789",
                    "12345678901234.5", "-0.0001", "-12345678.123456", "0.1234567890", "T", "20240229",
                    "Observa\xE7\xE3o\r\nlinha"},
                   {"  lado", "x", "999999999", "-0.01", "-1", "-9223372036854775808", "922337203685477",
                    "99999999999.9999", "0.000001", "1E-10", "f", "00010101", "m"}});
    view.sqlite.Exec(
        "CREATE TABLE todos (texto VARCHAR(20), longo VARCHAR(300), inteiro INTEGER, valor DOUBLE, numero DOUBLE,"
        " grande BIGINT, fixo2 DECIMAL(20,2), fixo4 DECIMAL(20,4), muitas DOUBLE, flut DOUBLE, ativo BOOLEAN,"
        " dia DATE, obs TEXT); INSERT INTO todos (inteiro) VALUES (99)");

    EXPECT_EQ(view.Copy("PASTA", "todos", "BANCO", "todos"), kCopied);
    auto rows = view.sqlite.Query("SELECT * FROM todos ORDER BY rowid");
    const std::vector<std::vector<std::string>> expected = {
        {"Ação €", std::string(299, 'L') + "é", "-99999999", "1234567.89", "999999999999999.0", "1234567890123456789",
         "12345678901234.5", "-0.0001", "-12345678.123456", "0.123456789", "1", "2024-02-29", "Observação\r\nlinha"},
        {"  lado", "x", "999999999", "-0.01", "-1.0", "-9223372036854775808", "922337203685477", "99999999999.9999",
         "1.0e-06", "1.0e-10", "0", "0001-01-01", "m"},
        std::vector<std::string>(13, "NULL"),
    };
    EXPECT_EQ(rows, expected);
    // The nearest doubles and the exact integers, not just their short text.
    EXPECT_EQ(view.sqlite.Scalar(
                  "SELECT count(*) FROM todos WHERE valor IN (1234567.89, -0.01) AND numero IN (999999999999999, -1)"
                  " AND grande IN (1234567890123456789, -9223372036854775808)"
                  " AND fixo2 IN (12345678901234.5, 922337203685477) AND fixo4 IN (-0.0001, 99999999999.9999)"
                  " AND muitas IN (-12345678.123456, 0.000001) AND flut IN (0.123456789, 1e-10)"),
              "2");
}

TEST(DbaseCopy, EveryMappedTypeCopiesIntoPostgresqlExactly) {
    TDbasePgCopyView view;
    // Beyond the 15 digits of a double: the server keeps every digit.
    SaveEveryType(view.Folder(""), {{"A\xE7\xE3o \x80", kLongText, "-99999999", "1234567.89", "999999999999999",
                                     "1234567890123456789", "-922337203685477.58", "-99999999999999.9999",
                                     "-12345678.123456", "0.1234567890", "T", "20240229", "Observa\xE7\xE3o\r\nlinha"},
                                    {"  lado", "x", "999999999", "-0.01", "-1", "9223372036854775807", "0.01", "0.0001",
                                     "0.000001", "1E-10", "f", "00010101", "m"}});
    view.pg.Exec(
        "CREATE TABLE todos (texto varchar(20), longo varchar(300), inteiro integer, valor double precision,"
        " numero double precision, grande bigint, fixo2 numeric(18,2), fixo4 numeric(18,4),"
        " muitas double precision, flut double precision, ativo boolean, dia date, obs text);"
        " INSERT INTO todos (inteiro) VALUES (99)");

    EXPECT_EQ(view.Copy("PASTA", "todos", "PG", "todos"), kCopied);
    // The server writes each double in its shortest exact form.
    auto rows = view.pg.Query("SELECT * FROM todos ORDER BY inteiro NULLS LAST");
    const std::vector<std::vector<std::string>> expected = {
        {"Ação €", std::string(299, 'L') + "é", "-99999999", "1234567.89", "999999999999999", "1234567890123456789",
         "-922337203685477.58", "-99999999999999.9999", "-12345678.123456", "0.123456789", "t", "2024-02-29",
         "Observação\r\nlinha"},
        {"  lado", "x", "999999999", "-0.01", "-1", "9223372036854775807", "0.01", "0.0001", "1e-06", "1e-10", "f",
         "0001-01-01", "m"},
        std::vector<std::string>(13, "NULL"),
    };
    EXPECT_EQ(rows, expected);
}

// A number that no kind holds exactly is refused, naming the field, and the
// destination keeps its rows.
TEST(DbaseCopy, ANumberNoKindHoldsExactlyFailsTheCopyAndChangesNothing) {
    struct TCase {
        const char* name;
        TDbfField field;
        std::string stored;
        const char* column;  // the destination's declared type
    };
    const TCase cases[] = {
        {"WholeNumberPastSixtyFourBits", {"V", 'N', 20}, "99999999999999999999", "BIGINT"},
        {"FixedPointPastItsRange", {"V", 'N', 20, 2}, "9999999999999999.99", "DECIMAL(20,2)"},
        {"ManyPlacesPastADouble", {"V", 'N', 24, 8}, "-1234567890.12345678", "DOUBLE"},
    };
    for (const auto& c : cases) {
        TDbaseCopyView view;
        TDbfWriter({c.field}).Add({"1"}).Add({c.stored}).Save(view.Folder("t.dbf"));
        view.sqlite.Exec(std::string("CREATE TABLE t (v ") + c.column + "); INSERT INTO t VALUES (7)");
        EXPECT_EQ(view.Copy("PASTA", "t", "BANCO", "t"),
                  "Erro ao tentar copiar dados: Valor do campo 'V' está fora de faixa")
            << c.name;
        EXPECT_EQ(view.sqlite.Query("SELECT count(*), min(v = 7) FROM t"),
                  (std::vector<std::vector<std::string>>{{"1", "1"}}))
            << c.name;
    }
}

TEST(DbaseCopy, CopiesAFolderTableIntoSqliteWithExactValues) {
    TDbaseCopyView view;
    auto memos = TDbtWriter::DbaseIII();
    std::string memo = memos.Add("Observa\x87\xC6o\r\nsegunda linha");
    // Code page 850 from the language driver byte: "Conceição" and "São Paulo".
    TDbfWriter({{"CODIGO", 'N', 9},
                {"NOME", 'C', 20},
                {"SALDO", 'N', 12, 2},
                {"ATIVO", 'L', 1},
                {"NASCEU", 'D', 8},
                {"OBS", 'M', 10},
                {"CIDADE", 'C', 15}},
               0x83, 0x02)
        .Add({"1", "Concei\x87\xC6o", "1234567.89", "T", "19800615", memo, "S\xC6o Paulo"})
        .AddDeleted({"2", "Apagado", "1", "F", "20000101", "", ""})
        .Add({"3", "", "", "?", "", "", ""})
        .Add({"-4", "Zo\x89", "-0.01", "f", "20240229", "", "Rio"})
        .Save(view.Folder("CLIENTES.DBF"));
    memos.Save(view.Folder("CLIENTES.DBT"));
    view.sqlite.Exec(
        "CREATE TABLE clientes (codigo INTEGER, nome VARCHAR(20), saldo DOUBLE, ativo BOOLEAN, nasceu DATE,"
        " obs TEXT, cidade VARCHAR(40)); INSERT INTO clientes (codigo) VALUES (99)");

    view.Copy("PASTA", "clientes", "BANCO", "clientes");

    EXPECT_EQ(view.messages, (std::vector<std::string>{"Cópia de dados executada com sucesso."}));
    auto rows = view.sqlite.Query(
        "SELECT codigo, nome, saldo, ativo, nasceu, obs, cidade, typeof(codigo), typeof(saldo)"
        " FROM clientes ORDER BY rowid");
    std::vector<std::vector<std::string>> expected = {
        {"1", "Conceição", "1234567.89", "1", "1980-06-15", "Observação\r\nsegunda linha", "São Paulo", "integer",
         "real"},
        {"3", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "integer", "null"},
        {"-4", "Zoë", "-0.01", "0", "2024-02-29", "NULL", "Rio", "integer", "real"},
    };
    EXPECT_EQ(rows, expected);
    // The nearest doubles, not just their short text.
    EXPECT_EQ(view.sqlite.Scalar("SELECT count(*) FROM clientes WHERE saldo IN (1234567.89, -0.01)"), "2");
}

TEST(DbaseCopy, CopyIntoAFolderEndsWithTheIsolationRefusalAndLeavesTheFilesAsTheyWere) {
    TDbaseCopyView view;
    auto memos = TDbtWriter::DbaseIV(512);
    std::string memo = memos.Add("antigo");
    TDbfWriter({{"CODIGO", 'N', 9}, {"NOME", 'C', 20}, {"OBS", 'M', 10}}, 0x8B)
        .Add({"7", "Antigo", memo})
        .Save(view.Folder("Destino.dbf"));
    memos.Save(view.Folder("Destino.dbt"));
    std::string dbfBefore = testsupport::ReadFileBytes(view.Folder("Destino.dbf"));
    std::string dbtBefore = testsupport::ReadFileBytes(view.Folder("Destino.dbt"));
    view.sqlite.Exec(
        "CREATE TABLE origem (codigo INTEGER, nome VARCHAR(20), obs TEXT);"
        " INSERT INTO origem VALUES (1, 'Novo', 'novo memo'), (2, 'Outro', NULL)");

    view.Copy("BANCO", "origem", "PASTA", "destino");

    EXPECT_EQ(view.messages, (std::vector<std::string>{
                                 "Erro ao tentar copiar dados: DbDes: O nível de isolamento da transação deve ser "
                                 "dirty read para os banco de dados locais"}));
    view.TabDes.Close();
    EXPECT_EQ(testsupport::ReadFileBytes(view.Folder("Destino.dbf")), dbfBefore);
    EXPECT_EQ(testsupport::ReadFileBytes(view.Folder("Destino.dbt")), dbtBefore);
}
