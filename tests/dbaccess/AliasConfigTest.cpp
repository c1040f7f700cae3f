/*
 * Checks how the alias file is parsed and how the engine lists and opens aliases from it. Parse is
 * tested on its own. The other tests write an aliases file with UseAliases, then list names
 * through AliasNames or open a TDatabase by alias, so every check goes through the engine's own
 * loading. There are two kinds of failure. A file that is malformed or cannot be read stops the
 * engine at start-up, throwing EDBEngineError with a code and a detail. A single bad alias fails
 * only when a database connects to it, throwing EDatabaseError.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "dbaccess/AliasConfig.h"
#include "dbaccess/Database.h"
#include "dbaccess/DatabaseItems.h"
#include "dbaccess/Engine.h"
#include "dbaccess/Errors.h"
#include "support/TestSupport.h"

using namespace dbaccess;

namespace {

// Opens the engine's items list, walks it from First until Eof and takes column 0 of each row, so
// names come back in the order the engine keeps them. A start-up failure of the engine reaches the
// caller from this call, which is what the broken-file test catches.
std::vector<std::string> AliasNames() {
    TBDEItems items;
    items.Open();
    std::vector<std::string> names;
    for (items.First(); !items.Eof(); items.Next()) names.push_back(items.Value(0));
    return names;
}

}  // namespace

TEST(AliasConfig, SectionsAreAliasesInFileOrderWithTheirEntries) {
    // Mixes LF and CRLF line ends, ';' and '#' comment lines and blanks around '='. A name keeps
    // every blank between its brackets, while Find and Value match without regard to letter case,
    // as the lookups of 'vendas' and 'type' show.
    auto config = TAliasConfig::Parse(
        "\xEF\xBB\xBF; comentário\n"
        "[Vendas]\nTYPE = SQLITE\nPATH=/tmp/vendas.db\nCOR=azul\n\n"
        "[  Estoque ]\r\nTYPE=POSTGRESQL\r\nSERVER NAME=/run/pg\r\nPORT=5432\r\nDATABASE NAME=est\r\n"
        "# outro\n[Arquivo]\nTYPE=STANDARD\nPATH=/dados\n");
    // Three sections give three aliases, in the order they appear in the text, not sorted.
    ASSERT_EQ(config.Aliases().size(), 3u);
    EXPECT_EQ(config.Aliases()[0].name, "Vendas");
    EXPECT_EQ(config.Aliases()[1].name, "  Estoque ");
    EXPECT_EQ(config.Aliases()[2].name, "Arquivo");
    // The section is "Vendas" but the lookup "vendas" still finds it.
    const TAlias* vendas = config.Find("vendas");
    ASSERT_NE(vendas, nullptr);
    EXPECT_EQ(vendas->Value("type"), "SQLITE");
    EXPECT_EQ(vendas->Value("PATH"), "/tmp/vendas.db");
    EXPECT_EQ(vendas->Value("COR"), "azul");  // unknown keys are kept
    // A key that is absent gives nullopt, not an empty string.
    EXPECT_EQ(vendas->Value("USER NAME"), std::nullopt);
    EXPECT_EQ(config.Find("  Estoque ")->Value("SERVER NAME"), "/run/pg");
    // A stray blank is part of the name.
    EXPECT_EQ(config.Find("Vendas "), nullptr);
}

// A file saved by a Windows editor in its own code page: each section still
// lists readably, differs from the others and reaches its own alias.
TEST(AliasConfig, SectionsThatAreNotUtf8ListReadableAndReachTheirOwnAlias) {
    // Each section points to its own SQLite file holding one table named after its index, so
    // listing the tables of an opened alias shows which file that alias reached.
    testsupport::TTempDir dir;
    // Some names are raw single bytes that are not valid UTF-8 and others are UTF-8 text. In the
    // expected list the first section is shown as "Ação (3)": it reads like "Ação", which a UTF-8
    // section already holds along with "Ação (2)", so it takes the next free suffix.
    const std::vector<std::string> sections = {"A\xE7\xE3o", "A\xE7\xF5o", "Ação", "Ação (2)", "Caf\xE9"};
    std::string ini;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        std::string file = (dir / ("banco" + std::to_string(i) + ".db")).string();
        testsupport::TSqliteFile(file).Exec("CREATE TABLE tabela" + std::to_string(i) + " (n INTEGER)");
        // Sections are written with CRLF ends, as the comment above the test describes for this
        // kind of file.
        ini += "[" + sections[i] + "]\r\nTYPE=SQLITE\r\nPATH=" + file + "\r\n";
    }
    testsupport::UseAliases(dir / "aliases.ini", ini);
    // In file order; the UTF-8 names keep their text and the one that reads like them gives way.
    EXPECT_EQ(AliasNames(), (std::vector<std::string>{"Ação (3)", "Açõo", "Ação", "Ação (2)", "Café"}));

    struct TCase {
        std::string aliasName;
        int database;
    };
    // Each alias is opened by its listed name, by the same name in another letter case, and by its
    // raw bytes. The raw bytes of section 0 still reach database 0 even though that section is
    // listed as "Ação (3)".
    const TCase cases[] = {
        {"Ação (3)", 0}, {"Açõo", 1}, {"Ação", 2},       {"Ação (2)", 3}, {"Café", 4},  // as listed
        {"AÇÕO", 1},     {"CAFÉ", 4}, {"A\xE7\xE3o", 0},                                // typed, or the bytes
    };
    for (const auto& c : cases) {
        // A new TDatabase for each case, so no connection carries over from the case before.
        TDatabase db("DbOri", "BancoOri");
        db.SetAliasName(c.aliasName);
        db.Open();
        EXPECT_EQ(db.Connection().TableNames(), std::vector<std::string>{"tabela" + std::to_string(c.database)})
            << c.aliasName;
    }
}

TEST(AliasConfig, FileNamedByTheEnvironmentElseAtTheUsualPlaces) {
    testsupport::TTempDir dir;
    testsupport::UseAliases(dir / "aliases.ini", "[B]\nTYPE=SQLITE\n[A]\nTYPE=SQLITE\n");
    // "B" comes before "A" because the list keeps file order.
    EXPECT_EQ(AliasNames(), (std::vector<std::string>{"B", "A"}));

    // With TRASLADO_ALIASES unset, DefaultPath is XDG_CONFIG_HOME followed by
    // traslado/aliases.ini.
    unsetenv("TRASLADO_ALIASES");
    setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(TAliasConfig::DefaultPath(), dir / "xdg" / "traslado" / "aliases.ini");
    // The test expects that after Stop the next listing looks for the file again. A missing file
    // at the default path gives an empty list, whereas the named file that is missing in the
    // broken-file test fails.
    Engine().Stop();
    EXPECT_TRUE(AliasNames().empty());  // nothing at the usual place: no aliases
    std::filesystem::create_directories(dir / "xdg" / "traslado");
    std::ofstream(dir / "xdg" / "traslado" / "aliases.ini") << "[Xdg]\nTYPE=SQLITE\n";
    Engine().Stop();
    EXPECT_EQ(AliasNames(), std::vector<std::string>{"Xdg"});

    // Without XDG_CONFIG_HOME, the path falls back to HOME/.config/traslado/aliases.ini.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(TAliasConfig::DefaultPath(), dir / ".config" / "traslado" / "aliases.ini");
}

TEST(AliasConfig, BrokenFileStopsTheEngineFromStartingAndTellsWhereAndWhat) {
    struct TCase {
        const char* name;
        std::string text;  // of aliases.ini; "-" leaves no file there, "/" a folder
        std::uint16_t code;
        std::string detail;  // after the file's name
    };
    const std::string malformed = "' tem uma linha inválida: ";
    const TCase cases[] = {
        {"LineWithoutEquals", "[A]\nTYPE=SQLITE\n\nPATH /x\n", 0x2102,
         malformed + "linha 4, falta '=' entre a chave e o valor"},
        {"KeyBeforeAnySection", "; nota\nTYPE=SQLITE\n[A]\n", 0x2102,
         malformed + "linha 2, entrada antes da primeira seção"},
        {"UnclosedSection", "\xEF\xBB\xBF[A\nTYPE=SQLITE\n", 0x2102, malformed + "linha 1, seção sem ']' no fim"},
        {"UnnamedSection", "[A]\r\nTYPE=SQLITE\r\n[]\r\n", 0x2102, malformed + "linha 3, seção sem nome"},
        {"EntryWithoutKey", "[A]\n = SQLITE\n", 0x2102, malformed + "linha 2, entrada sem chave"},
        {"NamedFileMissing", "-", 0x2101, "' não pode ser lido: o arquivo não existe"},
        {"FolderInstead", "/", 0x2101, "' não pode ser lido: não é um arquivo comum"},
    };
    for (const auto& testCase : cases) {
        testsupport::TTempDir dir;
        const auto path = dir / "aliases.ini";
        // UseAliases first writes the text as a file. For "-" that file is removed, leaving only
        // its name. For "/" it is replaced by a folder.
        testsupport::UseAliases(path, testCase.text);
        if (testCase.text == "-" || testCase.text == "/") std::filesystem::remove(path);
        if (testCase.text == "/") std::filesystem::create_directory(path);
        try {
            // If this returns, the engine started and the case is reported as a failure.
            AliasNames();
            ADD_FAILURE() << testCase.name << ": no failure";
        } catch (const EDBEngineError& error) {
            // Four uppercase hex digits plus the terminating NUL fill five chars; for example
            // 0x2102 is printed as "2102".
            char code[5];
            std::snprintf(code, sizeof code, "%04X", testCase.code);
            // The message is the engine's start-up text alone; the detail says what is wrong.
            EXPECT_EQ(
                error.what(),
                std::string("Um erro ocorreu durante a inicialização do Borland Database Engine (erro $") + code + ")")
                << testCase.name;
            EXPECT_EQ(error.ErrorCode(), testCase.code) << testCase.name;
            // The detail names the file's full path and ends with the case's reason.
            EXPECT_EQ(error.Detail(), "O arquivo de configuração '" + path.string() + testCase.detail) << testCase.name;
        }
    }
}

TEST(AliasConfig, BrokenAliasFailsOnlyWhenConnecting) {
    testsupport::TTempDir dir;
    // All four sections are well formed as sections, although their entries are not.
    testsupport::UseAliases(dir / "aliases.ini",
                            "[SemTipo]\nPATH=/x\n[TipoRuim]\nTYPE=ORACLE\n[SemPath]\nTYPE=SQLITE\n"
                            "[Inexistente]\nTYPE=SQLITE\nPATH=" +
                                (dir / "nada.db").string() + "\n");
    // Listing still succeeds with all four, because entries are checked only on connect.
    EXPECT_EQ(AliasNames().size(), 4u);
    struct TCase {
        const char* alias;
        std::string message;
    };
    // The cases cover a missing TYPE, an unknown TYPE, a missing PATH, a database file that is
    // absent, an unknown name and a name of only blanks, which is not trimmed.
    const TCase cases[] = {
        {"SemTipo", "O alias 'SemTipo' não tem a entrada TYPE"},
        {"TipoRuim", "O alias 'TipoRuim' tem um TYPE desconhecido: 'ORACLE'"},
        {"SemPath", "O alias 'SemPath' não tem a entrada PATH"},
        {"Inexistente", "O arquivo de banco de dados '" + (dir / "nada.db").string() + "' não existe"},
        {"Nenhum", "Alias desconhecido: 'Nenhum'"},
        {"   ", "Alias desconhecido: '   '"},
    };
    for (const auto& testCase : cases) {
        TDatabase db("DbOri", "BancoOri");
        db.SetAliasName(testCase.alias);
        try {
            db.Open();
            ADD_FAILURE() << testCase.alias << ": connected";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.what(), testCase.message);
        }
        // A failed Open leaves the database disconnected but keeps the alias name it was given.
        EXPECT_FALSE(db.Connected());
        EXPECT_EQ(db.AliasName(), testCase.alias);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "nada.db"));  // connecting never creates a file
}
