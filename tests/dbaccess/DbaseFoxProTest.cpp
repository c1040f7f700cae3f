// Tables of FoxPro 2.x, Visual FoxPro, dBASE 7 and FoxBASE, written from
// their formats: each field type, nulls, memos in .fpt and .dbt, code pages,
// and damaged files.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "DbaseTestFolder.h"
#include "support/DbfWriter.h"

using namespace dbaccess;
using testsupport::FailureOf;
using testsupport::kVfpAutoInc;
using testsupport::kVfpBinary;
using testsupport::kVfpNullable;
using testsupport::TDbaseFolder;
using testsupport::TDbfField;
using testsupport::TDbfWriter;
using testsupport::TDbtWriter;

namespace {

TDateTime Date(int year, int month, int day) {
    return TDateTime{year, month, day};
}

TDateTime When(int year, int month, int day, int hour, int minute, int second, int millisecond = 0) {
    return TDateTime{year, month, day, hour, minute, second, millisecond * 1000};
}

TBytes Bytes(std::string_view bytes) {
    return TBytes{std::string(bytes)};
}

std::vector<TFieldType> Types(TTable& table) {
    std::vector<TFieldType> types;
    for (int i = 0; i < table.FieldCount(); ++i) types.push_back(table.Fields(i).DataType());
    return types;
}

// Binary contents that a text reading would cut or change: NULs, 0x1A, high bytes.
const std::string kPicture = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + std::string(150, '\xFF');
const std::string kOleObject = std::string("\x01\x05\0\0\x02\0\0\0", 8) + "Paint.Picture";

}  // namespace

