// dBASE into SQLite, against a loader written for this one table: it reads the
// records and memos at the places the layout gives and inserts them with one
// prepared statement in one transaction. That is the whole of the copy's work
// without its generality, the fastest a program for this one file goes with
// SQLite's C interface. Our reader alone, with no writes, is timed beside it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "DbaseLayout.h"
#include "SqliteFile.h"
#include "dbaccess/Database.h"
#include "dbaccess/Table.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// The reference reads this many records with one read; 1000000 records take 977 reads, the last of
// 576 records.
constexpr std::size_t kRecordsPerRead = 1024;

// A file read at offsets, closed when it goes.
class TInputFile {
public:
    // The file opens in the constructor and closes in the destructor, so every way out of
    // LoadDirectly, a throw included, closes both inputs; O_CLOEXEC keeps the descriptor out of
    // any child process.
    explicit TInputFile(const fs::path& path) : m_path(path), m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (m_fd < 0) throw std::runtime_error("cannot open " + path.string());
    }
    ~TInputFile() { close(m_fd); }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // Reads up to `size` bytes; fewer only at the end of the file.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
        // pread may return fewer bytes than asked before the end, so the loop asks again for the
        // rest; only a zero return, the end of the file, stops it short, and a failure throws.
        std::size_t done = 0;
        while (done < size) {
            ssize_t got = pread(m_fd, buffer + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0) throw std::runtime_error("cannot read " + m_path.string());
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
    int m_fd;
};

// Little-endian: the unsigned char casts keep bytes of 0x80 and above from sign extending. Bytes
// 0x41 0x01 give 0x0141.
std::uint32_t Le16(const char* at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(at[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(at[1])) << 8;
}

// Two little-endian halves: bytes 40 42 0F 00 give 0x000F4240, which is 1000000.
std::uint32_t Le32(const char* at) {
    return Le16(at) | Le16(at + 2) << 16;
}

// Names the field from dbf::kFields and quotes its text, so a failing load says what it could not
// read.
[[noreturn]] void BadField(int column, std::string_view text) {
    throw std::runtime_error(std::string("the loader cannot read field ") + dbf::kFields[column].name + ": '" +
                             std::string(text) + "'");
}

// A view into the record buffer, valid only while that batch stays in it.
std::string_view Field(const char* record, int column) {
    return {record + dbf::FieldOffset(column), static_cast<std::size_t>(dbf::kFields[column].length)};
}

// dBASE right-justifies numbers with leading spaces, which from_chars does not skip.
std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

template <typename T>
T Number(const char* record, int column) {
    // After the leading spaces the rest must parse whole, so a trailing space, a "+" sign or an
    // empty field goes to BadField.
    std::string_view text = TrimLeft(Field(record, column));
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) BadField(column, text);
    return value;
}

// Windows 1252 into UTF-8. The bytes 0x80 to 0x9F, which the source never
// holds, are refused rather than mapped, so the loader stays exact.
void AppendUtf8(std::string& out, std::string_view text, int column) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // ASCII bytes pass through unchanged.
        if (byte < 0x80) {
            out += c;
        } else if (byte >= 0xA0) {
            // Bytes 0xA0 to 0xFF have the same code point in Windows 1252 and Unicode, so two
            // UTF-8 bytes follow from the byte's bits: 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
            BadField(column, text);
        }
    }
}

void ReadText(const char* record, int column, std::string& out) {
    // Character fields are padded with spaces on the right; all trailing spaces are cut before
    // conversion, a value's own included.
    std::string_view text = Field(record, column);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    out.clear();
    AppendUtf8(out, text, column);
}

