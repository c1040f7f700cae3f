// Into MariaDB, from MariaDB and from SQLite, against the server's own bulk
// path fed by its client: the mariadb client's --batch output (or the sqlite3
// shell's CSV) piped into LOAD DATA LOCAL INFILE on the same server.
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "BenchSupport.h"
#include "dbaccess/Engine.h"

namespace bench {

namespace {

// This alias serves as the destination of both benchmarks and as the source of mariadb-to-mariadb.
constexpr const char* kMariaAlias = "MARIA";
constexpr const char* kMariaShape =
    "(id int PRIMARY KEY, qtd int, preco double, nome varchar(40), obs text, quando date) ENGINE=InnoDB";

// Wraps the text in single quotes and turns each ' into '\'' (close, escaped quote, reopen), so
// "it's" becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The mariadb client on the benchmark's server; its password comes from
// MYSQL_PWD, never from the command line.
class TMariaClient {
public:
    // --batch prints tab-separated rows and --skip-column-names drops the heading, so Count reads
    // its number from the first line. --no-defaults keeps option files out.
    explicit TMariaClient(const std::string& socket)
        : m_command("mariadb --no-defaults --socket=" + ShellQuoted(socket) + " -uroot --batch --skip-column-names") {}

    void Exec(const std::string& sql) const { Run(m_command + " -e " + ShellQuoted(sql) + " >/dev/null", sql); }

    long Count(const std::string& sql) const {
        // Only the first line is read, up to 63 characters.
        FILE* pipe = popen((m_command + " -e " + ShellQuoted(sql)).c_str(), "r");
        if (!pipe) throw std::runtime_error("cannot run mariadb");
        char buffer[64] = {};
        bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
        // A nonzero exit status or no output line at all throws.
        if (pclose(pipe) != 0 || !read) throw std::runtime_error("mariadb failed: " + sql);
        return std::atol(buffer);
    }

    // The reference: one client writes the source as tab-separated text, another loads it.
    void CopyPipe(const std::string& database) const {
        // The first client writes src as tab-separated rows, and the second reads them from
        // /dev/stdin into dst_ref. --local-infile=1 lets the client send LOCAL data.
        Run(m_command + " " + database + " -e " + ShellQuoted("SELECT * FROM src") + " | " + m_command +
                " --local-infile=1 " + database + " -e " +
                ShellQuoted("LOAD DATA LOCAL INFILE '/dev/stdin' INTO TABLE dst_ref"),
            "SELECT * FROM src | LOAD DATA LOCAL INFILE");
    }