TEST(DbaseFoxPro, VisualFoxProReadsEachFieldTypeWithItsNullFlags) {
    TDbaseFolder folder;
    auto memos = TDbtWriter::FoxPro(64);
    std::string note = memos.Add("Observa\xE7\xE3o\r\nlinha 2");
    std::string picture = memos.AddBinary(kPicture);
    std::string object = memos.AddBinary(kOleObject);
    std::string data = memos.AddBinary(std::string("\0\x01\x02", 3));
    // Ten bits of _NullFlags, so they take two bytes: NOME 0, APELIDO 1 (length)
    // and 2, TAXA 3, QTD 4, PRECO 5, DIA 6, QUANDO 7, CHAVE 8 (length) and 9.
    TDbfWriter table({{"ID", 'I', 4, 0, kVfpAutoInc},
                      {"NOME", 'C', 12, 0, kVfpNullable},
                      {"APELIDO", 'V', 10, 0, kVfpNullable},
                      {"CODIGO", 'N', 5},
                      {"TAXA", 'F', 8, 3, kVfpNullable},
                      {"PESO", 'B', 8, 2, kVfpBinary},
                      {"QTD", 'I', 4, 0, kVfpNullable | kVfpBinary},
                      {"PRECO", 'Y', 8, 4, kVfpNullable | kVfpBinary},
                      {"DIA", 'D', 8, 0, kVfpNullable},
                      {"QUANDO", 'T', 8, 0, kVfpNullable},
                      {"ATIVO", 'L', 1},
                      {"OBS", 'M', 4},
                      {"FOTO", 'W', 4},
                      {"OLE", 'G', 4},
                      {"CHAVE", 'Q', 6, 0, kVfpNullable},
                      {"SENHA", 'C', 6, 0, kVfpBinary},
                      {"DADOS", 'M', 4, 0, kVfpBinary}},
                     0x32, 0x03);
    table
        .Add({"1", "Jos\xE9", "Z\xE9", "42", "3.125", "-1.5", "-7", "-1234.5678", "20240229", "2024-02-29 13:45:07.123",
              "T", note, picture, object, std::string("\0\x01\xFF", 3), std::string("ab\0\xFF", 4), data})
        .AddDeleted(
            {"2", "Apagado", "x", "1", "1", "1", "1", "1", "20000101", "2000-01-01", "F", "0", "0", "0", "x", "x", "0"})
        .Add({"3", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}, {1, 2, 4, 6, 7, 8, 9, 14})
        .Add({"4", "  lado", "abcdefghi ", "-9999", "0", "0.1", "0", "0.0001", "00010101", "9999-12-31 23:59:59", "f",
              "", "", "", "", "", ""});
    table.Save(folder / "tudo.dbf");
    memos.Save(folder / "TUDO.FPT");

    TTable& t = folder.Open("tudo");
    EXPECT_EQ(Types(t),
              (std::vector<TFieldType>{ftAutoInc, ftString, ftString, ftInteger, ftFloat, ftFloat, ftInteger, ftBCD,
                                       ftDate, ftDateTime, ftBoolean, ftMemo, ftBlob, ftBlob, ftBlob, ftBlob, ftBlob}));
    EXPECT_EQ(t.Fields(1).Size(), 12);
    EXPECT_EQ(t.Fields(2).Size(), 10);
    EXPECT_EQ(t.Fields(7).Size(), 4);
    EXPECT_TRUE(t.Fields(0).ReadOnly());
    EXPECT_FALSE(t.Fields(6).ReadOnly());
    EXPECT_EQ(t.FindField("_NullFlags"), nullptr);

    auto rows = folder.Rows();
    ASSERT_EQ(rows.size(), 3u);  // the deleted record is not one of them
    const std::vector<TVariant> first = {std::int32_t{1},
                                         std::string("José"),
                                         std::string("Zé"),
                                         std::int32_t{42},
                                         3.125,
                                         -1.5,
                                         std::int32_t{-7},
                                         TBcd{-12345678},
                                         Date(2024, 2, 29),
                                         When(2024, 2, 29, 13, 45, 7, 123),
                                         true,
                                         std::string("Observação\r\nlinha 2"),
                                         Bytes(kPicture),
                                         Bytes(kOleObject),
                                         Bytes(std::string("\0\x01\xFF", 3)),
                                         Bytes(std::string("ab\0\xFF", 4)),
                                         Bytes(std::string("\0\x01\x02", 3))};
    EXPECT_EQ(rows[0], first);
    // Nulls by _NullFlags; blanks null as in dBASE; a double is never blank.
    std::vector<TVariant> second(17, TNull{});
    second[0] = std::int32_t{3};
    second[5] = 0.0;
    EXPECT_EQ(rows[1], second);
    // A V value as long as its field has no length byte and keeps its last blank;
    // an empty Q value is null.
    const std::vector<TVariant> third = {std::int32_t{4},
                                         std::string("  lado"),
                                         std::string("abcdefghi "),
                                         std::int32_t{-9999},
                                         0.0,
                                         0.1,
                                         std::int32_t{0},
                                         TBcd{1},
                                         Date(1, 1, 1),
                                         When(9999, 12, 31, 23, 59, 59),
                                         false,
                                         TNull{},
                                         TNull{},
                                         TNull{},
                                         TNull{},
                                         TNull{},
                                         TNull{}};
    EXPECT_EQ(rows[2], third);
}

// FoxPro 2.x keeps the block number as digits; the block size is whatever the
// memo file's header says, down to one byte.
TEST(DbaseFoxPro, FoxProMemosReadWithTheBlockSizeOfTheirHeader) {
    for (int blockSize : {1, 64, 512, 1024}) {
        TDbaseFolder folder;
        auto memos = TDbtWriter::FoxPro(blockSize);
        std::string longText;
        for (int i = 0; longText.size() < 3000; ++i) longText += "linha " + std::to_string(i) + "\r\n";
        std::string fillsItsBlock(static_cast<std::size_t>(std::max(blockSize, 64) - 8), 'b');
        // Code page 850: "Ação" in text and memo.
        std::string accented = memos.Add("A\x87\xC6o");
        std::string spanning = memos.Add(longText);
        std::string exact = memos.Add(fillsItsBlock);
        std::string empty = memos.Add("");
        std::string picture = memos.AddBinary(kPicture);
        TDbfWriter table({{"NOME", 'C', 10}, {"OBS", 'M', 10}, {"FIG", 'P', 10}, {"OLE", 'G', 10}}, 0xF5, 0x02);
        table.Add({"A\x87\xC6o", accented, picture, ""})
            .AddDeleted({"x", spanning, "", ""})
            .Add({"b", spanning, "", picture})
            .Add({"c", exact, "0", ""})
            .Add({"d", empty, "", ""});
        table.Save(folder / "memos.dbf");
        memos.Save(folder / "memos.fpt");

        TTable& t = folder.Open("memos");
        EXPECT_EQ(Types(t), (std::vector<TFieldType>{ftString, ftMemo, ftBlob, ftBlob})) << blockSize;
        const std::vector<std::vector<TVariant>> expected = {
            {std::string("Ação"), std::string("Ação"), Bytes(kPicture), TNull{}},
            {std::string("b"), longText, TNull{}, Bytes(kPicture)},
            {std::string("c"), fillsItsBlock, TNull{}, TNull{}},
            {std::string("d"), std::string(), TNull{}, TNull{}},
        };
        EXPECT_EQ(folder.Rows(), expected) << blockSize;
    }
}

