// dBASE files as other programs write them: GDAL, shapelib, LibreOffice,
// Clipper, DOS programs, and Windows with its own code page in file names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include "DbaseTestFolder.h"
#include "bench/PeakMemory.h"
#include "support/DbfWriter.h"

using namespace dbaccess;
using testsupport::FailureOf;
using testsupport::TDbaseFolder;
using testsupport::TDbfField;
using testsupport::TDbfWriter;
using testsupport::TDbtWriter;

namespace {

// Every value of the table's first row.
std::vector<TVariant> FirstRow(TTable& table) {
    // Calls First before reading, so the row is the first record whatever the cursor's earlier
    // position. Values come in field order, so index i of the result is field i.
    std::vector<TVariant> row;
    table.First();
    for (int i = 0; i < table.FieldCount(); ++i) row.push_back(table.Fields(i).AsVariant());
    return row;
}

// Writes value little-endian into four bytes that already exist: byte i gets bits 8i to 8i+7, so
// 0x7FFFFFF0 becomes F0 FF FF 7F. The string must already reach at + 4, because operator[] does
// not grow it.
void SetLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A file of `bytes` whose size is then `size`: the rest is a hole that takes no disk.
void WriteSparse(const std::filesystem::path& path, const std::string& bytes, std::uintmax_t size) {
    // resize_file fills from the end of the written bytes up to size with zero bytes. Any offset
    // past the written data therefore reads as zeros rather than failing.
    testsupport::WriteFileBytes(path, bytes);
    std::filesystem::resize_file(path, size);
}

// 3 × 2^30 = 3,221,225,472 bytes, which is more than 2^31. The memo files below are larger than a
// signed 32-bit offset can reach.
constexpr std::uintmax_t kThreeGigabytes = 3ULL << 30;

}  // namespace

// In the first two rows every numeric field holds stars, either filling the width or shorter than
// it, and each reads as null. The C field returns its stars unchanged. The third row shows which
// type each descriptor reads as.
TEST(DbaseQuirks, NumbersOfStarsReadAsNull) {
    TDbaseFolder folder;
    TDbfWriter({{"INTEIRO", 'N', 5},
                {"REAL", 'N', 12, 2},
                {"FLUT", 'F', 10, 4},
                {"GRANDE", 'N', 19},
                {"FIXO", 'N', 20, 2},
                {"NOME", 'C', 5}})
        .Add({"*****", "************", "**********", "*******************", "********************", "*****"})
        .Add({"***", "*", "**", "****", "*****", "ok"})  // shapelib pads the stars with blanks
        .Add({"12", "1.50", "2.5", "7", "0.01", "x"})
        .Save(folder / "t.dbf");

    TTable& t = folder.Open("t");
    std::vector<std::vector<TVariant>> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        std::vector<TVariant> row;
        for (int i = 0; i < t.FieldCount(); ++i) row.push_back(t.Fields(i).AsVariant());
        rows.push_back(row);
    }
    // Row three traces the types: N 5 gives int32 12, N 12,2 and F give doubles, and N 19 gives
    // int64 7. N 20,2 gives a TBcd counted in ten-thousandths, so 0.01 is 100.
    const std::vector<std::vector<TVariant>> expected = {
        {TNull{}, TNull{}, TNull{}, TNull{}, TNull{}, std::string("*****")},  // text keeps its stars
        {TNull{}, TNull{}, TNull{}, TNull{}, TNull{}, std::string("ok")},
        {std::int32_t{12}, 1.5, 2.5, std::int64_t{7}, TBcd{100}, std::string("x")},
    };
    EXPECT_EQ(rows, expected);
}

