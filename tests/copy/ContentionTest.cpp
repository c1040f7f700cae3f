// SQLite files that other programs use at the same time: readers holding a
// transaction, a lock probe after every kind of run, and two instances of the
// program copying into one table, each in a process of its own.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "CopyHarness.h"
#include "bench/PeakMemory.h"

using Rows = std::vector<std::vector<std::string>>;

namespace {

const char* kSuccess = "Cópia de dados executada com sucesso.";
constexpr auto kGenerousLimit = std::chrono::seconds(30);

std::string InUse(const std::filesystem::path& file) {
    return "O banco de dados '" + std::filesystem::canonical(file).string() + "' está em uso por outro programa";
}

// Whether another program can write to the file right now, without waiting.
bool OtherProgramWrites(const std::filesystem::path& file) {
    testsupport::TSqliteFile probe(file);
    try {
        probe.Exec("INSERT INTO sonda VALUES (1)");
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// `count` rows of (id, qtd, nome), the names starting with `tag`.
std::string FillRows(const std::string& table, long count, const std::string& tag) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") INSERT INTO " + table + " SELECT i, i % 1000, '" + tag + "' || i FROM n";
}

const char* kShape = "(id INTEGER PRIMARY KEY, qtd INT, nome VARCHAR(20))";

}  // namespace

TEST(Contention, NoRunLeavesALockOnEitherFile) {
    struct TCase {
        const char* name;
        std::string source;  // statements that make src in ori.db
        const char* destinationTable;
        const char* messageStart;
    };
    const TCase cases[] = {
        {"OpenFails", "CREATE TABLE src (id INT); INSERT INTO src VALUES (1)", "nao_existe",
         "Erro ao tentar Abrir Tabelas selecionadas: "},
        {"NoCompatiblePair", "CREATE TABLE src (id INT, k INT); INSERT INTO src VALUES (NULL, 1), (2, 2)", "dst",
         "Tabelas sem campos"},
        {"CopyFailsMidway",
         "CREATE TABLE src (id INT, pai VARCHAR(5)); INSERT INTO src VALUES (1, NULL), (2, NULL), (3, 'x'), (4, NULL)",
         "dst", "Erro ao tentar copiar dados: 'x' is not a valid integer value"},
        {"ReferenceBrokenAtTheCommit", "CREATE TABLE src (id INT, pai INT); INSERT INTO src VALUES (1, 99)", "dst",
         "Erro ao tentar copiar dados: Violação de chave estrangeira"},
        {"Succeeds", "CREATE TABLE src (id INT); INSERT INTO src VALUES (1), (2)", "dst", kSuccess},
    };
    for (const auto& testCase : cases) {
        TCopyHarness harness;
        harness.ori.Exec("CREATE TABLE sonda (x INT);" + testCase.source);
        harness.des.Exec(
            "CREATE TABLE sonda (x INT); CREATE TABLE pai (id INTEGER PRIMARY KEY);"
            "CREATE TABLE dst (id INT, pai INT REFERENCES pai (id)); INSERT INTO dst (id) VALUES (900)");
        // The box may stay open for long: the source is free while it is, too.
        bool sourceFreeInTheBox = false;
        harness.onMessage = [&](const std::string&) {
            sourceFreeInTheBox = OtherProgramWrites(harness.dir / "ori.db");
        };
        harness.Copy("src", testCase.destinationTable);
        ASSERT_EQ(harness.messages.size(), 1u) << testCase.name;
        EXPECT_TRUE(sourceFreeInTheBox) << testCase.name;
        EXPECT_TRUE(harness.LastMessage().starts_with(testCase.messageStart))
            << testCase.name << ": " << harness.LastMessage();
        // The tables stay open, yet other programs can write to both files.
        EXPECT_TRUE(harness.TabOri.Active()) << testCase.name;
        EXPECT_TRUE(OtherProgramWrites(harness.dir / "ori.db")) << testCase.name;
        EXPECT_TRUE(OtherProgramWrites(harness.dir / "des.db")) << testCase.name;
    }
}

TEST(Contention, AReaderOfTheDestinationFailsTheCopyWithinSecondsUnlessTheFileKeepsALog) {
    constexpr long kRows = 1000000;
    struct TCase {
        const char* name;
        const char* journalMode;
        bool copies;  // else it fails, in use
    };
    const TCase cases[] = {
        {"RollbackJournal", "DELETE", false},
        {"WriteAheadLog", "WAL", true},
    };
    for (const auto& testCase : cases) {
        TCopyHarness harness;
        harness.ori.Exec(std::string("CREATE TABLE src ") + kShape + ";" + FillRows("src", kRows, "origem "));
        harness.des.Exec(std::string("PRAGMA journal_mode = ") + testCase.journalMode + "; CREATE TABLE dst " + kShape +
                         "; INSERT INTO dst VALUES (1, 1, 'velho'), (2, 2, 'velho')");
        testsupport::TSqliteFile reader(harness.dir / "des.db");
        reader.Exec("BEGIN; SELECT count(*) FROM dst");

        bench::ResetPeakResident();
        const long startKb = bench::PeakResidentKb();
        const auto start = std::chrono::steady_clock::now();
        harness.Copy("src", "dst");
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const long grownKb = bench::PeakResidentKb() - startKb;
        std::printf("%s: %.2f s, peak memory grew %ld kB\n", testCase.name,
                    std::chrono::duration<double>(elapsed).count(), grownKb);

        EXPECT_LT(elapsed, kGenerousLimit) << testCase.name;
        EXPECT_LT(grownKb, 64 * 1024) << testCase.name;
        EXPECT_EQ(harness.messages, std::vector<std::string>{testCase.copies ? std::string(kSuccess)
                                                                             : "Erro ao tentar copiar dados: DbDes: " +
                                                                                   InUse(harness.dir / "des.db")})
            << testCase.name;
        EXPECT_EQ(reader.Scalar("SELECT count(*) FROM dst"), "2") << testCase.name;  // its own snapshot
        reader.Exec("COMMIT");
        EXPECT_EQ(harness.des.Scalar("SELECT count(*) FROM dst"), testCase.copies ? std::to_string(kRows) : "2")
            << testCase.name;
    }
}

namespace {

// Another instance of the program, in a process of its own: it connects both
// sides, then copies src_<tag> into dst each time it is told to press the
// button, and reports each message box's text. A held box stays open, and the
// copy with it, until it is told to close it.
class TOtherProgram {
public:
    TOtherProgram(TCopyHarness& harness, const std::string& sourceTable, bool holdBox) {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
        m_pid = fork();
        if (m_pid < 0) throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            // Another program's pipe left open here would never tell it to end.
            for (int inherited : Pipes()) close(inherited);
            close(toChild[1]);
            close(fromChild[0]);
            Run(harness, sourceTable, holdBox, toChild[0], fromChild[1]);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_toChild = toChild[1];
        m_fromChild = fromChild[0];
        Pipes().push_back(m_toChild);
        Pipes().push_back(m_fromChild);
    }
    ~TOtherProgram() {
        End();
        close(m_fromChild);
        std::erase(Pipes(), m_fromChild);
    }
    TOtherProgram(const TOtherProgram&) = delete;
    TOtherProgram& operator=(const TOtherProgram&) = delete;

