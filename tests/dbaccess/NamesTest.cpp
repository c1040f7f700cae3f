/*
 * Tests how raw table names, whose bytes may or may not be UTF-8, are shown and matched. ShownText
 * keeps valid UTF-8 and reads any other bytes as Windows-1252. ShowNames pairs each raw name with
 * its shown text. SameRawName compares raw names without case, and ResolveTableName picks a table
 * from candidate names grouped in passes.
 */
#include <gtest/gtest.h>

#include "dbaccess/Names.h"
#include "dbaccess/TableNames.h"

using namespace dbaccess;

TEST(Names, NameThatIsNotUtf8ShowsAsItsWindows1252Reading) {
    struct TCase {
        const char* name;
        std::string raw;
        std::string shown;
    };
    // Invalid sequences (truncated, overlong, surrogate or past Unicode) are not repaired: each
    // byte is read as Windows-1252, and bytes that code page leaves undefined keep their own code
    // point.
    const TCase cases[] = {
        {"AsciiAsItIs", "Pessoas", "Pessoas"},
        {"Utf8AsItIs", "Ação 日本 😀", "Ação 日本 😀"},
        {"Latin1Letters", "A\xE7\xE3o", "Ação"},
        {"Cp1252Extras", "\x80\x8A\x9F", "€ŠŸ"},
        {"ByteUndefinedIn1252KeepsItsCodePoint", "a\x81\x9D", "a\xC2\x81\xC2\x9D"},
        {"TruncatedSequence", "Bras\xC3", "BrasÃ"},
        {"OverlongSlash", "\xC0\xAF", "À¯"},
        {"Surrogate", "\xED\xA0\x80", "í\xC2\xA0€"},
        {"PastUnicode", "\xF4\x90\x80\x80", "ô\xC2\x90€€"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownText(c.raw), c.shown) << c.name;
}

TEST(Names, ListedNamesDifferWhereTheirBytesDo) {
    // The Latin-1 spelling shows like the UTF-8 "Ação", and "(2)" is already shown, so it becomes
    // "Ação (3)"; the two identical "B" entries get no suffix.
    auto names = ShowNames({"A\xE7\xE3o", "Ação", "Ação (2)", "A\xE7\xF5o", "B", "B"});
    std::vector<std::string> shown;
    for (const auto& name : names) shown.push_back(name.shown);
    EXPECT_EQ(shown, (std::vector<std::string>{"Ação (3)", "Ação", "Ação (2)", "Açõo", "B", "B"}));
    EXPECT_EQ(names[0].raw, "A\xE7\xE3o");

    EXPECT_TRUE(SameRawName("A\xE7\xE3o", "A\xC7\xC3O"));
    EXPECT_FALSE(SameRawName("A\xE7\xE3o", "A\xE7\xF5o"));
    EXPECT_FALSE(SameRawName("A\xE7\xE3o", "Ação"));  // one is UTF-8, the other not
    EXPECT_TRUE(SameRawName("Ação", "AÇÃO"));
}

TEST(Names, TypedTableNameResolvesExactlyFirstThenWithoutCaseInEachPass) {
    // Tables 0 to 5; table 3 also goes by bytes that are matched only exactly.
    const std::vector<TNameCandidate> candidates = {
        {"Pessoas", 0, 0},      {"PESSOAS", 1, 0},        {"Ação", 2, 0},     {"public.pessoas", 1, 1},
        {"vendas.Itens", 3, 1}, {"It\xE9ns", 3, 0, true}, {"Sales.Q1", 4, 0}, {"sales.q1", 5, 1},
    };
    struct TCase {
        const char* name;
        std::string typed;
        std::optional<std::size_t> table;
    };
    // "PESSOAS" picks table 1 over the earlier "Pessoas" because an exact match is tried first;
    // "sales.q1" picks table 4 because pass 0 matches it without case before pass 1's exact entry
    // is reached.
    const TCase cases[] = {
        {"ExactMatchWinsOverAnEarlierCaseMatch", "PESSOAS", 1},
        {"FirstCaseMatchInCatalogOrder", "pessoas", 0},
        {"CaseFoldsBeyondAscii", "AÇÃO", 2},
        {"NearerPassWinsOverAnExactMatchOfALaterOne", "sales.q1", 4},
        {"SchemaAndNameWithoutCase", "Public.Pessoas", 1},
        {"LaterPassWhenTheNearerHasNone", "VENDAS.ITENS", 3},
        {"ExactOnlyBytesMatchAsTheyAre", "It\xE9ns", 3},
        {"ExactOnlyBytesNeverMatchWithoutCase", "IT\xC9NS", std::nullopt},
        {"NoMatch", "Clientes", std::nullopt},
        {"EmptyNameMatchesNothing", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveTableName(candidates, c.typed), c.table) << c.name;
}
