// Into PostgreSQL, from PostgreSQL and from SQLite, against each database's
// own bulk path piped into psql's COPY dst FROM STDIN on the same server.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "BenchSupport.h"
#include "dbaccess/Engine.h"

namespace bench {

namespace {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// psql on the benchmark's server; fails when it does. A failure names the SQL,
// never the command line, which holds the connection string and its password.
class TPsql {
public:
    explicit TPsql(std::string conninfo) : m_command("psql -X -q -v ON_ERROR_STOP=1 " + ShellQuoted(conninfo)) {}

    void Exec(const std::string& sql) const { Run(m_command + " -c " + ShellQuoted(sql) + " >/dev/null", sql); }

    long Count(const std::string& sql) const {
        std::string command = m_command + " -At -c " + ShellQuoted(sql);
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) throw std::runtime_error("cannot run psql");
        char buffer[64] = {};
        bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
        if (pclose(pipe) != 0 || !read) throw std::runtime_error("psql failed: " + sql);
        return std::atol(buffer);
    }

    // The reference from SQLite: its shell writes the table as CSV, psql reads it.
    void CopyFromSqlite(const std::filesystem::path& file, const std::string& source,
                        const std::string& destination) const {
        Run("sqlite3 -init /dev/null -bail -csv -noheader " + ShellQuoted(file.string()) + " " +
                ShellQuoted("SELECT * FROM " + source) + " | " + m_command + " -c " +
                ShellQuoted("COPY " + destination + " FROM STDIN (FORMAT csv)") + " >/dev/null",
            "sqlite3 SELECT * FROM " + source + " | COPY " + destination + " FROM STDIN (FORMAT csv)");
    }

    // The reference: one psql writes the source as COPY text (or `format`), another reads it.
    void CopyPipe(const std::string& source, const std::string& destination, const std::string& format = "") const {
        const std::string with = format.empty() ? "" : " (FORMAT " + format + ")";
        Run(m_command + " -c " + ShellQuoted("COPY " + source + " TO STDOUT" + with) + " | " + m_command + " -c " +
                ShellQuoted("COPY " + destination + " FROM STDIN" + with) + " >/dev/null",
            "COPY " + source + " TO STDOUT | COPY " + destination + " FROM STDIN" + with);
    }

private:
    static void Run(const std::string& command, const std::string& what) {
        // pipefail, so that a failed COPY TO fails the pipe too.
        std::string shell = "bash -o pipefail -c " + ShellQuoted(command);
        if (std::system(shell.c_str()) != 0) throw std::runtime_error("psql failed: " + what);
    }
    std::string m_command;
};

// The parts of a key=value connection string, as the alias configuration wants them.
std::map<std::string, std::string> ConninfoParts(const std::string& conninfo) {
    std::map<std::string, std::string> parts;
    std::istringstream words(conninfo);
    std::string word;
    while (words >> word) {
        auto equals = word.find('=');
        if (equals == std::string::npos) throw std::runtime_error("--pg wants key=value pairs: " + word);
        parts[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return parts;
}

void Compare(const TPsql& psql, long rows, const std::string& what) {
    long ours = psql.Count("SELECT count(*) FROM dst");
    long reference = psql.Count("SELECT count(*) FROM dst_ref");
    long differing = psql.Count(
        "SELECT count(*) FROM ((SELECT * FROM dst EXCEPT ALL SELECT * FROM dst_ref) UNION ALL "
        "(SELECT * FROM dst_ref EXCEPT ALL SELECT * FROM dst)) AS d");
    if (ours != rows || reference != rows || differing != 0) {
        throw std::runtime_error(what + ": the destinations differ: " + std::to_string(ours) + " and " +
                                 std::to_string(reference) + " rows, " + std::to_string(differing) + " differing");
    }
}

}  // namespace

void RunPostgres(const TOptions& options, const TFolder& folder) {
    TPsql psql(options.pgConninfo);
    auto parts = ConninfoParts(options.pgConninfo);
    const std::string rows = std::to_string(options.rows);
    psql.Exec(
        std::string("SET client_min_messages = warning; DROP TABLE IF EXISTS src, dst, dst_ref, dst_lim; CREATE TABLE src ") +
        kPostgresShape + "; CREATE TABLE dst " + kPostgresShape + "; CREATE TABLE dst_ref " + kPostgresShape +
        "; CREATE TABLE dst_lim " + kPostgresShape +
        "; INSERT INTO src SELECT i, i % 1000, i * 0.25, 'Cliente número ' || i, "
        "'Observações do pedido ' || i || ' com texto de enchimento para sessenta', "
        "date '2000-01-01' + (i % 9000) FROM generate_series(1, " +
        rows + ") AS i");
    psql.Exec("VACUUM ANALYZE src");

    // The alias that reaches the same server the way the user's configuration would.
    std::ofstream aliases(folder.aliases, std::ios::app);
    aliases << "[" << kPostgresAlias << "]\nTYPE=POSTGRESQL\n";
    if (parts.count("host")) aliases << "SERVER NAME=" << parts["host"] << "\n";
    if (parts.count("port")) aliases << "PORT=" << parts["port"] << "\n";
    if (parts.count("dbname")) aliases << "DATABASE NAME=" << parts["dbname"] << "\n";
    if (parts.count("user")) aliases << "USER NAME=" << parts["user"] << "\n";
    aliases.close();
    dbaccess::Engine().Stop();  // read the configuration again, with the new alias

    TBenchmark fromPostgres;
    fromPostgres.name = "postgresql-to-postgresql";
    fromPostgres.reference = "psql COPY src TO STDOUT | psql COPY dst FROM STDIN, on the same server";
    fromPostgres.timeReference = [&psql] {
        double start = Now();
        psql.CopyPipe("src", "dst_ref");
        return SecondsSince(start);
    };
    // No client at all, and the server's own fastest form on the wire.
    fromPostgres.limits.push_back({"psql COPY src TO STDOUT (FORMAT binary) | psql COPY dst FROM STDIN (FORMAT binary)",
                                   [&psql] {
                                       psql.Exec("TRUNCATE dst_lim");
                                       double start = Now();
                                       psql.CopyPipe("src", "dst_lim", "binary");
                                       return SecondsSince(start);
                                   }});
    fromPostgres.limits.push_back({"the server's own INSERT INTO dst SELECT * FROM src, by psql", [&psql] {
                                       psql.Exec("TRUNCATE dst_lim");
                                       double start = Now();
                                       psql.Exec("INSERT INTO dst_lim SELECT * FROM src");
                                       return SecondsSince(start);
                                   }});
    fromPostgres.sourceAlias = kPostgresAlias;

    TBenchmark fromSqlite;
    fromSqlite.name = "sqlite-to-postgresql";
    fromSqlite.reference = "sqlite3 -csv of SELECT * FROM src | psql COPY dst FROM STDIN (FORMAT csv)";
    fromSqlite.timeReference = [&psql, &folder] {
        double start = Now();
        psql.CopyFromSqlite(folder.sqliteSource, "src", "dst_ref");
        return SecondsSince(start);
    };
    fromSqlite.sourceAlias = kSqliteSourceAlias;

    for (TBenchmark* benchmark : {&fromPostgres, &fromSqlite}) {
        benchmark->emptyDestinations = [&psql] { psql.Exec("TRUNCATE dst, dst_ref"); };
        benchmark->destinationAlias = kPostgresAlias;
        benchmark->password = parts["password"];
        benchmark->checkDestinations = [&psql, &options, benchmark] { Compare(psql, options.rows, benchmark->name); };
        RunBenchmark(options, *benchmark);
    }
}

}  // namespace bench
