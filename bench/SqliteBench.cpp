// SQLite into SQLite, against SQLite's own INSERT ... SELECT on the same data.
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "SqliteFile.h"

namespace bench {

namespace fs = std::filesystem;

void MakeSqliteDestination(const fs::path& path) {
    fs::remove(path);
    fs::remove(path.string() + "-journal");
    TSqliteFile(path).Exec(std::string("CREATE TABLE dst ") + kSqliteShape);
}

void CheckSqliteDestinations(const fs::path& source, const fs::path& ours, const fs::path& reference, long rows,
                             const std::string& what) {
    TSqliteFile file(source);
    file.Exec("ATTACH DATABASE " + SqlQuoted(ours.string()) + " AS ours");
    file.Exec("ATTACH DATABASE " + SqlQuoted(reference.string()) + " AS reference");
    // The key makes the rows of each table distinct, so the same count and
    // no row missing from the source means the same rows.
    for (const char* side : {"ours", "reference"}) {
        const std::string table = std::string(side) + ".dst";
        long count = file.Count("SELECT count(*) FROM " + table);
        long strays = file.Count("SELECT count(*) FROM (SELECT * FROM " + table + " EXCEPT SELECT * FROM src)");
        if (count != rows || strays != 0) {
            throw std::runtime_error(what + ": " + side + " destination holds " + std::to_string(count) + " rows, " +
                                     std::to_string(strays) + " of them not in the source's " + std::to_string(rows));
        }
    }
}

void RunSqlite(const TOptions& options, const TFolder& folder) {
    TBenchmark benchmark;
    benchmark.name = "sqlite-to-sqlite";
    benchmark.reference = "SQLite's INSERT INTO dst SELECT * FROM src, one transaction, the source file attached";
    benchmark.emptyDestinations = [&folder] {
        MakeSqliteDestination(folder.reference);
        MakeSqliteDestination(folder.ours);
    };
    benchmark.timeReference = [&folder] {
        double start = Now();
        TSqliteFile file(folder.reference);
        file.Exec("ATTACH DATABASE " + SqlQuoted(folder.sqliteSource.string()) + " AS origem");
        file.Exec("BEGIN; INSERT INTO dst SELECT * FROM origem.src; COMMIT");
        return SecondsSince(start);
    };
    // SQLite's copy of whole records is the reference; without it, every value
    // is decoded and encoded again, as a copy that reads the values must.
    benchmark.limits.push_back(
        {"SQLite's INSERT INTO dst SELECT * FROM src WHERE 1, one transaction: no copy of whole records, every value "
         "decoded and encoded again",
         [&folder] {
             MakeSqliteDestination(folder.limit);
             double start = Now();
             TSqliteFile file(folder.limit);
             file.Exec("ATTACH DATABASE " + SqlQuoted(folder.sqliteSource.string()) + " AS origem");
             file.Exec("BEGIN; INSERT INTO dst SELECT * FROM origem.src WHERE 1; COMMIT");
             return SecondsSince(start);
         }});
    benchmark.sourceAlias = kSqliteSourceAlias;
    benchmark.destinationAlias = kSqliteDestinationAlias;
    benchmark.checkDestinations = [&] {
        CheckSqliteDestinations(folder.sqliteSource, folder.ours, folder.reference, options.rows, benchmark.name);
    };
    RunBenchmark(options, benchmark);
}

// The source rows: about 20 characters of name and 60 of notes, a date, numbers.
void BuildSqliteSource(const fs::path& path, long rows) {
    fs::remove(path);
    TSqliteFile(path).Exec(std::string("CREATE TABLE src ") + kSqliteShape +
                           ";"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                           std::to_string(rows) +
                           ") "
                           "INSERT INTO src SELECT i, i % 1000, i * 0.25, 'Cliente número ' || i, "
                           "'Observações do pedido ' || i || ' com texto de enchimento para sessenta', "
                           "date('2000-01-01', '+' || (i % 9000) || ' days') FROM n");
}

}  // namespace bench
