/*
 * Checks that a folder driver given two table formats lists and opens files of both. The earlier
 * format is dBASE read under a .dbx extension and comes first in the driver's format list. The
 * test writes one-field tables whose value is the index of their file, then checks the listing,
 * which file each name opens, and the text for a missing table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DbaseTestFolder.h"
#include "dbaccess/Engine.h"
#include "dbaccess/dbase/DbaseFormat.h"
#include "dbaccess/folder/FolderDriver.h"
#include "support/DbfWriter.h"

using namespace dbaccess;
using testsupport::TDbfWriter;

namespace {

// A folder of two formats, as Paradox beside dBASE will be: dBASE tables
// under a second extension stand for the earlier format.
constexpr const char* kTwoFormats = "PASTA_DUPLA";

void RegisterTwoFormats() {
    folder::TTableFormat earlier = dbase::DbaseFormat();
    // The copied dBASE format keeps its reading but answers only to .dbx.
    earlier.extensions = {".dbx"};
    Engine().RegisterDriver(kTwoFormats, folder::MakeFolderDriver({earlier, dbase::DbaseFormat()}));
}

}  // namespace

TEST(FolderFormats, FilesOfTwoFormatsListTogetherAndAShareStemShowsItsExtensions) {
    RegisterTwoFormats();
    testsupport::TDbaseFolder folder;
    testsupport::UseAliases(folder / "aliases.ini", std::string("[PASTA]\nTYPE=") + kTwoFormats +
                                                        "\nPATH=" + folder.dir.Path().string() + "\n");
    // Each table's one value tells which file opened.
    const std::vector<std::string> files = {"clientes.dbf", "clientes.dbx", "notas.dbf", "Itens.DBX"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        TDbfWriter({{"ARQUIVO", 'N', 1}}).Add({std::to_string(i)}).Save(folder / files[i]);
    }

    // A stem shared by two files (clientes) is listed once per extension, while a stem with a
    // single file is listed bare; Itens comes before notas whatever its case.
    EXPECT_EQ(folder.TableList(), (std::vector<std::string>{"clientes.dbf", "clientes.dbx", "Itens", "notas"}));

    struct TCase {
        const char* tableName;
        const char* file;
    };
    // A bare shared stem opens the .dbx file, whose format is registered first; names match
    // without regard to case, so itens finds Itens.DBX.
    const TCase opened[] = {{"clientes", "clientes.dbx"},     {"clientes.dbx", "clientes.dbx"},
                            {"clientes.dbf", "clientes.dbf"}, {"CLIENTES.DBF", "clientes.dbf"},
                            {"itens", "Itens.DBX"},           {"NOTAS", "notas.dbf"}};
    for (const auto& c : opened) {
        // The field holds the file's index in files, so 1 means clientes.dbx was opened.
        int index = folder.Open(c.tableName).Fields(0).AsInteger();
        EXPECT_EQ(files.at(static_cast<std::size_t>(index)), c.file) << c.tableName;
    }
    // An explicit extension must exist: Itens has only a .DBX file, so Itens.dbf is not found.
    EXPECT_EQ(testsupport::FailureOf([&] { folder.Open("Itens.dbf"); }), "Tabela não encontrada: 'Itens.dbf'");
}