    // Presses the copy button, or closes a held box.
    void Press() {
        if (write(m_toChild, "p", 1) != 1) throw std::runtime_error("the other program is gone");
    }
    // The next text it shows, waiting up to a generous limit; "(nothing)" after that.
    std::string NextMessage() {
        std::string text;
        char c;
        for (;;) {
            pollfd ready{m_fromChild, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(kGenerousLimit.count() * 1000)) != 1) return "(nothing)";
            if (read(m_fromChild, &c, 1) != 1) return "(ended)";
            if (c == '\0') return text;
            text += c;
        }
    }
    // Tells it to end and waits for it, up to a generous limit.
    void End() {
        if (m_toChild >= 0) {
            close(m_toChild);
            std::erase(Pipes(), m_toChild);
            m_toChild = -1;
        }
        if (m_pid <= 0) return;
        const auto deadline = std::chrono::steady_clock::now() + kGenerousLimit;
        while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the other program did not end";
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            usleep(10000);
        }
        m_pid = -1;
    }

private:
    [[noreturn]] static void Run(TCopyHarness& harness, const std::string& sourceTable, bool holdBox, int input,
                                 int output) {
        auto send = [output](const std::string& text) {
            if (write(output, text.c_str(), text.size() + 1) < 0) _exit(2);
        };
        auto awaitPress = [input] {
            char c;
            return read(input, &c, 1) == 1;
        };
        try {
            for (auto [db, alias] : {std::pair{&harness.DbOri, "ORI"}, std::pair{&harness.DbDes, "DES"}}) {
                db->SetAliasName(alias);
                db->Open();
            }
            send("connected");
            while (awaitPress()) {
                harness.messages.clear();
                harness.CBTabOri = sourceTable;
                harness.CBTabDes = "dst";
                harness.onMessage = [&](const std::string& text) {
                    send(text);
                    if (holdBox) awaitPress();
                };
                copy::RunCopy(harness);
            }
        } catch (const std::exception& error) {
            send(std::string("exception: ") + error.what());
        }
        // Nothing of the parent's (its folder, its connections) is torn down here.
        _exit(0);
    }