// A Clipper C field longer than 255 bytes is read at its full length. A C field with a nonzero
// decimals byte keeps its plain length when the plain lengths already sum to the record.
TEST(DbaseQuirks, ClipperLongTextFieldsAreReadWholeWhenOnlyTheirLengthsMatchTheRecord) {
    TDbaseFolder folder;
    // 150 + 4 + 145 + 1 = 300 characters, the whole TEXTO width. There is a marker in the middle
    // and a different last byte, so a cut at 255 or 256, or a shift, would change the value.
    std::string longText = std::string(150, 'a') + "meio" + std::string(145, 'b') + "z";
    TDbfWriter({{"CODIGO", 'N', 5}, {"TEXTO", 'C', 300}, {"NOME", 'C', 10}, {"MAIOR", 'C', 1000}})
        .Add({"7", longText, "Ana", std::string(1000, 'c')})
        .Save(folder / "clipper.dbf");
    // A spreadsheet's C field with a real decimals byte: the plain lengths add up.
    TDbfWriter({{"NOME", 'C', 10, 2}, {"VALOR", 'N', 5}}).Add({"Bruno", "42"}).Save(folder / "planilha.dbf");

    TTable& clipper = folder.Open("clipper");
    // Sizes of 300 and 1000, both above 255, show the wide lengths were taken whole.
    EXPECT_EQ(clipper.Fields(1).Size(), 300);
    EXPECT_EQ(clipper.Fields(3).Size(), 1000);
    EXPECT_EQ(FirstRow(clipper),
              (std::vector<TVariant>{std::int32_t{7}, longText, std::string("Ana"), std::string(1000, 'c')}));
    TTable& sheet = folder.Open("planilha");
    // Taking the decimals byte 2 as a high length byte would give 2 × 256 + 10 = 522. The plain
    // length 10 is expected instead.
    EXPECT_EQ(sheet.Fields(0).Size(), 10);
    EXPECT_EQ(FirstRow(sheet), (std::vector<TVariant>{std::string("Bruno"), std::int32_t{42}}));
}

// Numbers too wide for int32 map by width and places to int64, TBcd or double. A stored value that
// does not fit the chosen type, or is not a number, fails on reading with a text naming the field.
TEST(DbaseQuirks, WideNumbersReadExactlyOrFailNamingTheField) {
    constexpr const char* kOutOfRange = "Valor do campo 'V' está fora de faixa";
    constexpr const char* kInvalid = "Valor inválido para o campo 'V'";
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct TCase {
        const char* name;
        TDbfField field;
        std::string stored;
        TFieldType type;
        TVariant value;                 // when it reads
        const char* failure = nullptr;  // when it does not
    };
    // TBcd values are in ten-thousandths: -123456789012345.67 × 10^4 = -1234567890123456700.
    // 922337203685477.5807 × 10^4 is exactly the int64 maximum, so one unit more is out of range.
    // Zeros past the fourth place are accepted (1.250000 gives 12500), but nonzero digits there,
    // as in 1.123456, are refused. With six or more places the field is a double, and 21
    // significant digits are more than a double keeps.
    const TCase cases[] = {
        {"GdalsNineteenDigits", {"V", 'N', 19}, "1234567890123456789", ftLargeint, std::int64_t{1234567890123456789}},
        {"LargestLargeint", {"V", 'N', 19}, "9223372036854775807", ftLargeint, kMax},
        {"SmallestLargeint", {"V", 'N', 20}, "-9223372036854775808", ftLargeint, kMin},
        {"SixteenDigitsWithPlusSign", {"V", 'N', 17}, "+1000000000000001", ftLargeint, std::int64_t{1000000000000001}},
        {"PastLargeint", {"V", 'N', 20}, "9223372036854775808", ftLargeint, TNull{}, kOutOfRange},
        {"NineteenNines", {"V", 'N', 19}, "9999999999999999999", ftLargeint, TNull{}, kOutOfRange},
        {"PointInAWideWholeNumber", {"V", 'N', 19}, "1.5", ftLargeint, TNull{}, kInvalid},
        {"LetterInAWideWholeNumber", {"V", 'N', 19}, "12a", ftLargeint, TNull{}, kInvalid},
        {"FixedPointOfTwoPlaces", {"V", 'N', 20, 2}, "-123456789012345.67", ftBCD, TBcd{-1234567890123456700}},
        {"LargestFixedPoint", {"V", 'N', 20, 4}, "922337203685477.5807", ftBCD, TBcd{kMax}},
        {"FixedPointWithoutWholeDigits", {"V", 'N', 17, 2}, ".25", ftBCD, TBcd{2500}},
        {"FixedPointWithZerosPastItsPlaces", {"V", 'N', 20, 4}, "1.250000", ftBCD, TBcd{12500}},
        {"PastFixedPoint", {"V", 'N', 20, 4}, "922337203685477.5808", ftBCD, TNull{}, kOutOfRange},
        {"FixedPointWithDigitsPastFourPlaces", {"V", 'N', 20, 4}, "1.123456", ftBCD, TNull{}, kOutOfRange},
        {"TwoPointsInAFixedPoint", {"V", 'N', 20, 2}, "1.2.3", ftBCD, TNull{}, kInvalid},
        {"ManyPlacesThatADoubleHolds", {"V", 'N', 20, 6}, "-12345678.123456", ftFloat, -12345678.123456},
        {"ManyPlacesWithTrailingZeros", {"V", 'N', 20, 16}, "0.1000000000000000", ftFloat, 0.1},
        {"ManyPlacesPastADouble", {"V", 'N', 22, 6}, "123456789012345.123456", ftFloat, TNull{}, kOutOfRange},
        {"FifteenDigitsStayFloat", {"V", 'N', 15}, "999999999999999", ftFloat, 999999999999999.0},
    };
    for (const auto& c : cases) {
        // A fresh folder per case means each table holds exactly one record of one field.
        TDbaseFolder folder;
        TDbfWriter({c.field}).Add({c.stored}).Save(folder / "t.dbf");
        TTable& t = folder.Open("t");
        // The type is checked before reading; a bad value fails only when AsVariant converts it.
        EXPECT_EQ(t.Fields(0).DataType(), c.type) << c.name;
        if (c.failure) {
            EXPECT_EQ(FailureOf([&] { t.Fields(0).AsVariant(); }), c.failure) << c.name;
        } else {
            EXPECT_EQ(t.Fields(0).AsVariant(), c.value) << c.name;
        }
    }
}

