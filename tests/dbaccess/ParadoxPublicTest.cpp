// The public Paradox tables that other programs wrote, read where the shared
// fixtures keep them: every type against its known values, every unprotected
// table read to its end, and copied into SQLite value for value.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DbaseTestFolder.h"
#include "dbaccess/Database.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Table.h"
#include "support/CopyView.h"
#include "support/TestSupport.h"

using namespace dbaccess;
using testsupport::FailureOf;

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = TRASLADO_FIXTURES "/public-paradox";
const fs::path kFields = kFixtures / "leonhad+paradoxdriver/src/test/resources/fields";

// The shared fixtures sit beside a checkout, not in it; the written tables of
// ParadoxTest hold the same rules where they are absent.
#define SKIP_WITHOUT_FIXTURES() \
    if (!fs::is_directory(kFixtures)) GTEST_SKIP() << "no public fixtures at " << kFixtures

// A source alias PASTA on `folder`.
struct TFixtureFolder {
    testsupport::TTempDir dir;
    TDatabase db{"DbOri", "BancoOri"};
    TTable table{"TabOri", "BancoOri"};

    explicit TFixtureFolder(const fs::path& folder) {
        testsupport::UseAliases(dir / "aliases.ini", "[PASTA]\nTYPE=STANDARD\nPATH=" + folder.string() + "\n");
        db.SetAliasName("PASTA");
    }
    // Each row's values as text, "<null>" for a null.
    std::vector<std::vector<std::string>> Rows(const std::string& name) {
        table.Close();
        table.SetTableName(name);
        table.Open();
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
};

std::vector<fs::path> PublicTables() {
    std::vector<fs::path> tables;
    for (const auto& entry : fs::recursive_directory_iterator(kFixtures)) {
        std::string extension = entry.path().extension().string();
        if (extension == ".db" || extension == ".DB") tables.push_back(entry.path());
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

std::uint32_t HeaderRecordCount(const fs::path& table) {
    std::ifstream file(table, std::ios::binary);
    unsigned char bytes[10] = {};
    file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    return bytes[6] | bytes[7] << 8 | bytes[8] << 16 | std::uint32_t{bytes[9]} << 24;
}

bool Protected(const fs::path& table) {
    return table.parent_path().filename() == "encrypt";
}

}  // namespace

// Each field type against the values its table was written with (the tables'
// own test suites name them), over versions 3.5 to 7.
TEST(ParadoxPublic, EachTypeReadsItsValues) {
    SKIP_WITHOUT_FIXTURES();
    struct TCase {
        const char* name;
        const char* table;
        std::vector<std::vector<std::string>> rows;
    };
    const std::vector<TCase> cases = {
        {"DatesOfVersion35", "date35", {{"2018-01-01"}, {"2018-02-01"}, {"2018-01-02"}}},
        {"DatesOfVersion4", "date4", {{"2018-01-01"}, {"2018-02-01"}, {"2018-01-02"}}},
        {"DatesAndTimesOfVersion5", "date5",
         {{"2018-01-01", "10:00:00"}, {"2018-02-01", "10:30:00"}, {"2018-01-02", "09:25:25"}}},
        {"BlankDateIsNull", "date7",
         {{"2018-01-01", "10:00:00"},
          {"2018-02-01", "10:30:00"},
          {"2018-01-02", "09:25:25"},
          {"<null>", "10:00:00"},
          {"2018-01-01", "<null>"}}},
        {"TimesWithABlank", "time", {{"01:00:01"}, {"<null>"}, {"03:00:03"}}},
        {"Timestamps", "timestamp", {{"<null>"}, {"2020-02-01 01:00:01"}}},
        {"Logicals", "logical", {{"True"}, {"False"}, {"True"}, {"True"}}},
        {"LongsWithABlankNotTheSmallest", "long", {{"1", "1"}, {"2", "2"}, {"3", "<null>"}}},
        {"ShortMemoInItsLeader", "memo", {{"1", std::string(555, '?')}, {"2", "01234567890\n"}}},
    };
    TFixtureFolder folder(kFields);
    for (const auto& c : cases) {
        auto rows = folder.Rows(c.table);
        if (std::string(c.name) == "ShortMemoInItsLeader") {
            // The long memo is in the memo file; its leader repeats its start.
            ASSERT_EQ(rows.size(), 2u) << c.name;
            EXPECT_EQ(rows[0][1].size(), 555u) << c.name;
            EXPECT_EQ(rows[0][1].substr(0, 12), "012345678900") << c.name;
            EXPECT_EQ(rows[1], c.rows[1]) << c.name;
            continue;
        }
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

TEST(ParadoxPublic, TypeCodesOfEachField) {
    SKIP_WITHOUT_FIXTURES();
    TFixtureFolder folder(kFields);
    struct TCase {
        const char* table;
        std::vector<TFieldType> types;
    };
    for (const TCase& c : std::vector<TCase>{{"bcd", {ftBCD, ftBCD, ftBCD}},
                                             {"bytes", {ftBytes}},
                                             {"fmemo", {ftAutoInc, ftFmtMemo}},
                                             {"graphic", {ftAutoInc, ftGraphic, ftString}},
                                             {"ole", {ftAutoInc, ftParadoxOle}},
                                             {"memo", {ftAutoInc, ftMemo}},
                                             {"timestamp", {ftDateTime}},
                                             {"date7", {ftDate, ftTime}},
                                             {"logical", {ftBoolean}}}) {
        folder.table.Close();
        folder.table.SetTableName(c.table);
        folder.table.Open();
        std::vector<TFieldType> types;
        for (int i = 0; i < folder.table.FieldCount(); ++i) types.push_back(folder.table.Fields(i).DataType());
        EXPECT_EQ(types, c.types) << c.table;
        for (int i = 0; i < folder.table.FieldCount(); ++i) {
            EXPECT_EQ(folder.table.Fields(i).ReadOnly(), types[std::size_t(i)] == ftAutoInc) << c.table;
        }
    }
}

// BCD keeps its places exactly; the third field's 32 places hold digits no
// BCD has (Paradox's own conversion from a double), which are refused.
TEST(ParadoxPublic, BcdReadsExactlyOrIsRefused) {
    SKIP_WITHOUT_FIXTURES();
    TFixtureFolder folder(kFields);
    folder.Rows("graphic");  // opens the folder
    TTable& t = folder.table;
    t.Close();
    t.SetTableName("bcd");
    t.Open();
    std::vector<std::vector<std::string>> values;
    for (t.First(); !t.Eof(); t.Next()) {
        values.push_back({t.Fields(0).AsString(), t.Fields(1).IsNull() ? "<null>" : t.Fields(1).AsString()});
        EXPECT_EQ(FailureOf([&] { t.Fields(2).AsVariant(); }), "Valor inválido para o campo 'C'");
    }
    EXPECT_EQ(values, (std::vector<std::vector<std::string>>{{"1.2300", "1.0000"}, {"-1.2300", "-1.0000"}, {"0.0000", "<null>"}}));
}

// Blobs, graphics and OLE objects are the memo file's bytes as they are,
// suballocated or in blocks of their own, megabytes long.
TEST(ParadoxPublic, BlobsAreTheirStoredBytes) {
    SKIP_WITHOUT_FIXTURES();
    TFixtureFolder folder(kFields);
    folder.Rows("graphic");
    TTable& t = folder.table;
    std::vector<std::size_t> sizes;
    for (t.First(); !t.Eof(); t.Next()) {
        const TVariant& value = t.Fields(1).AsVariant();
        ASSERT_TRUE(std::holds_alternative<TBytes>(value)) << value.index();
        std::string bytes = std::get<TBytes>(value).data;
        sizes.push_back(bytes.size());
        // Paradox's 8-byte picture header, then the bitmap.
        EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x01", 4));
        EXPECT_EQ(bytes.substr(8, 2), "BM");
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{20086, 9626, 2074686}));
    folder.Rows("bytes");
    t.First();
    const TVariant& bytes = t.Fields(0).AsVariant();
    ASSERT_TRUE(std::holds_alternative<TBytes>(bytes)) << bytes.index();
    EXPECT_EQ(std::get<TBytes>(bytes).data.substr(0, 6), std::string("1\0" "2\0" "3\0", 6));
}

// Every unprotected public table, of versions 3.0 to 7, reads to its end with
// as many rows as its header counts; the protected ones refuse to open.
TEST(ParadoxPublic, EveryTableReadsToItsEnd) {
    SKIP_WITHOUT_FIXTURES();
    int tables = 0;
    for (const fs::path& path : PublicTables()) {
        TFixtureFolder folder(path.parent_path());
        std::string name = path.filename().string();
        if (Protected(path)) {
            EXPECT_THROW(folder.Rows(name), ENoRights) << path;
            continue;
        }
        std::uint32_t rows = 0;
        std::string failure = FailureOf([&] {
            folder.table.SetTableName(name);
            folder.table.Open();
            for (folder.table.First(); !folder.table.Eof(); folder.table.Next(), ++rows) {
                for (int i = 0; i < folder.table.FieldCount(); ++i) {
                    TField& field = folder.table.Fields(i);
                    // The two values the fixtures cannot give: BCD digits that are
                    // none, and memos whose memo file was left out of the set.
                    if (name == "bcd.db" && i == 2) continue;
                    if (name == "MEMBRE.DB" && (field.DataType() == ftMemo || field.DataType() == ftGraphic)) continue;
                    field.AsVariant();
                }
            }
        });
        EXPECT_EQ(failure, "(no failure)") << path;
        EXPECT_EQ(rows, HeaderRecordCount(path)) << path;
        ++tables;
    }
    EXPECT_GE(tables, 80);
}

// Each unprotected public table copies into an SQLite table of the same
// columns, every value arriving as the source reads it.
TEST(ParadoxPublic, EveryTableCopiesIntoSqlite) {
    SKIP_WITHOUT_FIXTURES();
    auto sqlType = [](const TFieldDef& def) -> std::string {
        switch (def.type) {
            case ftString: return "VARCHAR(" + std::to_string(def.size) + ")";
            case ftSmallint: return "SMALLINT";
            case ftInteger: return "INTEGER";
            case ftFloat: return "DOUBLE";
            case ftCurrency: return "MONEY";
            case ftBCD: return "NUMERIC(18," + std::to_string(std::min(def.size, 4)) + ")";
            case ftBoolean: return "BOOLEAN";
            case ftDate: return "DATE";
            case ftTime: return "TIME";
            case ftDateTime: return "DATETIME";
            case ftMemo: return "TEXT";
            case ftBytes: return "BINARY(" + std::to_string(def.size) + ")";
            default: return "BLOB";
        }
    };
    int copied = 0;
    for (const fs::path& path : PublicTables()) {
        std::string name = path.filename().string();
        if (Protected(path) || name == "bcd.db" || name == "MEMBRE.DB") continue;
        std::vector<std::vector<std::string>> expected;
        std::string columns;
        std::vector<std::size_t> kept;  // the source columns with a destination counterpart of their type
        {
            TFixtureFolder source(path.parent_path());
            expected = source.Rows(name);
            for (int i = 0; i < source.table.FieldCount(); ++i) {
                TField& field = source.table.Fields(i);
                TFieldDef def{field.FieldName(), field.DataType(), field.Size()};
                if (def.type == ftAutoInc || def.type == ftGraphic || def.type == ftFmtMemo ||
                    def.type == ftParadoxOle) {
                    continue;
                }
                columns += (columns.empty() ? "" : ", ") + std::string("\"") + def.name + "\" " + sqlType(def);
                kept.push_back(std::size_t(i));
            }
        }
        if (kept.empty()) continue;
        testsupport::TTempDir dir;
        testsupport::TSqliteFile sqlite(dir / "banco.db");
        sqlite.Exec("CREATE TABLE alvo (" + columns + ")");
        testsupport::UseAliases(dir / "aliases.ini", "[PASTA]\nTYPE=STANDARD\nPATH=" + path.parent_path().string() +
                                                         "\n[BANCO]\nTYPE=SQLITE\nPATH=" + (dir / "banco.db").string() +
                                                         "\n");
        testsupport::TCopyViewStub view;
        // A table without rows, or whose first row holds no value to pair,
        // stops at the check of the first row, as any source does.
        bool firstRowBlank = expected.empty() || std::all_of(kept.begin(), kept.end(), [&](std::size_t k) {
                                 return expected[0][k] == "<null>";
                             });
        EXPECT_EQ(view.Copy("PASTA", name, "BANCO", "alvo"),
                  firstRowBlank ? "Tabelas sem campos correspondentes ou os campos da origem estão vazios."
                                : "Cópia de dados executada com sucesso.")
            << path;
        if (firstRowBlank) continue;
        TTable& table = view.TabDes;
        std::size_t row = 0;
        for (table.First(); !table.Eof(); table.Next(), ++row) {
            ASSERT_LT(row, expected.size()) << path;
            for (std::size_t k = 0; k < kept.size(); ++k) {
                TField& field = table.Fields(static_cast<int>(k));
                EXPECT_EQ(field.IsNull() ? "<null>" : field.AsString(), expected[row][kept[k]])
                    << path << " row " << row << " " << field.FieldName();
            }
        }
        EXPECT_EQ(row, expected.size()) << path;
        ++copied;
    }
    EXPECT_GE(copied, 70);
}
