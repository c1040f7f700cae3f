// A copy into an SQLite file on a disk too small for it: SQLite ends the
// transaction by itself, and the copy must fail with that cause and leave the
// old rows. The disk is a small tmpfs the test mounts itself, as root.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "dbaccess/Engine.h"
#include "support/CopyView.h"
#include "support/TestSupport.h"

namespace {

// A tmpfs of `size` mounted on a folder of its own, unmounted when the object goes.
class TSmallDisk {
public:
    TSmallDisk(const std::filesystem::path& folder, const std::string& size) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + size;
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            throw std::runtime_error("cannot mount a tmpfs on " + folder.string() +
                                     " (the test runs as root): " + std::strerror(errno));
        }
    }
    ~TSmallDisk() { umount2(m_folder.c_str(), MNT_DETACH); }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

private:
    std::filesystem::path m_folder;
};

}  // namespace

TEST(FullDisk, CopyLargerThanTheDiskFailsWithTheCauseAndKeepsTheOldRows) {
    testsupport::TTempDir dir;
    TSmallDisk disk(dir / "disco", "1m");
    auto numbered = [&](int count) {
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
               ") SELECT i, printf('%06d ', i) || hex(zeroblob(60)) FROM n";
    };
    {
        testsupport::TSqliteFile destination(dir / "disco" / "des.db");
        destination.Exec("CREATE TABLE d (id INTEGER PRIMARY KEY, t TEXT); INSERT INTO d " + numbered(1000));
        // About 6 MB of rows, from a file that SQLite may attach and copy by
        // itself, and from one in WAL mode, which the copy sends in batches.
        testsupport::TSqliteFile ori(dir / "ori.db");
        ori.Exec("CREATE TABLE fonte (id INTEGER PRIMARY KEY, t TEXT); INSERT INTO fonte " + numbered(40000));
        testsupport::TSqliteFile wal(dir / "wal.db");
        wal.Exec("PRAGMA journal_mode = WAL; CREATE TABLE fonte (id INTEGER PRIMARY KEY, t TEXT); INSERT INTO fonte " +
                 numbered(40000));
    }
    testsupport::UseAliases(dir / "aliases.ini",
                            "[ORI]\nTYPE=SQLITE\nPATH=" + (dir / "ori.db").string() +
                                "\n[WAL]\nTYPE=SQLITE\nPATH=" + (dir / "wal.db").string() +
                                "\n[DES]\nTYPE=SQLITE\nPATH=" + (dir / "disco" / "des.db").string() + "\n");
    testsupport::TSqliteFile destination(dir / "disco" / "des.db");
    const auto oldRows = destination.Query("SELECT id, t FROM d ORDER BY id");
    ASSERT_EQ(oldRows.size(), 1000u);
    for (const char* source : {"ORI", "WAL"}) {
        for (bool plain : {false, true}) {
            SCOPED_TRACE(std::string(source) + (plain ? ", plain" : ", fast"));
            dbaccess::UsePlainPaths(plain);
            testsupport::TCopyViewStub view;
            EXPECT_EQ(view.Copy(source, "fonte", "DES", "d"), "Erro ao tentar copiar dados: database or disk is full");
            dbaccess::UsePlainPaths(false);
            const auto rows = destination.Query("SELECT id, t FROM d ORDER BY id");
            EXPECT_TRUE(rows == oldRows) << rows.size() << " rows";
            EXPECT_EQ(destination.Scalar("PRAGMA integrity_check"), "ok");
        }
    }
}
