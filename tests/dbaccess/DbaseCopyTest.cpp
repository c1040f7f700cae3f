/*
 * Checks copies from a folder of dBASE-family tables into SQLite and PostgreSQL, and checks that a
 * copy into such a folder is refused. Each test writes .dbf files and their memo files with
 * TDbfWriter and TDbtWriter, and creates a destination table holding an old row. It then runs the
 * dialog stub's Copy, which returns the message shown, and compares the rows read back as text.
 * After a successful copy the old row is gone and only the source's live rows remain. After a
 * failure, the destination keeps exactly what it had.
 */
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
    // Declared before sqlite: members are built in declaration order, and sqlite's file path is
    // taken from dir.
    testsupport::TTempDir dir;
    testsupport::TSqliteFile sqlite{dir / "banco.db"};

    TDbaseCopyView() {
        std::filesystem::create_directory(dir / "pasta");
        // PASTA is the folder of tables and BANCO the SQLite file; both live inside the temporary
        // folder.
        testsupport::UseAliases(dir / "aliases.ini", "[PASTA]\nTYPE=STANDARD\nPATH=" + (dir / "pasta").string() +
                                                         "\n[BANCO]\nTYPE=SQLITE\nPATH=" + (dir / "banco.db").string() +
                                                         "\n");
    }
    // Folder("") gives the folder itself, used where one call saves several files there.
    std::filesystem::path Folder(const std::string& name) const { return dir / "pasta" / name; }
};

// The same with a database of the private PostgreSQL server (alias PG).
class TDbasePgCopyView : public testsupport::TCopyViewStub {
public:
    testsupport::TTempDir dir;
    // Built after dir and, in reverse order, destroyed before it.
    testsupport::TPgDatabase pg;

    TDbasePgCopyView() {
        std::filesystem::create_directory(dir / "pasta");
        // The PG alias entries come from the server object, so the alias reaches that database.
        testsupport::UseAliases(dir / "aliases.ini", "[PASTA]\nTYPE=STANDARD\nPATH=" + (dir / "pasta").string() +
                                                         "\n[PG]\n" + pg.AliasEntries());
    }
    // The database goes with the member above: disconnect before it is dropped.
    ~TDbasePgCopyView() { DbDes.Close(); }
    std::filesystem::path Folder(const std::string& name) const { return dir / "pasta" / name; }
};

// The text Copy returns when the copy succeeds.
constexpr const char* kCopied = "Cópia de dados executada com sucesso.";

// A field of every type the driver maps, in Windows 1252: text (Clipper's long
// one too), whole numbers, decimals, 64-bit integers, fixed point of two and of
// four places, decimals with many places, floats, logicals, dates and memos.
// The last row is blank or starred, so every field reads as null.
void SaveEveryType(const std::filesystem::path& folder, const std::vector<std::vector<std::string>>& rows) {
    // Memos are added first. Each row's last field is swapped for the reference that Add returns,
    // and an empty memo stays empty.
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
    // Taken by value, so swapping the memo field leaves the caller's rows untouched.
    for (auto row : rows) {
        row.back() = row.back().empty() ? "" : memos.Add(row.back());
        table.Add(row);
    }
    // Each field of this row reads as null, which gives the all-NULL last row that both tests
    // expect.
    table.Add({"", "", "*********", "************", "", "********************", "*****", "", "", "", "?", "", ""});
    table.Save(folder / "TODOS.DBF");
    memos.Save(folder / "TODOS.DBT");
}

// Exactly fills the 300-wide LONGO field; the last byte comes out converted in the expected rows.
const std::string kLongText = std::string(299, 'L') + "\xE9";

// Binary contents with NULs, 0x1A and high bytes, and their hex.
const std::string kPicture = std::string("\x89PNG\r\n\x1A\n\0\0", 10) + std::string(100, '\xFF');
// The first 20 hex digits stand for kPicture's ten leading bytes, followed by "ff" once for each
// of its 100 trailing bytes.
const std::string kPictureHex = "89504e470d0a1a0a0000" + [] {
    std::string hex;
    for (int i = 0; i < 100; ++i) hex += "ff";
    return hex;
}();