// A memo: from its first block up to 0x1A, over as many blocks as it takes.
void ReadMemo(const TInputFile& memo, const char* record, std::string& bytes, std::string& out) {
    // The memo field holds the memo's block number as digits; block 0, the memo file's header in
    // dBASE III, is refused.
    auto block = Number<std::uint32_t>(record, dbf::clObs);
    if (block == 0) BadField(dbf::clObs, Field(record, dbf::clObs));
    // Widened to 64 bits before multiplying, so a large block number cannot overflow.
    std::uint64_t offset = std::uint64_t{block} * dbf::kMemoBlockSize;
    bytes.clear();
    for (;;) {
        // Each turn appends one block and searches only the new bytes for kMemoEnd, so a memo
        // spread over n blocks costs n reads.
        std::size_t had = bytes.size();
        bytes.resize(had + dbf::kMemoBlockSize);
        std::size_t got = memo.ReadAt(offset + had, bytes.data() + had, dbf::kMemoBlockSize);
        bytes.resize(had + got);
        auto end = bytes.find(dbf::kMemoEnd, had);
        if (end != std::string::npos) {
            bytes.resize(end);
            break;
        }
        // A short read without the terminator means the memo file ended first.
        if (got < dbf::kMemoBlockSize) throw std::runtime_error("unterminated memo in " + memo.Path().string());
    }
    out.clear();
    AppendUtf8(out, bytes, dbf::clObs);
}

// YYYYMMDD as SQLite's date text, YYYY-MM-DD.
void ReadDate(const char* record, std::string& out) {
    std::string_view text = Field(record, dbf::clQuando);
    // Only digits are accepted; the eight digits then become YYYY-MM-DD.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        BadField(dbf::clQuando, text);
    }
    out.assign(text.substr(0, 4)).append("-").append(text.substr(4, 2)).append("-").append(text.substr(6, 2));
}

// The reference: the table's rows into table "dst" of `destination`.
double LoadDirectly(const fs::path& tablePath, const fs::path& memoPath, const fs::path& destination, long rows) {
    // The clock starts before the destination and the inputs are opened, so opening counts, as
    // connecting counts for our copy.
    double start = Now();
    TSqliteFile file(destination);
    TInputFile table(tablePath);
    TInputFile memo(memoPath);
    char header[32];
    // The first 32 bytes are the dBASE header: version in byte 0, record count at 4, header size
    // at 8 and record size at 10, all little-endian.
    if (table.ReadAt(0, header, sizeof header) != sizeof header)
        throw std::runtime_error("no header in " + tablePath.string());
    std::uint32_t count = Le32(header + 4);
    std::uint32_t headerSize = Le16(header + 8);
    // Another version, record size or row count is refused, so the loader's fixed field offsets
    // are only used on the layout they were made for.
    if (static_cast<unsigned char>(header[0]) != dbf::kVersion || Le16(header + 10) != dbf::kRecordSize ||
        count != static_cast<std::uint32_t>(rows)) {
        throw std::runtime_error(tablePath.string() + " is not the benchmark's table");
    }

    // Prepared once; each row only binds, steps and resets it.
    TStatement insert = file.Prepare("INSERT INTO dst VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* statement = insert.get();
    // One transaction for all rows: without it SQLite would commit each insert on its own.
    file.Exec("BEGIN");
    std::vector<char> buffer(dbf::kRecordSize * kRecordsPerRead);
    std::string nome;
    std::string obs;
    std::string memoBytes;
    std::string quando;
    // Records are counted in 32 bits and their offset widened to 64 bits before multiplying by the
    // record size.
    for (std::uint32_t first = 0; first < count; first += kRecordsPerRead) {
        std::size_t records = std::min<std::size_t>(kRecordsPerRead, count - first);
        std::size_t size = records * dbf::kRecordSize;
        if (table.ReadAt(headerSize + std::uint64_t{first} * dbf::kRecordSize, buffer.data(), size) != size) {
            throw std::runtime_error(tablePath.string() + " ends before its last record");
        }
        for (std::size_t r = 0; r < records; ++r) {
            const char* record = buffer.data() + r * dbf::kRecordSize;
            // A leading '*' marks a deleted record, skipped; a live one starts with a space, and
            // any other byte throws.
            if (record[0] == '*') continue;
            if (record[0] != ' ') throw std::runtime_error("a record without its deletion mark");
            ReadText(record, dbf::clNome, nome);
            ReadMemo(memo, record, memoBytes, obs);
            ReadDate(record, quando);
            file.Check(sqlite3_bind_int64(statement, 1, Number<std::int64_t>(record, dbf::clId)));
            file.Check(sqlite3_bind_int64(statement, 2, Number<std::int64_t>(record, dbf::clQtd)));
            file.Check(sqlite3_bind_double(statement, 3, Number<double>(record, dbf::clPreco)));
            // With SQLITE_STATIC, SQLite does not copy the text: nome, obs and quando must hold it
            // until the step, and are refilled only for the next row, after the reset.
            file.Check(sqlite3_bind_text64(statement, 4, nome.data(), nome.size(), SQLITE_STATIC, SQLITE_UTF8));
            file.Check(sqlite3_bind_text64(statement, 5, obs.data(), obs.size(), SQLITE_STATIC, SQLITE_UTF8));
            file.Check(sqlite3_bind_text64(statement, 6, quando.data(), quando.size(), SQLITE_STATIC, SQLITE_UTF8));
            int rc = sqlite3_step(statement);
            // The step's code is kept in rc because the reset comes first, readying the statement
            // for the next row's bindings before the check.
            sqlite3_reset(statement);
            file.Check(rc);
        }
    }
    file.Exec("COMMIT");
    // The seconds are read in the return, before file, table and memo close, so closing them is
    // outside the time.
    return SecondsSince(start);
}

// Our reader alone: every field of every row decoded, nothing written.
double ReadAlone(long rows) {
    // Opens the dBASE alias under the names our copy's source side uses; opening is inside the
    // time.
    double start = Now();
    dbaccess::TDatabase database("DbOri", "BancoOri");
    database.SetAliasName(kDbaseSourceAlias);
    database.Open();
    dbaccess::TTable table("TabOri", "BancoOri");
    table.SetTableName("src");
    table.Open();
    long read = 0;
    for (; !table.Eof(); table.Next(), ++read) {
        // Value is called on every column for its decoding alone; its result is dropped.
        for (int column = 0; column < table.FieldCount(); ++column) table.Value(column);
    }
    double seconds = SecondsSince(start);
    // A count other than the file's fails the run, so a reader that stopped early is not timed as
    // a full read.
    if (read != rows) throw std::runtime_error("our reader read " + std::to_string(read) + " rows");
    return seconds;
}

}  // namespace

