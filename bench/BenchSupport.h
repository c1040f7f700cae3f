#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The same shape on every database: an integer key, an integer, a float, a
// VARCHAR(40) of about 20 characters, a TEXT of about 60 and a DATE.
inline constexpr const char* kSqliteShape =
    "(id INTEGER PRIMARY KEY, qtd INT, preco DOUBLE, nome VARCHAR(40), obs TEXT, quando DATE)";
inline constexpr const char* kPostgresShape =
    "(id integer PRIMARY KEY, qtd integer, preco double precision, nome varchar(40), obs text, quando date)";
// OBS is a VARCHAR: a text of this length is one in Firebird, where a blob is
// a separate object for every row.
inline constexpr const char* kFirebirdShape =
    "(ID INTEGER NOT NULL PRIMARY KEY, QTD INTEGER, PRECO DOUBLE PRECISION, NOME VARCHAR(40), OBS VARCHAR(100), "
    "QUANDO DATE)";

struct TOptions {
    long rows = 1000000;
    int repeat = 5;  // counted pairs
    int warmUp = 1;  // pairs run first and not counted
    std::filesystem::path folder;
    std::string pgConninfo;  // empty: no PostgreSQL runs
    std::string mariaSocket;    // empty: no MariaDB runs
    std::string mariaPassword;  // of its root user, from $TRASLADO_MARIADB_PASSWORD
    bool onlyMaria = false;     // the MariaDB runs alone
    std::string firebirdServer;  // "host/port"; empty: no Firebird runs
    bool dataOnly = false;   // write the source files into `folder` and stop
};

// The files of one benchmark folder and the aliases that reach them.
struct TFolder {
    explicit TFolder(const std::filesystem::path& root)
        : sqliteSource(root / "origem.db"),
          ours(root / "destino.db"),
          reference(root / "referencia.db"),
          limit(root / "limite.db"),
          dbaseFolder(root / "dbf"),
          aliases(root / "aliases.ini") {}

    std::filesystem::path sqliteSource;  // table "src"
    std::filesystem::path ours;          // table "dst" of our copy into SQLite
    std::filesystem::path reference;     // table "dst" of the reference into SQLite
    std::filesystem::path limit;         // table "dst" of a limit into SQLite
    std::filesystem::path dbaseFolder;   // table "src.dbf" and its memo file
    std::filesystem::path aliases;
};

// The aliases of the benchmark's configuration.
inline constexpr const char* kSqliteSourceAlias = "ORIGEM";
inline constexpr const char* kSqliteDestinationAlias = "DESTINO";
inline constexpr const char* kDbaseSourceAlias = "DBF";
inline constexpr const char* kPostgresAlias = "PG";
inline constexpr const char* kFirebirdAlias = "FB";
inline constexpr const char* kOtherFirebirdAlias = "FB_OUTRO";

// One benchmark: pairs of a reference run and our copy of table "src" of one
// alias into table "dst" of another, as the dialog runs it.
struct TBenchmark {
    std::string name;       // "sqlite-to-sqlite"
    std::string reference;  // what the reference run does, as printed
    std::function<void()> emptyDestinations;
    std::function<double()> timeReference;  // returns its seconds
    std::string sourceAlias;
    std::string destinationAlias;
    std::string password;  // the answer to a login
    // Fails when the destinations do not both hold the source's rows.
    std::function<void()> checkDestinations;
    // A further step timed in each pair after the two, outside the ratio, or none.
    std::string alsoTimed;
    std::function<double()> timeAlso;
    // The limits: the fastest ways the databases themselves have to the same
    // rows, timed in each pair after our copy, each against ours apart from the
    // ratio. Each empties its own destination first, outside its time, and
    // returns its seconds.
    struct TLimit {
        std::string name;  // what it does, as printed
        std::function<double()> time;
    };
    std::vector<TLimit> limits;
};

// Runs options.warmUp pairs, then options.repeat counted ones; each pair
// empties the destinations and times the reference, then our copy (then the
// further step). Prints each pair, each side's median and range of seconds and
// rows per second, the median of the pairs' ratios, and ends with the line
// "<name> rows=N ours_rows_s=... reference_rows_s=... ratio=... peak_rss_mb=...":
// the medians, and the largest peak of our copies, the warm-up's included.
// Fails when a run fails, when the copy does not end with its success message,
// or when the check does.
void RunBenchmark(const TOptions& options, const TBenchmark& benchmark);

double Now();
double SecondsSince(double start);

// Makes the SQLite source table "src" of `rows` rows.
void BuildSqliteSource(const std::filesystem::path& path, long rows);
// Makes a new SQLite file at `path`, replacing any, with an empty table "dst".
void MakeSqliteDestination(const std::filesystem::path& path);
// Fails unless table "dst" of both `ours` and `reference` holds exactly the
// rows of table "src" of `source`.
void CheckSqliteDestinations(const std::filesystem::path& source, const std::filesystem::path& ours,
                             const std::filesystem::path& reference, long rows, const std::string& what);

// Writes the dBASE III table "src.dbf" of `rows` rows, with its memo file
// "src.dbt", into `folder`: the SQLite source's rows in dBASE's types.
void BuildDbaseSource(const std::filesystem::path& folder, long rows);

// SQLite into SQLite.
void RunSqlite(const TOptions& options, const TFolder& folder);
// dBASE into SQLite.
void RunDbase(const TOptions& options, const TFolder& folder);
// Into PostgreSQL, from PostgreSQL and from the SQLite source, on the server of
// options.pgConninfo.
void RunPostgres(const TOptions& options, const TFolder& folder);
// Into MariaDB, from MariaDB and from the SQLite source, on the server whose
// socket is options.mariaSocket.
void RunMaria(const TOptions& options, const TFolder& folder);
// Into Firebird, from Firebird and from the SQLite source, on the server of
// options.firebirdServer (its user and password from ISC_USER and ISC_PASSWORD).
void RunFirebird(const TOptions& options, const TFolder& folder);

}  // namespace bench