// One table of each flavour beyond dBASE III and IV, each with a row of values,
// a deleted row and a row of nulls and blanks: Visual FoxPro (every type, with
// its _NullFlags and .fpt), dBASE 7 (its binary types, 32-character names, the
// language driver name, .dbt), FoxPro 2.x (code page 850, .fpt) and FoxBASE.
void SaveEveryFlavour(const std::filesystem::path& folder) {
    using testsupport::kVfpAutoInc;
    using testsupport::kVfpBinary;
    using testsupport::kVfpNullable;
    // One memo file holds both a text memo, through Add, and binary contents, through AddBinary.
    auto vfpMemos = TDbtWriter::FoxPro(64);
    std::string note = vfpMemos.Add("Observa\xE7\xE3o\r\nlinha 2");
    std::string picture = vfpMemos.AddBinary(kPicture);
    // The third row's index list marks fields 1, 2, 5, 6, 8 and 12 as null; these are the fields
    // declared with kVfpNullable. PESO has no such flag, so its blank reads as 0, which gives the
    // "0.0" and "0" expected instead of NULL.
    TDbfWriter({{"ID", 'I', 4, 0, kVfpAutoInc},
                {"NOME", 'C', 20, 0, kVfpNullable},
                {"APELIDO", 'V', 10, 0, kVfpNullable},
                {"CODIGO", 'N', 5},
                {"PESO", 'B', 8, 2},
                {"QTD", 'I', 4, 0, kVfpNullable},
                {"PRECO", 'Y', 8, 4, kVfpNullable},
                {"DIA", 'D', 8},
                {"QUANDO", 'T', 8, 0, kVfpNullable},
                {"ATIVO", 'L', 1},
                {"OBS", 'M', 4},
                {"FOTO", 'W', 4},
                {"CHAVE", 'Q', 6, 0, kVfpNullable},
                {"SENHA", 'C', 6, 0, kVfpBinary}},
               0x32, 0x03)
        .Add({"1", "Jos\xE9 da Silva", "Z\xE9", "42", "-1.5", "-7", "-1234.5678", "20240229", "2024-02-29 13:45:07.123",
              "T", note, picture, std::string("\0\x01\xFF", 3), std::string("ab\0\xFF", 4)})
        .AddDeleted({"9", "Apagado", "x", "1", "1", "1", "1", "20000101", "2000-01-01", "F", "", "", "", ""})
        .Add({"2", "", "", "", "", "", "", "", "", "", "", "", "", ""}, {1, 2, 5, 6, 8, 12})
        .Save(folder / "vfp.dbf");
    vfpMemos.Save(folder / "vfp.fpt");

    // The dBASE 7 table keeps its text note and its picture in one memo file.
    auto dbase7Memos = TDbtWriter::DbaseIV(512);
    std::string dbase7Note = dbase7Memos.Add("Observa\x87\xC6o");
    std::string dbase7Picture = dbase7Memos.Add(kPicture);
    // Its first field name runs well past ten characters and must reach the destination column of
    // the same long name.
    TDbfWriter({{"CODIGO_DO_CLIENTE_NO_SISTEMA", '+', 4},
                {"NOME", 'C', 20},
                {"SALDO", 'O', 8},
                {"QTD", 'I', 4},
                {"MOMENTO", '@', 8},
                {"VALOR", 'N', 20, 4},
                {"OBS", 'M', 10},
                {"FOTO", 'B', 10}},
               0x8C, 0x00)
        .LanguageDriverName("DB850PT0")
        .Add({"1", "Concei\x87\xC6o", "-1234.5", "-2147483647", "2000-08-16 17:21:41.310", "-1234567890.1234",
              dbase7Note, dbase7Picture})
        .AddDeleted({"9", "x", "1", "1", "2000-01-01", "1", "", ""})
        .Add({"2", "", "", "", "", "", "", ""})
        .Save(folder / "sete.dbf");
    dbase7Memos.Save(folder / "sete.dbt");

    // The FoxPro 2.x table keeps its picture in a 'G' field of the memo file.
    auto foxMemos = TDbtWriter::FoxPro(512);
    std::string foxNote = foxMemos.Add("S\xC6o Paulo\r\nCentro");
    std::string foxPicture = foxMemos.AddBinary(kPicture);
    TDbfWriter({{"NOME", 'C', 10}, {"SALDO", 'N', 12, 2}, {"NASCEU", 'D', 8}, {"OBS", 'M', 10}, {"FIG", 'G', 10}}, 0xF5,
               0x02)
        .Add({"A\x87\xC6o", "1234567.89", "19800615", foxNote, foxPicture})
        .AddDeleted({"x", "1", "20000101", "", ""})
        .Add({"", "", "", "", ""})
        .Save(folder / "fox.dbf");
    foxMemos.Save(folder / "fox.fpt");

    // A table with no memo file. "6.000" reads as 6, and a blank number with only its point reads
    // as null.
    TDbfWriter({{"NOME", 'C', 10}, {"SALARIO", 'N', 8, 3}}, 0x02)
        .Add({"Joe", "6.000"})
        .AddDeleted({"x", "1.000"})
        .Add({"", "    .   "})
        .Save(folder / "foxbase.dbf");
}