    // The reference from SQLite: its shell writes the table as CSV, the client loads it.
    void CopyFromSqlite(const std::filesystem::path& file, const std::string& database) const {
        // -init /dev/null keeps the shell from reading a startup file, and -bail stops at the
        // first error. ESCAPED BY '' turns off backslash escapes, and OPTIONALLY ENCLOSED BY takes
        // the quoted CSV fields.
        Run("sqlite3 -init /dev/null -bail -csv -noheader " + ShellQuoted(file.string()) + " " +
                ShellQuoted("SELECT * FROM src") + " | " + m_command + " --local-infile=1 " + database + " -e " +
                ShellQuoted("LOAD DATA LOCAL INFILE '/dev/stdin' INTO TABLE dst_ref FIELDS TERMINATED BY ',' "
                            "OPTIONALLY ENCLOSED BY '\"' ESCAPED BY ''"),
            "sqlite3 -csv | LOAD DATA LOCAL INFILE");
    }

private:
    static void Run(const std::string& command, const std::string& what) {
        // pipefail makes a pipe fail when any of its commands fails, not only the last.
        std::string shell = "bash -o pipefail -c " + ShellQuoted(command);
        if (std::system(shell.c_str()) != 0) throw std::runtime_error("mariadb failed: " + what);
    }
    std::string m_command;
};

// Both tables must hold rows rows. The left join then counts dst rows that have no dst_ref row
// equal in every column; <=> compares NULLs as equal.
void Compare(const TMariaClient& client, const std::string& database, long rows, const std::string& what) {
    long ours = client.Count("SELECT count(*) FROM " + database + ".dst");
    long reference = client.Count("SELECT count(*) FROM " + database + ".dst_ref");
    long differing = client.Count("SELECT count(*) FROM " + database + ".dst d LEFT JOIN " + database +
                                  ".dst_ref r ON r.id = d.id AND r.qtd <=> d.qtd AND r.preco <=> d.preco AND "
                                  "r.nome <=> d.nome AND r.obs <=> d.obs AND r.quando <=> d.quando WHERE r.id IS NULL");
    if (ours != rows || reference != rows || differing != 0) {
        throw std::runtime_error(what + ": the destinations differ: " + std::to_string(ours) + " and " +
                                 std::to_string(reference) + " rows, " + std::to_string(differing) + " differing");
    }
}

}  // namespace

void RunMaria(const TOptions& options, const TFolder& folder) {
    TMariaClient client(options.mariaSocket);
    // This fixed database is dropped and made again on each run, with src, dst and dst_ref.
    const std::string database = "traslado_bench";
    const std::string rows = std::to_string(options.rows);
    // max_recursive_iterations is raised to the row count so the recursive CTE counting 1 to rows
    // is not cut short. ANALYZE runs after the fill.
    client.Exec("DROP DATABASE IF EXISTS " + database + "; CREATE DATABASE " + database +
                " CHARACTER SET utf8mb4; USE " + database + "; CREATE TABLE src " + kMariaShape +
                "; CREATE TABLE dst " + kMariaShape + "; CREATE TABLE dst_ref " + kMariaShape +
                "; SET SESSION max_recursive_iterations = " + rows +
                "; INSERT INTO src WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows +
                ") SELECT i, i % 1000, i * 0.25, concat('Cliente número ', i), "
                "concat('Observações do pedido ', i, ' com texto de enchimento para sessenta'), "
                "date '2000-01-01' + INTERVAL (i % 9000) DAY FROM n; ANALYZE TABLE src");

    std::ofstream aliases(folder.aliases, std::ios::app);
    // SERVER NAME is given the socket path, and the user is root, as with the client.
    aliases << "[" << kMariaAlias << "]\nTYPE=MARIADB\nSERVER NAME=" << options.mariaSocket
            << "\nDATABASE NAME=" << database << "\nUSER NAME=root\n";
    // Closed so the alias is on disk before the engine reads the configuration again.
    aliases.close();
    dbaccess::Engine().Stop();  // read the configuration again, with the new alias

    TBenchmark fromMaria;
    fromMaria.name = "mariadb-to-mariadb";
    fromMaria.reference = "mariadb --batch SELECT * FROM src | LOAD DATA LOCAL INFILE, on the same server";
    // client and database live until RunMaria returns, past every call of this timer.
    fromMaria.timeReference = [&client, &database] {
        double start = Now();
        client.CopyPipe(database);
        return SecondsSince(start);
    };
    fromMaria.sourceAlias = kMariaAlias;

    TBenchmark fromSqlite;
    fromSqlite.name = "sqlite-to-mariadb";
    fromSqlite.reference = "sqlite3 -csv of SELECT * FROM src | LOAD DATA LOCAL INFILE";
    fromSqlite.timeReference = [&client, &folder, &database] {
        double start = Now();
        client.CopyFromSqlite(folder.sqliteSource, database);
        return SecondsSince(start);
    };
    fromSqlite.sourceAlias = kSqliteSourceAlias;

    for (TBenchmark* benchmark : {&fromMaria, &fromSqlite}) {
        // Both tables are truncated before each run, so every copy starts empty.
        benchmark->emptyDestinations = [&client, &database] {
            client.Exec("TRUNCATE " + database + ".dst; TRUNCATE " + database + ".dst_ref");
        };
        benchmark->destinationAlias = kMariaAlias;
        benchmark->password = options.mariaPassword;
        // The benchmark pointer points to a local that RunBenchmark uses only while this loop
        // runs.
        benchmark->checkDestinations = [&client, &options, &database, benchmark] {
            Compare(client, database, options.rows, benchmark->name);
        };
        RunBenchmark(options, *benchmark);
    }
}

}  // namespace bench