TEST(DbaseFoxPro, Dbase7ReadsItsTypesAndLongNames) {
    TDbaseFolder folder;
    auto memos = TDbtWriter::DbaseIV(512);
    std::string note = memos.Add("Observa\x87\xC6o");
    std::string binary = memos.Add(kPicture);
    std::string object = memos.Add(kOleObject);
    const std::string longName = "CODIGO_DO_CLIENTE_NO_SISTEMA_AN";  // 31 characters
    TDbfWriter table({{longName, '+', 4},
                      {"NOME", 'C', 20},
                      {"SALDO", 'O', 8},
                      {"QUANTIDADE", 'I', 4},
                      {"MOMENTO", '@', 8},
                      {"VALOR", 'N', 20, 4},
                      {"NASCEU", 'D', 8},
                      {"ATIVO", 'L', 1},
                      {"OBS", 'M', 10},
                      {"FOTO", 'B', 10},
                      {"OLE", 'G', 10}},
                     0x8C, 0x00);
    table.LanguageDriverName("DB850PT0")
        .Add({"1", "Concei\x87\xC6o", "-1234.5", "-2147483647", "2000-08-16 17:21:41.310", "12345678901234.5678",
              "19800615", "T", note, binary, object})
        .AddDeleted({"2", "x", "1", "1", "2000-01-01", "1", "20000101", "F", "", "", ""})
        .Add({"3", "", "", "", "", "", "", "?", "", "", ""})
        .Add({"4", "y", "0", "2147483647", "0001-01-01 00:00:00.000", "-0.0001", "00010101", "f", "", "", ""})
        .Add({"5", "z", "1e-300", "0", "9999-12-31 23:59:59.999", "0", "99991231", "y", "", "", ""});
    table.Save(folder / "sete.dbf");
    memos.Save(folder / "sete.dbt");

    TTable& t = folder.Open("sete");
    EXPECT_EQ(t.Fields(0).FieldName(), longName);
    EXPECT_TRUE(t.Fields(0).ReadOnly());
    EXPECT_EQ(Types(t), (std::vector<TFieldType>{ftAutoInc, ftString, ftFloat, ftInteger, ftDateTime, ftBCD, ftDate,
                                                 ftBoolean, ftMemo, ftBlob, ftBlob}));
    const std::vector<std::vector<TVariant>> expected = {
        {std::int32_t{1}, std::string("Conceição"), -1234.5, std::int32_t{-2147483647},
         When(2000, 8, 16, 17, 21, 41, 310), TBcd{123456789012345678}, Date(1980, 6, 15), true,
         std::string("Observação"), Bytes(kPicture), Bytes(kOleObject)},
        // dBASE 7's blank numbers and timestamps are zeros (so its smallest long is -2147483647).
        {std::int32_t{3}, TNull{}, TNull{}, TNull{}, TNull{}, TNull{}, TNull{}, TNull{}, TNull{}, TNull{}, TNull{}},
        {std::int32_t{4}, std::string("y"), 0.0, std::numeric_limits<std::int32_t>::max(), When(1, 1, 1, 0, 0, 0),
         TBcd{-1}, Date(1, 1, 1), false, TNull{}, TNull{}, TNull{}},
        {std::int32_t{5}, std::string("z"), 1e-300, std::int32_t{0}, When(9999, 12, 31, 23, 59, 59, 999), TBcd{0},
         Date(9999, 12, 31), true, TNull{}, TNull{}, TNull{}},
    };
    EXPECT_EQ(folder.Rows(), expected);
}