// Each table of SaveEveryFlavour with the table that receives it and the rows
// that are there after the copy, read back by `select`.
struct TFlavourCopy {
    // The table name, which is used both in the folder and in the destination.
    const char* table;
    // Destination DDL; the test appends one old row made from the column defaults.
    std::string create;
    // Query whose order makes the read-back rows comparable.
    std::string select;
    // Expected rows, rendered as text by the destination's own Query.
    std::vector<std::vector<std::string>> rows;
};

}  // namespace

TEST(DbaseCopy, EveryMappedTypeCopiesIntoSqliteExactly) {
    TDbaseCopyView view;
    SaveEveryType(view.Folder(""),
                  {{"A\xE7\xE3o \x80", kLongText, "-99999999", "1234567.89", "999999999999999", "1234567890123456789",
                    "12345678901234.5", "-0.0001", "-12345678.123456", "0.1234567890", "T", "20240229",
                    "Observa\xE7\xE3o\r\nlinha"},
                   {"  lado", "x", "999999999", "-0.01", "-1", "-9223372036854775808", "922337203685477",
                    "99999999999.9999", "0.000001", "1E-10", "f", "00010101", "m"}});
    // The old row with inteiro 99 must be gone after the copy, since it does not appear in
    // expected.
    view.sqlite.Exec(
        "CREATE TABLE todos (texto VARCHAR(20), longo VARCHAR(300), inteiro INTEGER, valor DOUBLE, numero DOUBLE,"
        " grande BIGINT, fixo2 DECIMAL(20,2), fixo4 DECIMAL(20,4), muitas DOUBLE, flut DOUBLE, ativo BOOLEAN,"
        " dia DATE, obs TEXT); INSERT INTO todos (inteiro) VALUES (99)");

    EXPECT_EQ(view.Copy("PASTA", "todos", "BANCO", "todos"), kCopied);
    // rowid order is the order in which the rows were inserted.
    auto rows = view.sqlite.Query("SELECT * FROM todos ORDER BY rowid");
    // Read-back forms: 999999999999999 into DOUBLE reads "999999999999999.0", "1E-10" reads
    // "1.0e-10", "0.1234567890" reads "0.123456789", "f" reads 0 and "00010101" reads
    // "0001-01-01".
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
    // Fixed-point columns are numeric(18,2) and numeric(18,4) here, which the values written above
    // must fit.
    view.pg.Exec(
        "CREATE TABLE todos (texto varchar(20), longo varchar(300), inteiro integer, valor double precision,"
        " numero double precision, grande bigint, fixo2 numeric(18,2), fixo4 numeric(18,4),"
        " muitas double precision, flut double precision, ativo boolean, dia date, obs text);"
        " INSERT INTO todos (inteiro) VALUES (99)");

    EXPECT_EQ(view.Copy("PASTA", "todos", "PG", "todos"), kCopied);
    // The server writes each double in its shortest exact form.
    auto rows = view.pg.Query("SELECT * FROM todos ORDER BY inteiro NULLS LAST");
    // PostgreSQL shows booleans as "t" and "f", and writes 0.000001 as "1e-06".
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
    // Each case stores a value that no destination kind can hold exactly.
    const TCase cases[] = {
        {"WholeNumberPastSixtyFourBits", {"V", 'N', 20}, "99999999999999999999", "BIGINT"},
        {"FixedPointPastItsRange", {"V", 'N', 20, 2}, "9999999999999999.99", "DECIMAL(20,2)"},
        {"ManyPlacesPastADouble", {"V", 'N', 24, 8}, "-1234567890.12345678", "DOUBLE"},
    };
    for (const auto& c : cases) {
        TDbaseCopyView view;
        // The first row, "1", fits, so the refusal comes from the second row partway through the
        // copy.
        TDbfWriter({c.field}).Add({"1"}).Add({c.stored}).Save(view.Folder("t.dbf"));
        // The single old row, 7, which must survive the failed copy.
        view.sqlite.Exec(std::string("CREATE TABLE t (v ") + c.column + "); INSERT INTO t VALUES (7)");
        EXPECT_EQ(view.Copy("PASTA", "t", "BANCO", "t"),
                  "Erro ao tentar copiar dados: Valor do campo 'V' está fora de faixa")
            << c.name;
        // A count of 1 with min(v = 7) of 1 means the table holds the old row and nothing else.
        EXPECT_EQ(view.sqlite.Query("SELECT count(*), min(v = 7) FROM t"),
                  (std::vector<std::vector<std::string>>{{"1", "1"}}))
            << c.name;
    }
}

