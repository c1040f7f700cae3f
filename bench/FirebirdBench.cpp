// Into Firebird, from Firebird and from SQLite, against the server's own
// INSERT INTO dst SELECT * FROM src in one database: the limit with no client.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "BenchSupport.h"
#include "dbaccess/Engine.h"

namespace bench {

namespace {

// isql-fb on the benchmark's database through the server, with the user and
// password of ISC_USER and ISC_PASSWORD; fails when a statement does.
class TIsql {
public:
    // The connection string is "server:path"; scratch holds the script and output files of each
    // run.
    TIsql(std::string database, std::filesystem::path scratch)
        : m_database(std::move(database)), m_scratch(std::move(scratch)) {}

    // Runs statements (with their own terminators), then commits.
    void Exec(const std::string& sql, bool create = false) const {
        // With create set, the CONNECT is left out, because the script's own CREATE DATABASE opens
        // the database.
        Run((create ? "" : "CONNECT '" + m_database + "';\n") + sql + "\nCOMMIT;\n");
    }
    long Count(const std::string& sql) const {
        // With the heading off, the output is only blanks and the number.
        std::string output = Run("CONNECT '" + m_database + "';\nSET HEADING OFF;\n" + sql + ";\n");
        return std::atol(output.c_str() + output.find_first_not_of(" \n"));
    }

private:
    std::string Run(const std::string& script) const {
        // Every run reuses these two file names, so runs must not overlap.
        auto input = m_scratch / "isql-input.sql";
        auto output = m_scratch / "isql-output.txt";
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before isql-fb starts.
        std::ofstream(input, std::ios::binary) << script;
        std::string command = "isql-fb -q -b -ch UTF8 -i '" + input.string() + "' >'" + output.string() + "' 2>&1";
        std::string text;
        {
            int rc = std::system(command.c_str());
            std::ifstream file(output, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(file), {});
            // A run fails on a nonzero exit status or when the output holds "Statement failed".
            // The error carries the whole output.
            if (rc != 0 || text.find("Statement failed") != std::string::npos) {
                throw std::runtime_error("isql-fb failed: " + text);
            }
        }
        return text;
    }