// The code page is taken first from a .cpg file beside the table, then from the alias's LANGDRIVER
// entry, then from the header's language-driver byte. With none of these, a zero byte means 1252.
// A LANGDRIVER name that is not known makes opening the database fail.
TEST(DbaseQuirks, CodePageComesFromTheCpgThenTheAliasThenTheLanguageDriverByte) {
    struct TCase {
        const char* name;
        const char* aliasEntry;  // the LANGDRIVER line, or ""
        unsigned char languageDriver;
        const char* cpg;  // null: no .cpg file
        std::string stored;
        std::string expected;
    };
    // Byte 0x57 alone would mean 1252 and byte 0x02 means 850, as the type tests show. Cases that
    // pair these bytes with a different alias page, or with none, therefore tell which source won.
    const TCase cases[] = {
        {"AliasWinsOverTheByte", "LANGDRIVER=cp850\n", 0x57, nullptr, "A\x87\xC6o", "Ação"},
        {"AliasUtf8ForLibreOfficesZeroByte", "LANGDRIVER=UTF-8\n", 0x00, nullptr, "Ação", "Ação"},
        {"AliasBareDosNumber", "LANGDRIVER=850\n", 0x00, nullptr, "A\x87\xC6o", "Ação"},
        {"AliasWindowsNumber", "LANGDRIVER = 1252\n", 0x02, nullptr, "A\xE7\xE3o", "Ação"},
        {"AliasEngineDriverName", "LANGDRIVER=DB850PT0\n", 0x00, nullptr, "A\x87\xC6o", "Ação"},
        {"KeyInAnyCase", "LangDriver=cp437\n", 0x00, nullptr, "caf\x82", "café"},
        {"CpgWinsOverTheAlias", "LANGDRIVER=cp850\n", 0x00, "ANSI 1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"ByteWithoutAlias", "", 0x02, nullptr, "A\x87\xC6o", "Ação"},
        {"EmptyAliasEntryLeavesTheByte", "LANGDRIVER=\n", 0x02, nullptr, "A\x87\xC6o", "Ação"},
        {"ZeroByteAndNothingElseIs1252", "", 0x00, nullptr, "A\xE7\xE3o", "Ação"},
    };
    for (const auto& c : cases) {
        // The alias entry becomes an extra line of the PASTA section.
        TDbaseFolder folder(c.aliasEntry);
        // 0x03 is the version byte, and the case's language-driver byte goes into the header.
        TDbfWriter({{"NOME", 'C', 10}}, 0x03, c.languageDriver).Add({c.stored}).Save(folder / "t.dbf");
        if (c.cpg) testsupport::WriteFileBytes(folder / "t.cpg", c.cpg);
        EXPECT_EQ(folder.Open("t").Fields(0).AsString(), c.expected) << c.name;
    }

    // An unknown name is refused when the database connects, before any table opens, and the
    // database stays disconnected.
    TDbaseFolder unknown("LANGDRIVER=KLINGON\n");
    EXPECT_EQ(FailureOf([&] { unknown.db.Open(); }), "A página de código 'KLINGON' do alias 'PASTA' não é conhecida");
    EXPECT_FALSE(unknown.db.Connected());
}

// A memo file that claims more than it holds is damaged: the read fails at
// once, naming the file, and memory never follows the claim.
TEST(DbaseQuirks, MemoClaimsPastTheFileDataFailAtOnceWithBoundedMemory) {
    // write builds the memo file at the given path. block is the M field's text, the memo's block
    // number as the record stores it.
    struct TCase {
        const char* name;
        unsigned char version;
        const char* memoFile;
        std::function<void(const std::filesystem::path& memos)> write;
        std::string block;  // the M field's value
        std::string failure;
    };
    const TCase cases[] = {
        {"DbaseIvLengthOfTwoGigabytesInASparseFile", 0x8B, "t.dbt",
         [](const std::filesystem::path& dbt) {
             // With 512-byte blocks the memo sits at block 1, offset 512, with its length four
             // bytes in. SetLe32 replaces that length with 0x7FFFFFF0 (2,147,483,632 bytes),
             // although only 3000 were written.
             auto memos = TDbtWriter::DbaseIV(512);
             memos.Add(std::string(3000, 'x'));
             std::string bytes = memos.Bytes();
             SetLe32(bytes, 512 + 4, 0x7FFFFFF0);
             WriteSparse(dbt, bytes, kThreeGigabytes);
         },
         "1", "o memo do bloco 1 passa do fim do arquivo"},
        {"DbaseIiiWithoutEndMarkInASparseFile", 0x83, "t.dbt",
         [](const std::filesystem::path& dbt) {
             // There is no end mark after the 3000 bytes, only zeros out to 3 GiB. A reader that
             // keeps going until it finds the mark would scan the whole file.
             WriteSparse(dbt, TDbtWriter::DbaseIII().Bytes() + std::string(3000, 'x'), kThreeGigabytes);
         },
         "1", "o memo do bloco 1 não tem marca de fim"},
        {"DbaseIiiWithoutEndMarkInALargeFile", 0x83, "t.dbt",
         [](const std::filesystem::path& dbt) {
             // 96 << 20 = 100,663,296 bytes of real data with no end mark. That is far past the 16
             // MiB growth the test allows, so the memo cannot be gathered in memory before it
             // fails.
             testsupport::WriteFileBytes(dbt, TDbtWriter::DbaseIII().Bytes() + std::string(96 << 20, 'x'));
         },
         "1", "o memo do bloco 1 não tem marca de fim"},
        {"DbaseIiiBlockInAHole", 0x83, "t.dbt",
         [](const std::filesystem::path& dbt) {
             // Block 5000 lies within the file's 3 GiB size but past the bytes written, in the
             // zero-filled rest.
             auto memos = TDbtWriter::DbaseIII();
             memos.Add("curto");
             WriteSparse(dbt, memos.Bytes(), kThreeGigabytes);
         },
         "5000", "o bloco de memo 5000 está fora do arquivo"},
        {"DbaseIvBlockInAHole", 0x8B, "t.dbt",
         [](const std::filesystem::path& dbt) {
             // 5000 × 512 = 2,560,000 bytes in: inside the 3 GiB, but past what was written.
             auto memos = TDbtWriter::DbaseIV(512);
             memos.Add("curto");
             WriteSparse(dbt, memos.Bytes(), kThreeGigabytes);
         },
         "5000", "o bloco de memo 5000 está fora do arquivo"},
        {"FoxProLengthOfTwoGigabytesInASparseFile", 0xF5, "t.fpt",
         [](const std::filesystem::path& fpt) {
             // With 64-byte blocks, block 8 starts at 8 × 64 = 512. Setting the top byte of its
             // big-endian length raises it to at least 0x7F000000, about 2 GB, where 3000 bytes
             // were written.
             auto memos = TDbtWriter::FoxPro(64);
             memos.Add(std::string(3000, 'x'));
             std::string bytes = memos.Bytes();
             bytes[512 + 4] = 0x7F;  // the length, big-endian
             WriteSparse(fpt, bytes, kThreeGigabytes);
         },
         "8", "o memo do bloco 8 passa do fim do arquivo"},
        {"FoxProBlockInAHole", 0xF5, "t.fpt",
         [](const std::filesystem::path& fpt) {
             auto memos = TDbtWriter::FoxPro(64);
             // 5,000,000 × 64 = 320,000,000 bytes in: again within the file size but past what was
             // written.
             memos.Add("curto");
             WriteSparse(fpt, memos.Bytes(), kThreeGigabytes);
         },
         "5000000", "o bloco de memo 5000000 está fora do arquivo"},
    };
    for (const auto& c : cases) {
        TDbaseFolder folder;
        // Each case's version byte goes with its memo file name, .dbt or .fpt.
        TDbfWriter({{"OBS", 'M', 10}}, c.version).Add({c.block}).Save(folder / "t.dbf");
        c.write(folder / c.memoFile);
        // Opening succeeds; the damage shows only when the memo is read.
        folder.Open("t");

        // The peak is reset after opening, so the measure covers only the reading. Growth must
        // stay under 16 × 1024 KB, which is 16 MiB.
        bench::ResetPeakResident();
        long before = bench::PeakResidentKb();
        std::string failure = FailureOf([&] { folder.ReadAll(); });
        long grownKb = bench::PeakResidentKb() - before;
        EXPECT_EQ(failure, "O arquivo '" + (folder / c.memoFile).string() + "' está danificado: " + c.failure)
            << c.name;
        EXPECT_LT(grownKb, 16 * 1024) << c.name;
    }
}

// Table files named in a Windows code page or in UTF-8 are listed with readable names. Each opens
// by any of its name forms, and each reaches its own table file and memo file.
TEST(DbaseQuirks, FileNamesInAWindowsCodePageListReadableAndEachReachesItsOwnTable) {
    TDbaseFolder folder;
    // Each table's one value tells which file opened.
    const std::vector<std::string> files = {"A\xE7\xE3o.dbf", "A\xE7\xF5o.dbf", "Ação.dbf", "B\xE9\x80.DBF"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each table records its index in ARQUIVO, so reading field 0 later shows which file
        // opened. The memo field requires a memo file.
        TDbfWriter({{"ARQUIVO", 'N', 1}, {"OBS", 'M', 10}}, 0x83).Add({std::to_string(i), ""}).Save(folder / files[i]);
        // The memo file takes the table's stem with an upper-case .DBT, dropping the last four
        // characters (.dbf or .DBF). Finding it tests name matching across case.
        TDbtWriter::DbaseIII().Save(folder / (files[i].substr(0, files[i].size() - 4) + ".DBT"));
    }

    // The UTF-8 name keeps its text; the Latin-1 one that reads alike gives way.
    EXPECT_EQ(folder.TableList(), (std::vector<std::string>{"Ação", "Ação (2)", "Açõo", "Bé€"}));

    struct TCase {
        std::string tableName;
        std::size_t file;
    };
    // Names as listed, in other case or with the extension, and as the raw bytes each lead to one
    // file index.
    const TCase opened[] = {
        {"Ação (2)", 0},   {"Açõo", 1},           {"Ação", 2}, {"Bé€", 3},      // as listed
        {"AÇÃO (2)", 0},   {"açõo.dbf", 1},       {"AÇÃO", 2}, {"bé€.dbf", 3},  // as typed
        {"A\xE7\xE3o", 0}, {"A\xE7\xF5o.dbf", 1},                               // the bytes themselves
    };
    for (const auto& c : opened) {
        EXPECT_EQ(folder.Open(c.tableName).Fields(0).AsInteger(), static_cast<int>(c.file)) << c.tableName;
        // ReadAll reads the M field, which only succeeds once the .DBT beside the table has been
        // matched.
        EXPECT_NO_THROW(folder.ReadAll()) << c.tableName;  // its memo file was found
    }

    // Texts name such a table or file readably.
    TTable other("TabDes", "BancoOri");
    other.SetTableName("Açõo");
    EXPECT_EQ(FailureOf([&] { other.Open(); }), "Tabela em uso: 'Açõo'");
    // Closing leaves no table open, so the next failure comes from the file itself.
    folder.table.Close();
    // A one-byte file cannot hold a header. Its name holds a single non-UTF-8 byte, yet the path
    // in the message is the readable UTF-8 form.
    testsupport::WriteFileBytes(folder / "Ru\xEDm.dbf", "x");
    EXPECT_EQ(FailureOf([&] { folder.Open("Ruím"); }),
              "O arquivo '" + (folder / "Ruím.dbf").string() + "' está danificado: o cabeçalho está incompleto");
}