TEST(DbaseCopy, CopiesAFolderTableIntoSqliteWithExactValues) {
    TDbaseCopyView view;
    auto memos = TDbtWriter::DbaseIII();
    // The memo text is stored in the code page taken from the language driver byte, as are the
    // rows below it.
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
    // cidade is declared wider than the source field; the old row 99 is expected to be replaced.
    view.sqlite.Exec(
        "CREATE TABLE clientes (codigo INTEGER, nome VARCHAR(20), saldo DOUBLE, ativo BOOLEAN, nasceu DATE,"
        " obs TEXT, cidade VARCHAR(40)); INSERT INTO clientes (codigo) VALUES (99)");

    view.Copy("PASTA", "clientes", "BANCO", "clientes");

    // Exactly one message, and it is the success text.
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Cópia de dados executada com sucesso."}));
    auto rows = view.sqlite.Query(
        "SELECT codigo, nome, saldo, ativo, nasceu, obs, cidade, typeof(codigo), typeof(saldo)"
        " FROM clientes ORDER BY rowid");
    // The deleted row 2 is skipped. Row 3's blanks and '?' read as null, so typeof(saldo) is
    // "null". "f" gives 0, and the DOUBLE saldo is stored as real.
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
    // Byte images taken before the copy, for comparison afterwards.
    std::string dbfBefore = testsupport::ReadFileBytes(view.Folder("Destino.dbf"));
    std::string dbtBefore = testsupport::ReadFileBytes(view.Folder("Destino.dbt"));
    view.sqlite.Exec(
        "CREATE TABLE origem (codigo INTEGER, nome VARCHAR(20), obs TEXT);"
        " INSERT INTO origem VALUES (1, 'Novo', 'novo memo'), (2, 'Outro', NULL)");

    // Copies in the opposite direction, from SQLite into the folder table.
    view.Copy("BANCO", "origem", "PASTA", "destino");

    // The copy stops with this refusal on the destination database DbDes, and it is the only
    // message shown.
    EXPECT_EQ(view.messages, (std::vector<std::string>{
                                 "Erro ao tentar copiar dados: DbDes: O nível de isolamento da transação deve ser "
                                 "dirty read para os banco de dados locais"}));
    // The destination table is closed before its files are read back and compared byte for byte.
    view.TabDes.Close();
    EXPECT_EQ(testsupport::ReadFileBytes(view.Folder("Destino.dbf")), dbfBefore);
    EXPECT_EQ(testsupport::ReadFileBytes(view.Folder("Destino.dbt")), dbtBefore);
}