// dBASE 7 names the code page by the language driver's name; the byte stands
// in when the name is one no code page is known by, and with neither known the
// table reads as one that names none.
TEST(DbaseFoxPro, Dbase7CodePageComesFromTheLanguageDriverNameThenTheByte) {
    struct TCase {
        const char* name;
        const char* driverName;
        unsigned char languageDriver;
        std::string stored;
        std::string expected;  // or the failure's text after the file's name
    };
    const TCase cases[] = {
        {"DosPortuguese", "DB850PT0", 0x00, "A\x87\xC6o", "Ação"},
        {"WindowsAnsi", "DBWINUS0", 0x02, "A\xE7\xE3o", "Ação"},
        {"DosRussian", "DB866RU0", 0x00, "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
        {"NoNameTakesTheByte", "", 0x02, "A\x87\xC6o", "Ação"},
        {"UnknownNameTakesTheByte", "BLLT1DA0", 0x65, "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
        {"NothingKnownReadsAsWindows1252", "BLLT1DA0", 0x00, "A\xE7\xE3o", "Ação"},
    };
    for (const auto& c : cases) {
        TDbaseFolder folder;
        TDbfWriter({{"NOME", 'C', 10}}, 0x04, c.languageDriver)
            .LanguageDriverName(c.driverName)
            .Add({c.stored})
            .Save(folder / "t.dbf");
        std::string text = FailureOf([&] { folder.Open("t"); });
        if (text == "(no failure)") text = folder.table.Fields(0).AsString();
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// A public dBASE 7 table whose header names the language driver "DB0", which
// no code page is known by: it reads in the alias's code page, else Windows 1252.
TEST(DbaseFoxPro, Dbase7WithAnUnknownLanguageDriverNameReads) {
    const std::filesystem::path fixtures = TRASLADO_FIXTURES "/public-dbf/albfernandez+javadbf/src/test/resources";
    // The shared fixtures sit beside a checkout, not in it; the written tables
    // above hold the same rule where they are absent.
    if (!std::filesystem::is_directory(fixtures)) GTEST_SKIP() << "no public fixtures at " << fixtures;
    for (const char* aliasEntry : {"", "LANGDRIVER=cp850\n"}) {
        testsupport::TTempDir dir;
        testsupport::UseAliases(dir / "aliases.ini",
                                "[PASTA]\nTYPE=STANDARD\nPATH=" + fixtures.string() + "\n" + aliasEntry);
        TDatabase db{"DbOri", "BancoOri"};
        TTable table{"TabOri", "BancoOri"};
        db.SetAliasName("PASTA");
        table.SetTableName("test_delete");
        table.Open();
        std::vector<std::string> names;
        for (table.First(); !table.Eof(); table.Next()) names.push_back(table.FindField("FNAME")->AsString());
        EXPECT_EQ(names, (std::vector<std::string>{"john", "suzy"})) << aliasEntry;
    }
}

// FoxBASE and dBASE II: their own 521-byte header of 16-byte descriptors.
TEST(DbaseFoxPro, FoxBaseTablesReadAsDbaseIII) {
    TDbaseFolder folder;
    TDbfWriter({{"EMP:NMBR", 'N', 3}, {"NOME", 'C', 10}, {"SALARIO", 'N', 8, 3}, {"ATIVO", 'L', 1}}, 0x02)
        .Add({"2", "Stegman", "6.000", "T"})
        .AddDeleted({"9", "Apagado", "1.000", "F"})
        .Add({"3", "Jos\xE9", "    .   ", " "})  // an empty number with places is its point
        .Save(folder / "fox.dbf");

    TTable& t = folder.Open("fox");
    EXPECT_EQ(t.Fields(0).FieldName(), "EMP:NMBR");
    EXPECT_EQ(Types(t), (std::vector<TFieldType>{ftInteger, ftString, ftFloat, ftBoolean}));
    const std::vector<std::vector<TVariant>> expected = {
        {std::int32_t{2}, std::string("Stegman"), 6.0, true},
        {std::int32_t{3}, std::string("José"), TNull{}, TNull{}},
    };
    EXPECT_EQ(folder.Rows(), expected);
}

// Values of the binary types, one field at a time: `stored` goes through the
// writer, `raw` (when given) then replaces the field's bytes.
TEST(DbaseFoxPro, BinaryValuesReadExactlyOrFailNamingTheField) {
    constexpr const char* kInvalid = "Valor inválido para o campo 'V'";
    const std::string nan = std::string("\0\0\0\0\0\0\xF8\x7F", 8);
    struct TCase {
        const char* name;
        unsigned char version;
        TDbfField field;
        std::string stored;
        std::string raw;
        TVariant value;                 // when it reads
        const char* failure = nullptr;  // when it does not
    };
    const TCase cases[] = {
        {"VfpMillisecondKept", 0x30, {"V", 'T', 8}, "2024-02-29 13:45:38.998", "", When(2024, 2, 29, 13, 45, 38, 998)},
        {"VfpSecondWrittenAMillisecondShort",
         0x30,
         {"V", 'T', 8},
         "2024-02-29 13:45:38.999",
         "",
         When(2024, 2, 29, 13, 45, 39)},
        {"VfpMidnightWrittenAMillisecondShort",
         0x30,
         {"V", 'T', 8},
         "2024-12-31 23:59:59.999",
         "",
         When(2025, 1, 1, 0, 0, 0)},
        {"VfpTimeOnlyOnItsDayZero", 0x30, {"V", 'T', 8}, "1899-12-30 08:15:00", "", When(1899, 12, 30, 8, 15, 0)},
        {"VfpMillisecondsPastTheDay",
         0x30,
         {"V", 'T', 8},
         "",
         std::string("\x6A\x8C\x25\0\0\x5C\x26\x05", 8),
         TNull{},
         kInvalid},
        {"VfpTimeWithoutADay", 0x30, {"V", 'T', 8}, "", std::string("\0\0\0\0\x05\0\0\0", 8), TNull{}, kInvalid},
        {"VfpBlankDateTimeIsNull", 0x30, {"V", 'T', 8}, "", std::string(8, ' '), TNull{}},
        {"VfpLargestCurrency",
         0x30,
         {"V", 'Y', 8, 4},
         "922337203685477.5807",
         "",
         TBcd{std::numeric_limits<std::int64_t>::max()}},
        {"VfpSmallestCurrency",
         0x30,
         {"V", 'Y', 8, 4},
         "-922337203685477.5808",
         "",
         TBcd{std::numeric_limits<std::int64_t>::min()}},
        {"VfpSmallestInteger", 0x30, {"V", 'I', 4}, "-2147483648", "", std::numeric_limits<std::int32_t>::min()},
        {"VfpDoubleKeepsEveryBit", 0x30, {"V", 'B', 8}, "0.30000000000000004", "", 0.30000000000000004},
        {"VfpDoubleNotANumber", 0x30, {"V", 'B', 8}, "", nan, TNull{}, kInvalid},
        {"VfpDoubleInfinite", 0x30, {"V", 'B', 8}, "", std::string("\0\0\0\0\0\0\xF0\x7F", 8), TNull{}, kInvalid},
        {"VfpVarcharLengthPastItsField", 0x32, {"V", 'V', 6}, "abc", std::string("abcde\x06", 6), TNull{}, kInvalid},
        {"Dbase7TimestampFromARealFile",
         0x04,
         {"V", '@', 8},
         "",
         std::string("\x42\xCC\xB2\x0E\x03\x40\xDF\x00", 8),
         When(2000, 8, 16, 17, 21, 41, 310)},
        {"Dbase7TimestampInSortableForm",
         0x04,
         {"V", '@', 8},
         "",
         std::string("\xC2\xCC\xB2\x0E\x03\x40\xDF\x00", 8),
         When(2000, 8, 16, 17, 21, 41, 310)},
        {"Dbase7TimestampWithAFractionOfAMillisecond",
         0x04,
         {"V", '@', 8},
         "",
         std::string("\x42\xCC\xB2\x0E\x03\x40\xDF\x01", 8),
         TNull{},
         kInvalid},
        {"Dbase7TimestampBeforeYearOne",
         0x04,
         {"V", '@', 8},
         "",
         std::string("\x40\x8F\x40\0\0\0\0\0", 8),
         TNull{},
         kInvalid},
        {"Dbase7LongMinusOne", 0x04, {"V", 'I', 4}, "", std::string("\x7F\xFF\xFF\xFF", 4), std::int32_t{-1}},
        {"Dbase7DoubleMinusTwo", 0x04, {"V", 'O', 8}, "", std::string("\x3F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), -2.0},
        {"Dbase7DoubleNotANumber", 0x04, {"V", 'O', 8}, "", std::string("\xFF\xF8\0\0\0\0\0\0", 8), TNull{}, kInvalid},
    };
    for (const auto& c : cases) {
        TDbaseFolder folder;
        TDbfWriter table({c.field}, c.version);
        table.Add({c.stored});
        std::string bytes = table.Bytes();
        if (!c.raw.empty()) bytes.replace(table.RecordOffset(0) + table.FieldOffset(0), c.raw.size(), c.raw);
        testsupport::WriteFileBytes(folder / "t.dbf", bytes);
        TTable& t = folder.Open("t");
        if (c.failure) {
            EXPECT_EQ(FailureOf([&] { t.Fields(0).AsVariant(); }), c.failure) << c.name;
        } else {
            EXPECT_EQ(t.Fields(0).AsVariant(), c.value) << c.name;
        }
    }
}

TEST(DbaseFoxPro, DamagedFilesFailNamingTheFileAndStayUntouched) {
    enum TWhen { wnOpen, wnRead };
    struct TFiles {
        std::string dbf;
        std::string memos;
        std::string memoExtension;  // "" for no memo file
    };
    // A Visual FoxPro table whose second record's memo is the .fpt's block 8.
    auto visualFoxPro = [] {
        auto memos = TDbtWriter::FoxPro(64);
        std::string block = memos.Add("primeiro");
        TDbfWriter table({{"NOME", 'C', 5, 0, kVfpNullable}, {"N", 'I', 4}, {"OBS", 'M', 4}}, 0x30);
        table.Add({"a", "1", ""}).Add({"b", "2", block});
        return TFiles{table.Bytes(), memos.Bytes(), ".fpt"};
    };
    TDbfWriter visualFoxProLayout({{"NOME", 'C', 5, 0, kVfpNullable}, {"N", 'I', 4}, {"OBS", 'M', 4}}, 0x30);
    auto setMemo = [&](TFiles& files, std::uint32_t block) {
        std::size_t at = visualFoxProLayout.RecordOffset(1) + visualFoxProLayout.FieldOffset(2);
        for (int i = 0; i < 4; ++i) files.dbf[at + static_cast<std::size_t>(i)] = static_cast<char>(block >> (8 * i));
    };
    auto setLe16 = [](std::string& bytes, std::size_t at, int value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    // A dBASE 7 table with a memo in its .dbt's block 1.
    TDbfWriter dbase7Layout({{"NOME", 'C', 5}, {"N", 'I', 4}, {"OBS", 'M', 10}}, 0x8C);
    auto dbase7 = [&] {
        auto memos = TDbtWriter::DbaseIV(512);
        TDbfWriter table({{"NOME", 'C', 5}, {"N", 'I', 4}, {"OBS", 'M', 10}}, 0x8C);
        table.LanguageDriverName("DB437US0").Add({"a", "1", memos.Add("primeiro")});
        return TFiles{table.Bytes(), memos.Bytes(), ".dbt"};
    };
    struct TCase {
        const char* name;
        std::function<TFiles()> make;
        TWhen when;
        const char* file;  // which file the text names: "dbf" or "memos"
        std::string text;  // what it says about it
    };
    const TCase cases[] = {
        {"FptBlockPastTheEnd",
         [&] {
             auto files = visualFoxPro();
             setMemo(files, 99);
             return files;
         },
         wnRead, "memos", "o bloco de memo 99 está fora do arquivo"},
        {"FptBlockInItsHeader",
         [&] {
             auto files = visualFoxPro();
             setMemo(files, 7);
             return files;
         },
         wnRead, "memos", "o bloco de memo 7 está fora do arquivo"},
        {"FptMemoLongerThanTheFile",
         [&] {
             auto files = visualFoxPro();
             files.memos[512 + 4] = 0x7F;
             return files;
         },
         wnRead, "memos", "o memo do bloco 8 passa do fim do arquivo"},
        {"FptBlockOfNoMemoType",
         [&] {
             auto files = visualFoxPro();
             files.memos[512 + 3] = 7;
             return files;
         },
         wnRead, "memos", "o bloco de memo 8 não começa como um memo do FoxPro"},
        {"FptHeaderCutShort",
         [&] {
             auto files = visualFoxPro();
             files.memos.resize(7);
             return files;
         },
         wnOpen, "memos", "o cabeçalho está incompleto"},
        {"FptBlockSizeZero",
         [&] {
             auto files = visualFoxPro();
             files.memos[6] = files.memos[7] = 0;
             return files;
         },
         wnOpen, "memos", "o tamanho de bloco do arquivo de memos é zero"},
        {"FptMissing",
         [&] {
             auto files = visualFoxPro();
             files.memoExtension.clear();
             return files;
         },
         wnOpen, "dbf", "' não foi encontrado"},
        {"DescriptorPastTheHeader",
         [&] {
             auto files = visualFoxPro();
             setLe16(files.dbf, TDbfWriter::kHeaderSizeOffset, 32 + 32 + 16);
             return files;
         },
         wnOpen, "dbf", "a descrição do campo 2 é inválida"},
        {"RecordSizeShorterThanTheFields",
         [&] {
             auto files = visualFoxPro();
             setLe16(files.dbf, TDbfWriter::kRecordSizeOffset, 12);
             return files;
         },
         wnOpen, "dbf", "o tamanho do registro não confere com os campos"},
        {"IntegerOfTwoBytes",
         [&] {
             auto files = visualFoxPro();
             files.dbf[visualFoxProLayout.DescriptorOffset(1) + 16] = 2;
             return files;
         },
         wnOpen, "dbf", "a descrição do campo 2 é inválida"},
        {"NullFlagsTooShortForItsBits",
         [&] {
             // Nine nullable fields need two bytes of flags; the descriptor says one.
             std::vector<TDbfField> fields;
             for (int i = 0; i < 9; ++i) fields.push_back({"C" + std::to_string(i), 'C', 1, 0, kVfpNullable});
             TDbfWriter table(fields, 0x30);
             table.Add(std::vector<std::string>(9, "x"));
             std::string dbf = table.Bytes();
             dbf[table.DescriptorOffset(9) + 16] = 1;
             setLe16(dbf, TDbfWriter::kRecordSizeOffset, 1 + 9 + 1);
             return TFiles{dbf, "", ""};
         },
         wnOpen, "dbf", "a descrição do campo 9 é inválida"},
        {"Dbase7HeaderCutShort",
         [&] {
             auto files = dbase7();
             files.dbf.resize(100);
             return files;
         },
         wnOpen, "dbf", "o cabeçalho está incompleto"},
        {"Dbase7LongOfTwoBytes",
         [&] {
             auto files = dbase7();
             files.dbf[dbase7Layout.DescriptorOffset(1) + 33] = 2;
             return files;
         },
         wnOpen, "dbf", "a descrição do campo 2 é inválida"},
        {"Dbase7MemoWithoutSignature",
         [&] {
             auto files = dbase7();
             files.memos[512] = 'x';
             return files;
         },
         wnRead, "memos", "o bloco de memo 1 não começa como um memo do dBASE IV"},
    };
    for (const auto& c : cases) {
        TFiles files = c.make();
        std::vector<std::pair<std::string, std::string>> written = {{"t.dbf", files.dbf}};
        if (!files.memoExtension.empty()) written.emplace_back("t" + files.memoExtension, files.memos);
        std::string named = std::string(c.file) == "dbf" ? "t.dbf" : "t" + files.memoExtension;
        testsupport::ExpectDamageRefused(c.name, written, named, c.text, c.when == wnRead);
    }
}
