// Paradox tables written from the format: every type of every version, the
// block chain, memos in the leader and in the memo file, code pages, damage,
// and a folder that holds Paradox and dBASE tables of one name.

#include <gtest/gtest.h>

#include "DbaseTestFolder.h"
#include "support/ParadoxWriter.h"

using namespace dbaccess;
using testsupport::FailureOf;
using testsupport::TDbaseFolder;
using testsupport::TMbWriter;
using testsupport::TPxField;
using testsupport::TPxWriter;

namespace {

std::vector<std::vector<std::string>> TextRows(TTable& table) {
    std::vector<std::vector<std::string>> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < table.FieldCount(); ++i) {
            row.push_back(table.Fields(i).IsNull() ? "<null>" : table.Fields(i).AsString());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::string kLongMemo = std::string(3000, 'x') + "\x87";  // past the leader, in a block of its own

}  // namespace

// The types of each version, over blocks of 1 KB so that the rows take a
// chain of blocks; the last row is blank, so every field reads as null.
TEST(Paradox, EveryTypeOfEachVersionReads) {
    for (int version : {3, 4, 9, 11, 12}) {
        bool version5 = version >= 10;
        std::vector<TPxField> fields = {{"Nome", 0x01, 12}, {"Curto", 0x03, 2},   {"Longo", 0x04, 4},
                                        {"Valor", 0x06, 8}, {"Preco", 0x05, 8},   {"Dia", 0x02, 4},
                                        {"Ativo", 0x09, 1}, {"Obs", 0x0C, 15}};
        if (version5) {
            fields.insert(fields.end(), {{"Hora", 0x14, 4},
                                         {"Quando", 0x15, 8},
                                         {"Fixo", 0x17, 2},
                                         {"Bytes", 0x18, 3},
                                         {"Id", 0x16, 4},
                                         {"Dados", 0x0D, 10}});
        }
        TDbaseFolder folder;
        TMbWriter blobs;
        std::uint32_t longMemo = blobs.AddSingle(kLongMemo);
        std::uint32_t shortMemo = blobs.AddSuballocated("um memo de vinte e tantos");
        std::uint32_t blob = blobs.AddSuballocated(std::string("\0\x01\xFF", 3));
        TPxWriter table(fields, version, 1, version >= 5 ? 850 : 0);
        for (int i = 0; i < 60; ++i) {
            std::vector<std::string> row = {"Concei\x87\xC6o",
                                            TPxWriter::Short(static_cast<std::int16_t>(-i)),
                                            TPxWriter::Long(-2147483647 + i),
                                            TPxWriter::Double(-1.5 * (i + 1)),
                                            TPxWriter::Double(10.25),
                                            TPxWriter::Date(2024, 2, 29),
                                            TPxWriter::Logical(i % 2 == 0),
                                            i % 3 == 0   ? TPxWriter::BlobPointer(kLongMemo, 5, longMemo)
                                            : i % 3 == 1 ? TPxWriter::BlobPointer("um memo de vinte e tantos", 5, shortMemo)
                                                         : TPxWriter::LeaderMemo("curto", 5)};
            if (version5) {
                row.insert(row.end(), {TPxWriter::Time(23, 59, 58, 250), TPxWriter::Timestamp(1999, 12, 31, 8, 30, 0),
                                       TPxWriter::Bcd("-12345", 2), std::string("a\0b", 3), TPxWriter::Long(i + 1),
                                       TPxWriter::BlobPointer(std::string("\0\x01\xFF", 3), 0, blob)});
            }
            table.Add(row);
        }
        table.Add({});
        table.Save(folder / "TODOS.DB");
        blobs.Save(folder / "TODOS.MB");

        TTable& t = folder.Open("todos");
        auto rows = TextRows(t);
        ASSERT_EQ(rows.size(), 61u) << version;
        // Version 3 names no code page: DOS 437, where 0x87 0xC6 is not "çã".
        std::string name = version >= 5 ? "Conceição" : "Conceiç╞o";
        std::vector<std::string> first = {name, "0", "-2147483647", "-1.5", "10.25", "2024-02-29", "True",
                                          std::string(3000, 'x') + "ç"};
        std::vector<std::string> second = {name, "-1", "-2147483646", "-3", "10.25", "2024-02-29", "False",
                                           "um memo de vinte e tantos"};
        if (version5) {
            first.insert(first.end(), {"23:59:58.250", "1999-12-31 08:30:00", "-123.4500", std::string("a\0b", 3), "1", std::string("\0\x01\xFF", 3)});
            second.insert(second.end(), {"23:59:58.250", "1999-12-31 08:30:00", "-123.4500", std::string("a\0b", 3), "2", std::string("\0\x01\xFF", 3)});
        }
        EXPECT_EQ(rows[0], first) << version;
        EXPECT_EQ(rows[1], second) << version;
        EXPECT_EQ(rows[2][7], "curto") << version;
        EXPECT_EQ(rows[60], std::vector<std::string>(fields.size(), "<null>")) << version;
        EXPECT_EQ(t.Fields(7).DataType(), ftMemo);
    }
}

// The code page: the header's, else the alias's LANGDRIVER, else a .cpg beside
// the table, each winning over the one before.
TEST(Paradox, TextReadsInTheTablesCodePage) {
    struct TCase {
        const char* name;
        int headerCodePage;
        const char* aliasEntry;
        const char* cpg;
        const char* expected;
    };
    const std::vector<TCase> cases = {
        {"HeaderCodePage850", 850, "", nullptr, "ção"},
        {"HeaderCodePage1252", 1252, "", nullptr, "‡Æo"},
        {"AliasWinsOverHeader", 1252, "LANGDRIVER=cp850\n", nullptr, "ção"},
        {"CpgWinsOverAlias", 1252, "LANGDRIVER=1252\n", "850", "ção"},
    };
    for (const auto& c : cases) {
        TDbaseFolder folder(c.aliasEntry);
        TPxWriter({{"Texto", 0x01, 8}}, 12, 2, c.headerCodePage).Add({"\x87\xC6o"}).Save(folder / "t.db");
        if (c.cpg) testsupport::WriteFileBytes(folder / "t.cpg", c.cpg);
        TTable& t = folder.Open("t");
        t.First();
        EXPECT_EQ(t.Fields(0).AsString(), c.expected) << c.name;
    }
}

// A folder with NAME.DB and NAME.DBF lists both with their extensions; the
// stem alone (its own bytes, as for any two files of one stem) opens the
// Paradox table, a name with an extension its own file in any case.
TEST(Paradox, ParadoxAndDbaseTablesOfOneName) {
    TDbaseFolder folder;
    TPxWriter({{"ORIGEM", 0x01, 8}}).Add({"paradox"}).Save(folder / "CLIENTE.DB");
    testsupport::TDbfWriter({{"ORIGEM", 'C', 8}}).Add({"dbase"}).Save(folder / "CLIENTE.DBF");
    TPxWriter({{"X", 0x04, 4}}).Save(folder / "Outra.db");
    EXPECT_EQ(folder.TableList(), (std::vector<std::string>{"CLIENTE.DB", "CLIENTE.DBF", "Outra"}));
    for (auto [typed, origin] : std::vector<std::pair<const char*, const char*>>{{"CLIENTE", "paradox"},
                                                                                {"cliente.db", "paradox"},
                                                                                {"Cliente.DBF", "dbase"}}) {
        TTable& t = folder.Open(typed);
        t.First();
        EXPECT_EQ(t.Fields(0).AsString(), origin) << typed;
    }
    TTable& empty = folder.Open("outra");
    empty.First();
    EXPECT_TRUE(empty.Eof());
}

// A short memo reads from its leader without the memo file; a long one fails
// naming the memo file that is missing.
TEST(Paradox, MissingMemoFileFailsOnlyTheValuesInIt) {
    TDbaseFolder folder;
    TPxWriter({{"Obs", 0x0C, 15}})
        .Add({TPxWriter::LeaderMemo("curto", 5)})
        .Add({TPxWriter::BlobPointer(kLongMemo, 5, 0x10FF)})
        .Save(folder / "t.db");
    TTable& t = folder.Open("t");
    t.First();
    EXPECT_EQ(t.Fields(0).AsString(), "curto");
    t.Next();
    EXPECT_EQ(FailureOf([&] { t.Fields(0).AsVariant(); }),
              "O arquivo de memos '" + (folder / "t.MB").string() + "' da tabela '" + (folder / "t.db").string() +
                  "' não foi encontrado");
}

// Damaged files fail naming the file and what is wrong, whether the damage
// shows when the table opens or when a row is read; the files stay as they were.
TEST(Paradox, DamagedFilesAreRefusedNamingTheFile) {
    TPxWriter writer({{"Nome", 0x01, 100}, {"Obs", 0x0C, 11}}, 12, 1);
    TMbWriter blobs;
    std::uint32_t pointer = blobs.AddSingle(kLongMemo);
    for (int i = 0; i < 20; ++i) writer.Add({"nome", TPxWriter::BlobPointer(kLongMemo, 1, pointer)});
    const std::string good = writer.Bytes();
    const std::string goodMb = blobs.Bytes();
    auto with = [](std::string bytes, std::size_t at, std::string patch) {
        bytes.replace(at, patch.size(), patch);
        return bytes;
    };
    std::size_t second = writer.BlockOffset(2);
    struct TCase {
        const char* name;
        std::string db;
        std::string mb;
        const char* namedFile;
        const char* text;
        bool whenReading;
    };
    const std::vector<TCase> cases = {
        {"TruncatedHeader", good.substr(0, 40), goodMb, "t.db", "o cabeçalho está incompleto", false},
        {"NotAParadoxVersion", with(good, 0x39, "\x02"), goodMb, "t.db", "não é uma tabela Paradox (versão 2)", false},
        {"AnIndexFile", with(good, 0x04, "\x01"), goodMb, "t.db", "não é uma tabela Paradox", false},
        {"RecordSizeNotTheFields", with(good, 0x00, "\x10"), goodMb, "t.db", "o tamanho do registro", false},
        {"UnknownFieldType", with(good, 0x78, "\x07"), goodMb, "t.db", "a descrição do campo 1 é inválida", false},
        {"BlockPastTheEnd", with(good, second, "\x63\x00"), goodMb, "t.db", "o bloco de dados 99 está fora do arquivo",
         true},
        {"ChainThatLoops", with(good, second, "\x01\x00"), goodMb, "t.db", "a cadeia de blocos de dados volta ao bloco",
         true},
        {"BlockClaimsMoreRecords", with(good, second + 4, "\xF0\x03"), goodMb, "t.db",
         "o bloco de dados 2 tem um número de registros inválido", true},
        {"TruncatedBlock", good.substr(0, second + 50), goodMb, "t.db", "o bloco de dados 2 está fora do arquivo", true},
        {"MemoPastTheMemoFile", good, goodMb.substr(0, 5000), "t.mb", "está fora do arquivo", true},
        {"MemoOfAnotherLength", good, with(goodMb, 4096 + 3, "\x01"), "t.mb", "não tem o tamanho que o registro dá",
         true},
        {"MemoBlockOfAnotherType", good, with(goodMb, 4096, "\x03"), "t.mb", "", true},
    };
    for (const auto& c : cases) {
        testsupport::ExpectDamageRefused(c.name, {{"t.db", c.db}, {"t.mb", c.mb}}, c.namedFile, c.text, c.whenReading);
    }
}
