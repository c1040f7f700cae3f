#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/Database.h"
#include "dbaccess/DatabaseItems.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Table.h"
#include "support/DbfWriter.h"
#include "support/TestSupport.h"

namespace testsupport {

// A folder of dBASE tables behind the alias PASTA, and a table on it.
struct TDbaseFolder {
    TTempDir dir;
    dbaccess::TDatabase db{"DbOri", "BancoOri"};
    dbaccess::TTable table{"TabOri", "BancoOri"};

    // `aliasEntries`: more lines of the alias's section.
    explicit TDbaseFolder(const std::string& aliasEntries = "") {
        UseAliases(dir / "aliases.ini", "[PASTA]\nTYPE=STANDARD\nPATH=" + dir.Path().string() + "\n" + aliasEntries);
        db.SetAliasName("PASTA");
    }
    std::filesystem::path operator/(const std::string& name) const { return dir / name; }

    dbaccess::TTable& Open(const std::string& name) {
        table.Close();
        table.SetTableName(name);
        table.Open();
        return table;
    }
    // Every value of every row, the way the copy reads them.
    void ReadAll() {
        for (table.First(); !table.Eof(); table.Next()) {
            for (int i = 0; i < table.FieldCount(); ++i) table.Fields(i).AsVariant();
        }
    }
    // Every row's values, in order.
    std::vector<std::vector<dbaccess::TVariant>> Rows() {
        std::vector<std::vector<dbaccess::TVariant>> rows;
        for (table.First(); !table.Eof(); table.Next()) {
            std::vector<dbaccess::TVariant> row;
            for (int i = 0; i < table.FieldCount(); ++i) row.push_back(table.Fields(i).AsVariant());
            rows.push_back(std::move(row));
        }
        return rows;
    }
    std::vector<std::string> TableList() {
        dbaccess::TDatabaseItems items("DbItemsOri", "BancoOri");
        items.Open();
        std::vector<std::string> names;
        for (items.First(); !items.Eof(); items.Next()) names.push_back(items.Value(0));
        return names;
    }
};

// The text of the EDatabaseError that `action` fails with, or "(no failure)".
inline std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const dbaccess::EDatabaseError& error) {
        return error.what();
    }
    return "(no failure)";
}

// A damaged table `t` of `files` (file name, bytes) in a folder of its own
// fails to open, or with `whenReading` to be read, with a text that names the
// file `namedFile` and says `text`; its files stay as they were.
inline void ExpectDamageRefused(const std::string& caseName,
                                const std::vector<std::pair<std::string, std::string>>& files,
                                const std::string& namedFile, const std::string& text, bool whenReading) {
    TDbaseFolder folder;
    for (const auto& [name, bytes] : files) WriteFileBytes(folder / name, bytes);
    std::string failure = FailureOf([&] {
        folder.Open("t");
        if (whenReading) folder.ReadAll();
    });
    EXPECT_NE(failure.find("'" + (folder / namedFile).string() + "'"), std::string::npos)
        << caseName << ": " << failure;
    EXPECT_NE(failure.find(text), std::string::npos) << caseName << ": " << failure;
    EXPECT_EQ(folder.table.Active(), whenReading) << caseName;
    folder.table.Close();
    for (const auto& [name, bytes] : files) EXPECT_EQ(ReadFileBytes(folder / name), bytes) << caseName;
}

}  // namespace testsupport