    std::string m_database;
    std::filesystem::path m_scratch;
};

// The count must equal rows. The full join on ID then counts rows found on only one side, or rows
// whose column differs in value or in being NULL; IS DISTINCT FROM makes two NULLs equal. Each
// destination is checked against SRC itself.
void Compare(const TIsql& isql, const std::string& table, long rows, const std::string& what) {
    long ours = isql.Count("SELECT COUNT(*) FROM " + table);
    long differing = isql.Count("SELECT COUNT(*) FROM SRC s FULL JOIN " + table +
                                " d ON d.ID = s.ID WHERE s.ID IS NULL OR d.ID IS NULL OR "
                                "d.QTD IS DISTINCT FROM s.QTD OR d.PRECO IS DISTINCT FROM s.PRECO OR "
                                "d.NOME IS DISTINCT FROM s.NOME OR d.OBS IS DISTINCT FROM s.OBS OR "
                                "d.QUANDO IS DISTINCT FROM s.QUANDO");
    if (ours != rows || differing != 0) {
        throw std::runtime_error(what + ": " + table + " holds " + std::to_string(ours) + " rows, " +
                                 std::to_string(differing) + " differing from the source's");
    }
}

}  // namespace

void RunFirebird(const TOptions& options, const TFolder& folder) {
    // The benchmark's database, and another one on the same server whose table
    // of the same rows is a source the server cannot read from the first.
    const std::string file = (options.folder / "firebird.fdb").string();
    const std::string otherFile = (options.folder / "firebird-outro.fdb").string();
    auto create = [&](const std::string& path, const std::string& tables) {
        std::filesystem::remove(path);
        TIsql(options.firebirdServer + ":" + path, options.folder)
            .Exec("CREATE DATABASE '" + options.firebirdServer + ":" + path + "' DEFAULT CHARACTER SET UTF8;\n" +
                      tables + "COMMIT;\nSET TERM ^;\n" +
                      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(options.rows) +
                      ") DO BEGIN INSERT INTO SRC VALUES (:I, MOD(:I, 1000), :I * 0.25, 'Cliente número ' || :I, "
                      "'Observações do pedido ' || :I || ' com texto de enchimento para sessenta', "
                      "DATEADD(MOD(:I, 9000) DAY TO DATE '2000-01-01')); I = I + 1; END END^\nSET TERM ;^",
                  true);
    };
    create(file, "CREATE TABLE SRC " + std::string(kFirebirdShape) + ";\nCREATE TABLE DST " + kFirebirdShape +
                     ";\nCREATE TABLE DST_REF " + kFirebirdShape + ";\n");
    create(otherFile, "CREATE TABLE SRC " + std::string(kFirebirdShape) + ";\n");
    TIsql isql(options.firebirdServer + ":" + file, options.folder);
    // USER NAME falls back to SYSDBA when ISC_USER is unset, and the password falls back to empty.
    const char* user = std::getenv("ISC_USER");
    const char* password = std::getenv("ISC_PASSWORD");

    std::ofstream aliases(folder.aliases, std::ios::app);
    // A server such as "host/3050" splits into SERVER NAME host and PORT 3050. Without a slash,
    // substr(0, npos) gives the whole string and no PORT line is written.
    auto slash = options.firebirdServer.find('/');
    for (auto [alias, path] : {std::pair{kFirebirdAlias, &file}, std::pair{kOtherFirebirdAlias, &otherFile}}) {
        aliases << "[" << alias << "]\nTYPE=FIREBIRD\nSERVER NAME=" << options.firebirdServer.substr(0, slash) << "\n";
        if (slash != std::string::npos) aliases << "PORT=" << options.firebirdServer.substr(slash + 1) << "\n";
        aliases << "DATABASE NAME=" << *path << "\nUSER NAME=" << (user ? user : "SYSDBA") << "\n";
    }
    // Closed before the engine stops, so the new lines are on disk when the configuration is read
    // again.
    aliases.close();
    dbaccess::Engine().Stop();  // read the configuration again, with the new aliases

    auto reference = [&isql] {
        double start = Now();
        // The timed part includes starting isql-fb and the COMMIT that Exec appends.
        isql.Exec("INSERT INTO DST_REF SELECT * FROM SRC;");
        return SecondsSince(start);
    };
    TBenchmark fromFirebird;
    fromFirebird.name = "firebird-to-firebird";
    fromFirebird.sourceAlias = kFirebirdAlias;
    TBenchmark fromOtherDatabase;
    fromOtherDatabase.name = "firebird-between-databases";
    fromOtherDatabase.sourceAlias = kOtherFirebirdAlias;
    TBenchmark fromSqlite;
    fromSqlite.name = "sqlite-to-firebird";
    fromSqlite.sourceAlias = kSqliteSourceAlias;
    for (TBenchmark* benchmark : {&fromFirebird, &fromOtherDatabase, &fromSqlite}) {
        benchmark->reference = "isql-fb INSERT INTO dst SELECT * FROM src, run by the server in one database";
        benchmark->timeReference = reference;
        // Reading the tables after the delete collects their old records, which
        // would otherwise fall to the next reader: our copy's own DELETE.
        benchmark->emptyDestinations = [&isql] {
            // The deletes commit before the counts run, so the counts read the tables after the
            // delete.
            isql.Exec("DELETE FROM DST; DELETE FROM DST_REF; COMMIT; SELECT COUNT(*) FROM DST; "
                      "SELECT COUNT(*) FROM DST_REF;");
        };
        benchmark->destinationAlias = kFirebirdAlias;
        benchmark->password = password ? password : "";
        // The pointer, isql and options point to objects of this function, which outlive
        // RunBenchmark. Both destinations must match SRC.
        benchmark->checkDestinations = [&isql, &options, benchmark] {
            Compare(isql, "DST", options.rows, benchmark->name);
            Compare(isql, "DST_REF", options.rows, benchmark->name);
        };
        RunBenchmark(options, *benchmark);
    }
}

}  // namespace bench
