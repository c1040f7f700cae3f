// Writes the fuzz target's starting inputs into the folder given: valid tables
// of each flavour, field type and memo format, in the target's input form.

#include <filesystem>
#include <fstream>
#include <string>

#include "support/DbfWriter.h"
#include "support/ParadoxWriter.h"

using testsupport::kVfpAutoInc;
using testsupport::kVfpBinary;
using testsupport::kVfpNullable;
using testsupport::TDbfWriter;
using testsupport::TDbtWriter;

namespace {

// Writes one seed in the form the fuzz target splits: the table's length in two bytes, low byte
// first, then the table, then the memo bytes; the two bytes only hold tables under 65536 bytes.
void Save(const std::filesystem::path& folder, const std::string& name, const std::string& dbf,
          const std::string& dbt) {
    std::string input;
    input += static_cast<char>(dbf.size() & 0xFF);
    input += static_cast<char>((dbf.size() >> 8) & 0xFF);
    input += dbf + dbt;
    std::ofstream(folder / name, std::ios::binary) << input;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the folder; anything else exits with 2.
    if (argc != 2) return 2;
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    TDbfWriter plain({{"CODIGO", 'N', 9},
                      {"NOME", 'C', 12},
                      {"SALDO", 'N', 12, 2},
                      {"TAXA", 'F', 8, 3},
                      {"ATIVO", 'L', 1},
                      {"NASCEU", 'D', 8}},
                     0x03, 0x02);
    // Four rows: a normal one, a deleted one, one of blanks with "?" as the logical, and one of
    // values a reader must cope with: stars in a numeric field, "nan", an "X" logical and 31
    // February.
    plain.Add({"1", "Concei\x87\xC6o", "10.50", "1.5e2", "T", "20240229"})
        .AddDeleted({"2", "Apagado", "1", "1", "F", "20000101"})
        .Add({"", "", "", "", "?", ""})
        .Add({"-3", "x", "*****", "nan", "X", "20230231"});
    Save(folder, "plain", plain.Bytes(), "");

    auto memosIII = TDbtWriter::DbaseIII();
    // Add returns the memo's first block as decimal text, which is what the M field then holds.
    std::string first = memosIII.Add("memo do dBASE III");
    std::string second = memosIII.Add(std::string(600, 'm'));
    TDbfWriter withMemosIII({{"NOME", 'C', 5}, {"OBS", 'M', 10}}, 0x83, 0xC9);
    withMemosIII.Add({"a", first}).Add({"b", second}).Add({"c", ""});
    Save(folder, "memos-iii", withMemosIII.Bytes(), memosIII.Bytes());

    auto memosIV = TDbtWriter::DbaseIV(64);
    std::string fourth = memosIV.Add("memo do dBASE IV");
    std::string fifth = memosIV.Add(std::string(200, 'n'));
    TDbfWriter withMemosIV({{"OBS", 'M', 10}, {"N", 'N', 3}}, 0x8B, 0x4D);
    // With 64-byte blocks and block 0 as the header, the first memo (8 header bytes plus 16) fills
    // block 1, so fourth is "1", and the 208 bytes of the second fill blocks 2 to 5, so fifth is
    // "2"; the third row's "0" points a memo at the header block.
    withMemosIV.Add({fourth, "1"}).Add({fifth, "2"}).Add({"0", "3"});
    Save(folder, "memos-iv", withMemosIV.Bytes(), memosIV.Bytes());
    // The same table with "UTF-8" as its memo part, which the fuzz target also tries as a charset
    // name from the memo part's first 24 bytes.
    Save(folder, "cpg-utf8", withMemosIV.Bytes(), "UTF-8");

    // Other writers: GDAL's wide numbers, stars for overflow, Clipper's long text.
    TDbfWriter others(
        {{"GRANDE", 'N', 19}, {"FIXO", 'N', 20, 2}, {"MUITAS", 'N', 22, 6}, {"LONGO", 'C', 300}, {"NOME", 'C', 4, 2}},
        0x03, 0x00);
    // LONGO's 300 goes into the descriptor as 44 in the length and 1 in the decimals; the third
    // row's twenty nines are cut to GRANDE's 19 characters, and "****" is right-aligned in FIXO's
    // 20.
    others.Add({"1234567890123456789", "-123456789012345.67", "123456789012345.123456", std::string(300, 'c'), "abc"})
        .Add({"*******************", "****", "99999999999999999999", "", ""})
        .Add({"99999999999999999999", "922337203685477.58", "-0.000001", "x", "y"});
    Save(folder, "other-writers", others.Bytes(), "");

    // Visual FoxPro: every type, _NullFlags over two bytes, a .fpt of 32-byte blocks.
    auto fpt = TDbtWriter::FoxPro(32);
    // A 512-byte header is 16 blocks of 32, so this memo starts at block 16; its 8 header bytes
    // and 21 characters fit one block, so the binary one returns "17".
    std::string text = fpt.Add("memo do Visual FoxPro");
    std::string blob = fpt.AddBinary(std::string("\0\x1A\xFF\x01", 4));
    TDbfWriter visualFoxPro({{"ID", 'I', 4, 0, kVfpAutoInc},
                             {"NOME", 'C', 8, 0, kVfpNullable},
                             {"APELIDO", 'V', 6, 0, kVfpNullable},
                             {"PESO", 'B', 8, 2},
                             {"QTD", 'I', 4, 0, kVfpNullable},
                             {"PRECO", 'Y', 8, 4, kVfpNullable},
                             {"QUANDO", 'T', 8, 0, kVfpNullable},
                             {"OBS", 'M', 4},
                             {"FOTO", 'W', 4},
                             {"CHAVE", 'Q', 4, 0, kVfpNullable},
                             {"SENHA", 'C', 4, 0, kVfpBinary}},
                            0x32, 0x03);
    // The third row nulls fields 1, 2, 4, 5, 6 and 9, all declared nullable; naming any other
    // field would throw. "seis!!" fills APELIDO's six bytes, so it gets no length bit.
    visualFoxPro
        .Add({"1", "Jos\xE9", "Z\xE9", "-1.5", "-7", "-1234.5678", "2024-02-29 13:45:07.999", text, blob, "ab", "x"})
        .AddDeleted({"2", "x", "x", "1", "1", "1", "2000-01-01", "", "", "", ""})
        .Add({"3", "", "", "", "", "", "", "", "", "", ""}, {1, 2, 4, 5, 6, 9})
        .Add({"4", "cheio", "seis!!", "0", "0", "0", "0001-01-01", "", "", "quat", ""});
    Save(folder, "visual-foxpro", visualFoxPro.Bytes(), fpt.Bytes());

    // FoxPro 2.x: block numbers as digits, code page 850, text and pictures.
    auto fpt2 = TDbtWriter::FoxPro(64);
    std::string note = fpt2.Add("A\x87\xC6o " + std::string(100, 'm'));
    std::string picture = fpt2.AddBinary("\x89PNG\r\n\x1A\n");
    // 0xF5 is not a version the writer gives binary fields, so these memo fields hold block
    // numbers as ten characters of text; the third row's "0" and "99" point at the header and past
    // the file's end.
    TDbfWriter foxPro({{"NOME", 'C', 6}, {"OBS", 'M', 10}, {"FIG", 'P', 10}, {"OLE", 'G', 10}}, 0xF5, 0x02);
    foxPro.Add({"a", note, picture, ""}).Add({"b", "", "", picture}).Add({"c", "0", "99", ""});
    Save(folder, "foxpro", foxPro.Bytes(), fpt2.Bytes());

    // dBASE 7: 48-byte descriptors, the language driver name, its binary types.
    auto dbt7 = TDbtWriter::DbaseIV(512);
    std::string note7 = dbt7.Add("memo do dBASE 7");
    // In the dBASE 7 layout only '+', 'I', 'O' and '@' are written in binary; FOTO's B of length
    // 10 holds note7's block number as text, so both memo fields point at one memo.
    TDbfWriter dbase7({{"CODIGO_DO_CLIENTE", '+', 4},
                       {"SALDO", 'O', 8},
                       {"QTD", 'I', 4},
                       {"MOMENTO", '@', 8},
                       {"OBS", 'M', 10},
                       {"FOTO", 'B', 10}},
                      0x8C, 0x00);
    dbase7.LanguageDriverName("DB850PT0")
        .Add({"1", "-1234.5", "-7", "2000-08-16 17:21:41.310", note7, note7})
        .Add({"2", "", "", "", "", ""})
        .AddDeleted({"3", "1", "1", "0001-01-01", "", ""});
    Save(folder, "dbase7", dbase7.Bytes(), dbt7.Bytes());

    // FoxBASE and dBASE II: the 521-byte header.
    TDbfWriter foxBase({{"EMP:NMBR", 'N', 3}, {"NOME", 'C', 10}, {"SALARIO", 'N', 8, 3}, {"ATIVO", 'L', 1}}, 0x02);
    // Version 0x02 gives the dBASE II layout: 16-byte descriptors in a header padded to 521 bytes.
    foxBase.Add({"2", "Stegman", "6.000", "T"}).AddDeleted({"9", "x", "1.000", "F"}).Add({"3", "", "    .   ", " "});
    Save(folder, "foxbase", foxBase.Bytes(), "");
    // Paradox: a table of each version, every type, memos in the leader,
    // in a block of their own and suballocated.
    for (int version : {3, 4, 9, 11, 12}) {
        testsupport::TMbWriter blobs;
        std::uint32_t single = blobs.AddSingle(std::string(5000, 'p'));
        std::uint32_t small = blobs.AddSuballocated("memo curto do Paradox");
        testsupport::TPxWriter table({{"Nome", 0x01, 10},
                                      {"Curto", 0x03, 2},
                                      {"Longo", 0x04, 4},
                                      {"Valor", 0x06, 8},
                                      {"Dia", 0x02, 4},
                                      {"Ativo", 0x09, 1},
                                      {"Obs", 0x0C, 12},
                                      {"Hora", 0x14, 4},
                                      {"Quando", 0x15, 8},
                                      {"Fixo", 0x17, 2},
                                      {"Bytes", 0x18, 3},
                                      {"Dados", 0x10, 10}},
                                     version, 1, version >= 5 ? 850 : 0);
        using W = testsupport::TPxWriter;
        // Obs cycles with i % 3: 0 a memo in a block of its own, 1 a suballocated one, 2 one in
        // the leader; row 4, for example, points at the suballocated memo.
        for (int i = 0; i < 30; ++i) {
            table.Add({"Concei\x87\xC6o", W::Short(static_cast<std::int16_t>(i)), W::Long(-i), W::Double(i * 0.5),
                       W::Date(2024, 2, 29), W::Logical(i % 2 == 0),
                       i % 3 == 0   ? W::BlobPointer(std::string(5000, 'p'), 2, single)
                       : i % 3 == 1 ? W::BlobPointer("memo curto do Paradox", 2, small)
                                    : W::LeaderMemo("ok", 2),
                       W::Time(1, 2, 3, 4), W::Timestamp(2001, 1, 1, 0, 0, 0), W::Bcd("-12345", 2), "abc",
                       W::BlobPointer("memo curto do Paradox", 0, small)});
        }
        table.Add({});
        Save(folder, "paradox-" + std::to_string(version), table.Bytes(), blobs.Bytes());
    }
    return 0;
}
