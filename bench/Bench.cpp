// The copy benchmark: rows per second of the copy run and of a reference run
// on the same data, in alternating pairs, and their ratio.
#include <stdlib.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "BenchSupport.h"
#include "dbaccess/drivers/Drivers.h"

namespace {

namespace fs = std::filesystem;

// Prints the usage to standard error and ends the process with status 2, so a bad or incomplete
// command line stops before any data is built.
[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: traslado-bench [--rows N] [--repeat K] [--warmup W] [--dir FOLDER] [--pg CONNINFO]\n"
                 "       [--mariadb SOCKET [--only-mariadb]] [--fb HOST/PORT]\n"
                 "       traslado-bench --data-only --dir FOLDER [--rows N]\n"
                 "  --repeat K   counted pairs of reference and our copy (default 5)\n"
                 "  --warmup W   pairs run first and not counted (default 1)\n"
                 "  --dir        the folder of the data, kept afterwards (default: a temporary one, removed)\n"
                 "  --data-only  writes the SQLite and dBASE sources into FOLDER and stops\n");
    std::exit(2);
}

// Takes the whole of `text` as a base-ten number of type T no smaller than `least`, or goes to
// Usage. With least 1, "0" and "-3" are too small, "5x" leaves text after the number and " 5"
// fails because from_chars skips no spaces.
template <typename T>
T WholeNumber(const char* text, T least) {
    T value{};
    const char* end = text + std::strlen(text);
    auto [stop, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || stop != end || value < least) Usage();
    return value;
}

bench::TOptions ParseOptions(int argc, char** argv) {
    bench::TOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last fails this test and falls through to Usage,
        // as an unknown option does.
        bool hasValue = i + 1 < argc;
        if (arg == "--rows" && hasValue) {
            options.rows = WholeNumber<long>(argv[++i], 1);
        } else if (arg == "--repeat" && hasValue) {
            options.repeat = WholeNumber<int>(argv[++i], 1);
        } else if (arg == "--warmup" && hasValue) {
            options.warmUp = WholeNumber<int>(argv[++i], 0);
        } else if (arg == "--dir" && hasValue) {
            options.folder = argv[++i];
        } else if (arg == "--pg" && hasValue) {
            options.pgConninfo = argv[++i];
        } else if (arg == "--mariadb" && hasValue) {
            options.mariaSocket = argv[++i];
            // The password comes from the environment, not the command line; an unset variable
            // gives an empty one.
            const char* password = std::getenv("TRASLADO_MARIADB_PASSWORD");
            options.mariaPassword = password ? password : "";
        } else if (arg == "--only-mariadb") {
            options.onlyMaria = true;
        } else if (arg == "--fb" && hasValue) {
            options.firebirdServer = argv[++i];
        } else if (arg == "--data-only") {
            options.dataOnly = true;
        } else {
            Usage();
        }
    }
    // --data-only keeps what it writes, so it needs a folder given with --dir.
    if (options.dataOnly && options.folder.empty()) Usage();
    return options;
}

// A temporary folder of the benchmark's own, removed however the run ends:
// its files run to hundreds of megabytes.
class TTemporaryFolder {
public:
    // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder, so
    // the pattern must be a writable string.
    TTemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "traslado-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
    }
    // Errors in removing go into the error_code, so the destructor never throws.
    ~TTemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // Copying is refused: two copies would both remove the same folder.
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

// The function try block turns any failure into a message and status 1; `temporary` is destroyed
// before the handler runs, so the temporary folder goes on failure too.
int main(int argc, char** argv) try {
    bench::TOptions options = ParseOptions(argc, argv);
    std::optional<TTemporaryFolder> temporary;
    // Without --dir a new temporary folder is used, held until main returns.
    if (options.folder.empty()) options.folder = temporary.emplace().Path();
    fs::create_directories(options.folder);
    const bench::TFolder folder(options.folder);

    // Before any use of SQLite, so the engine's library settings take effect.
    dbaccess::RegisterDrivers();
    std::printf("building %ld source rows in %s\n", options.rows, options.folder.c_str());
    std::fflush(stdout);
    bench::BuildSqliteSource(folder.sqliteSource, options.rows);
    bench::BuildDbaseSource(folder.dbaseFolder, options.rows);
    if (options.dataOnly) {
        std::printf("SQLite source: table src of %s\ndBASE source: %s\n", folder.sqliteSource.c_str(),
                    (folder.dbaseFolder / "src.dbf").c_str());
        return 0;
    }

    // The alias file gives each alias a section with its TYPE and PATH: the SQLite source, our
    // SQLite destination and the dBASE folder.
    std::ofstream(folder.aliases) << "[" << bench::kSqliteSourceAlias
                                  << "]\nTYPE=SQLITE\nPATH=" << folder.sqliteSource.string() << "\n["
                                  << bench::kSqliteDestinationAlias << "]\nTYPE=SQLITE\nPATH=" << folder.ours.string()
                                  << "\n[" << bench::kDbaseSourceAlias
                                  << "]\nTYPE=STANDARD\nPATH=" << folder.dbaseFolder.string() << "\n";
    // The third argument 1 replaces any value the variable already has.
    setenv("TRASLADO_ALIASES", folder.aliases.c_str(), 1);

    // --only-mariadb skips every run but MariaDB's; PostgreSQL, MariaDB and Firebird run only when
    // their option is given.
    if (!options.onlyMaria) {
        bench::RunSqlite(options, folder);
        bench::RunDbase(options, folder);
        if (!options.pgConninfo.empty()) bench::RunPostgres(options, folder);
    }
    if (!options.mariaSocket.empty()) bench::RunMaria(options, folder);
    if (!options.firebirdServer.empty() && !options.onlyMaria) bench::RunFirebird(options, folder);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "traslado-bench: %s\n", error.what());
    return 1;
}