    // The parent's ends of every other program's pipes.
    static std::vector<int>& Pipes() {
        static std::vector<int> pipes;
        return pipes;
    }

    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
};

// Two sources of different sizes and one destination with two old rows.
struct TTwoSources : TCopyHarness {
    TTwoSources(long rowsA, long rowsB, const std::string& lastRowA = {}) {
        ori.Exec(std::string("CREATE TABLE src_a ") + kShape + ";" + FillRows("src_a", rowsA, "A") +
                 "; CREATE TABLE src_b " + kShape + ";" + FillRows("src_b", rowsB, "B") + ";" + lastRowA);
        des.Exec(std::string("CREATE TABLE dst ") + kShape +
                 "; INSERT INTO dst VALUES (1, 1, 'velho'), (2, 2, 'velho')");
    }
    // The rows of dst as "count,first letter of every name" when they are all alike.
    std::string Holds() {
        return des.Scalar(
            "SELECT count(*) || ',' || CASE WHEN count(DISTINCT substr(nome, 1, 1)) = 1 THEN min(substr(nome, 1, 1)) "
            "ELSE 'mixed' END FROM dst");
    }
};

}  // namespace

TEST(Contention, AFailedCopyHoldsNothingWhileItsBoxIsOpen) {
    // A's copy fails at its last row and its box stays open; it rolled back
    // before the box showed, so another program's copy goes through meanwhile.
    TTwoSources harness(1000, 500, "INSERT INTO src_a VALUES (1001, 'muitos', 'A1001')");
    harness.des.Exec("CREATE TABLE sonda (x INT)");
    TOtherProgram programA(harness, "src_a", true);
    TOtherProgram programB(harness, "src_b", false);
    ASSERT_EQ(programA.NextMessage(), "connected");
    ASSERT_EQ(programB.NextMessage(), "connected");

    programA.Press();
    EXPECT_EQ(programA.NextMessage(), "Erro ao tentar copiar dados: Valor inválido para o campo 'qtd'");
    EXPECT_EQ(harness.Holds(), "2,v");
    EXPECT_TRUE(OtherProgramWrites(harness.dir / "des.db"));
    programB.Press();
    EXPECT_EQ(programB.NextMessage(), kSuccess);
    programB.End();
    EXPECT_EQ(harness.Holds(), "500,B");

    programA.Press();  // closes A's box
    programA.End();
    EXPECT_EQ(harness.Holds(), "500,B");
}

TEST(Contention, TwoProgramsCopyingIntoOneTableAtOnceLeaveOneSourcesRows) {
    TTwoSources harness(300000, 200000);
    TOtherProgram programA(harness, "src_a", false);
    TOtherProgram programB(harness, "src_b", false);
    ASSERT_EQ(programA.NextMessage(), "connected");
    ASSERT_EQ(programB.NextMessage(), "connected");
    programA.Press();
    programB.Press();
    const std::string messageA = programA.NextMessage();
    const std::string messageB = programB.NextMessage();
    programA.End();
    programB.End();

    // The second to start waits for the first: it then copies after it, whole,
    // or fails, in use, when the first takes longer than the wait.
    const std::string inUse = InUse(harness.dir / "des.db");
    for (const std::string& message : {messageA, messageB}) {
        EXPECT_TRUE(message == kSuccess || message.ends_with(inUse)) << message;
    }
    ASSERT_TRUE(messageA == kSuccess || messageB == kSuccess);
    const std::string holds = harness.Holds();
    if (messageA != kSuccess) {
        EXPECT_EQ(holds, "200000,B");
    } else if (messageB != kSuccess) {
        EXPECT_EQ(holds, "300000,A");
    } else {
        EXPECT_TRUE(holds == "300000,A" || holds == "200000,B") << holds;
    }
}