void RunDbase(const TOptions& options, const TFolder& folder) {
    const fs::path tablePath = folder.dbaseFolder / "src.dbf";
    const fs::path memoPath = folder.dbaseFolder / "src.dbt";
    TBenchmark benchmark;
    benchmark.name = "dbase-to-sqlite";
    benchmark.reference =
        "a loader for this one table: records and memos read at their known places, converted, inserted with one "
        "prepared statement in one transaction; SQLite's own bound is sqlite-to-sqlite's reference";
    // Both SQLite destinations are made anew, each with an empty dst, before every pair.
    benchmark.emptyDestinations = [&folder] {
        MakeSqliteDestination(folder.reference);
        MakeSqliteDestination(folder.ours);
    };
    // The lambdas capture by reference; tablePath, memoPath, folder and options outlive them,
    // since RunBenchmark returns before this function does.
    benchmark.timeReference = [&] { return LoadDirectly(tablePath, memoPath, folder.reference, options.rows); };
    benchmark.sourceAlias = kDbaseSourceAlias;
    benchmark.destinationAlias = kSqliteDestinationAlias;
    // Compares both destinations with the SQLite source table: the dBASE file holds the same rows,
    // so once converted they must match exactly.
    benchmark.checkDestinations = [&] {
        CheckSqliteDestinations(folder.sqliteSource, folder.ours, folder.reference, options.rows, benchmark.name);
    };
    benchmark.alsoTimed = "our reader alone";
    // Timed after the pair, outside the ratio, and through the same alias as our copy's source.
    benchmark.timeAlso = [&options] { return ReadAlone(options.rows); };
    RunBenchmark(options, benchmark);
}

}  // namespace bench