TEST(DbaseCopy, FoxProVisualFoxProAndDbase7TablesCopyIntoSqliteExactly) {
    // SQLite's Query shows a blob as an x'...' literal of its hex.
    const std::string picture = "x'" + kPictureHex + "'";
    // For each flavour, the deleted row is absent. The old default row is gone, so vfp and sete
    // start again at id 1.
    const TFlavourCopy copies[] = {
        {"vfp",
         "CREATE TABLE vfp (id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR(20), apelido VARCHAR(10),"
         " codigo INTEGER, peso DOUBLE, qtd INTEGER, preco DECIMAL(18,4), dia DATE, quando DATETIME, ativo BOOLEAN,"
         " obs TEXT, foto BLOB, chave BLOB, senha BLOB)",
         "SELECT * FROM vfp ORDER BY id",
         {{"1", "José da Silva", "Zé", "42", "-1.5", "-7", "-1234.5678", "2024-02-29", "2024-02-29 13:45:07.123", "1",
           "Observação\r\nlinha 2", picture, "x'0001ff'", "x'616200ff'"},
          {"2", "NULL", "NULL", "NULL", "0.0", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
           "NULL"}}},
        {"sete",
         "CREATE TABLE sete (codigo_do_cliente_no_sistema INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR(20),"
         " saldo DOUBLE, qtd INTEGER, momento DATETIME, valor DECIMAL(20,4), obs TEXT, foto BLOB)",
         "SELECT * FROM sete ORDER BY 1",
         {{"1", "Conceição", "-1234.5", "-2147483647", "2000-08-16 17:21:41.310", "-1234567890.1234", "Observação",
           picture},
          {"2", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}},
        {"fox",
         "CREATE TABLE fox (nome VARCHAR(10), saldo DOUBLE, nasceu DATE, obs TEXT, fig BLOB)",
         "SELECT * FROM fox ORDER BY rowid",
         {{"Ação", "1234567.89", "1980-06-15", "São Paulo\r\nCentro", picture},
          {"NULL", "NULL", "NULL", "NULL", "NULL"}}},
        {"foxbase",
         "CREATE TABLE foxbase (nome VARCHAR(10), salario DOUBLE)",
         "SELECT * FROM foxbase ORDER BY rowid",
         {{"Joe", "6.0"}, {"NULL", "NULL"}}},
    };
    for (const auto& c : copies) {
        // A fresh folder and SQLite file for each flavour; every flavour is saved, but only one
        // table is copied.
        TDbaseCopyView view;
        SaveEveryFlavour(view.Folder(""));
        // The old row is made from the column defaults alone.
        view.sqlite.Exec(c.create + "; INSERT INTO " + c.table + " DEFAULT VALUES");
        EXPECT_EQ(view.Copy("PASTA", c.table, "BANCO", c.table), kCopied) << c.table;
        EXPECT_EQ(view.sqlite.Query(c.select), c.rows) << c.table;
    }
}

TEST(DbaseCopy, FoxProVisualFoxProAndDbase7TablesCopyIntoPostgresqlExactly) {
    // Columns declared serial take the copied ids. timestamp(3) drops a trailing zero, so ".310"
    // reads ".31". Binary columns are read back through encode as bare hex.
    const TFlavourCopy copies[] = {
        {"vfp",
         "CREATE TABLE vfp (id serial, nome varchar(20), apelido varchar(10), codigo integer, peso double precision,"
         " qtd integer, preco numeric(18,4), dia date, quando timestamp(3), ativo boolean, obs text, foto bytea,"
         " chave bytea, senha bytea)",
         "SELECT id, nome, apelido, codigo, peso, qtd, preco, dia, quando, ativo, obs, encode(foto, 'hex'),"
         " encode(chave, 'hex'), encode(senha, 'hex') FROM vfp ORDER BY id",
         {{"1", "José da Silva", "Zé", "42", "-1.5", "-7", "-1234.5678", "2024-02-29", "2024-02-29 13:45:07.123", "t",
           "Observação\r\nlinha 2", kPictureHex, "0001ff", "616200ff"},
          {"2", "NULL", "NULL", "NULL", "0", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}},
        {"sete",
         "CREATE TABLE sete (codigo_do_cliente_no_sistema serial, nome varchar(20), saldo double precision,"
         " qtd integer, momento timestamp(3), valor numeric(20,4), obs text, foto bytea)",
         "SELECT codigo_do_cliente_no_sistema, nome, saldo, qtd, momento, valor, obs, encode(foto, 'hex')"
         " FROM sete ORDER BY 1",
         {{"1", "Conceição", "-1234.5", "-2147483647", "2000-08-16 17:21:41.31", "-1234567890.1234", "Observação",
           kPictureHex},
          {"2", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}},
        {"fox",
         "CREATE TABLE fox (nome varchar(10), saldo double precision, nasceu date, obs text, fig bytea)",
         "SELECT nome, saldo, nasceu, obs, encode(fig, 'hex') FROM fox ORDER BY nome NULLS LAST",
         {{"Ação", "1234567.89", "1980-06-15", "São Paulo\r\nCentro", kPictureHex},
          {"NULL", "NULL", "NULL", "NULL", "NULL"}}},
        {"foxbase",
         "CREATE TABLE foxbase (nome varchar(10), salario double precision)",
         "SELECT * FROM foxbase ORDER BY nome NULLS LAST",
         {{"Joe", "6"}, {"NULL", "NULL"}}},
    };
    // A fresh view for each flavour, so each gets its own server database.
    for (const auto& c : copies) {
        TDbasePgCopyView view;
        SaveEveryFlavour(view.Folder(""));
        view.pg.Exec(c.create + "; INSERT INTO " + c.table + " DEFAULT VALUES");
        EXPECT_EQ(view.Copy("PASTA", c.table, "PG", c.table), kCopied) << c.table;
        EXPECT_EQ(view.pg.Query(c.select), c.rows) << c.table;
    }
}

TEST(DbaseCopy, CopyIntoAFoxProFolderEndsWithTheIsolationRefusalAndLeavesTheFilesAsTheyWere) {
    TDbaseCopyView view;
    SaveEveryFlavour(view.Folder(""));
    // The Visual FoxPro and dBASE 7 tables, each with its memo file, are the destinations whose
    // bytes must not change.
    const std::vector<std::string> files = {"vfp.dbf", "vfp.fpt", "sete.dbf", "sete.dbt"};
    std::vector<std::string> before;
    for (const auto& file : files) before.push_back(testsupport::ReadFileBytes(view.Folder(file)));
    view.sqlite.Exec(
        "CREATE TABLE origem (id INTEGER, nome VARCHAR(20), obs TEXT);"
        " INSERT INTO origem VALUES (1, 'Novo', 'novo memo'), (2, 'Outro', NULL)");

    // Both copies end with the same refusal on DbDes.
    for (const char* destination : {"vfp", "sete"}) {
        EXPECT_EQ(view.Copy("BANCO", "origem", "PASTA", destination),
                  "Erro ao tentar copiar dados: DbDes: O nível de isolamento da transação deve ser dirty read para os "
                  "banco de dados locais")
            << destination;
    }
    // The destination table is closed before the four files are compared with their earlier bytes.
    view.TabDes.Close();
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(testsupport::ReadFileBytes(view.Folder(files[i])), before[i]) << files[i];
    }
}
