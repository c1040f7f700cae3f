/*
 * Times our copy against a benchmark's reference run and its limits and prints the figures.
 * TimeCopy drives copy::RunCopy through TBenchView, which hands it databases opened by alias and
 * the fixed tables src and dst, and keeps the last message to judge success. RunBenchmark repeats
 * pairs in a fixed order (empty the destinations, reference, our copy, the further step, the
 * limits) and collects the counted pairs' seconds and ratios. Spread and Median turn those into
 * medians and ranges, printed through PrintSide. The process's peak resident memory is reset
 * before each copy and read after it.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PeakMemory.h"
#include "copy/CopyRun.h"
#include "dbaccess/Database.h"
#include "dbaccess/Table.h"

namespace bench {

namespace {

// The dialog's side of the copy, with a message box that keeps the last text.
class TBenchView : public copy::TCopyView {
public:
    // TabOri shares the name BancoOri with DbOri, TabDes shares BancoDes with DbDes; the copy asks
    // for each by side.
    dbaccess::TDatabase DbOri{"DbOri", "BancoOri"};
    dbaccess::TDatabase DbDes{"DbDes", "BancoDes"};
    dbaccess::TTable TabOri{"TabOri", "BancoOri"};
    dbaccess::TTable TabDes{"TabDes", "BancoDes"};
    // Only the last text counts: TimeCopy compares it with the success message once the copy
    // returns.
    std::string lastMessage;

    void ShowMessage(const std::string& text) override { lastMessage = text; }
    // The benchmark has no button; the request is ignored.
    void FocusCopyButton() override {}
    // The copy always goes from table src into table dst, whatever aliases the databases have.
    std::string TableText(copy::TSide side) override { return side == copy::sdOri ? "src" : "dst"; }
    dbaccess::TDatabase& Database(copy::TSide side) override { return side == copy::sdOri ? DbOri : DbDes; }
    dbaccess::TTable& Table(copy::TSide side) override { return side == copy::sdOri ? TabOri : TabDes; }
};

// One run of our copy.
struct TCopyRun {
    double seconds = 0;
    long peakKb = 0;    // the process's peak resident memory during the copy
    long beforeKb = 0;  // what it held when the copy started
};

// Runs the copy command as the dialog does, connecting first: the reference
// runs connect inside their time too. Fails when the copy does not end with
// its success message.
TCopyRun TimeCopy(const TBenchmark& benchmark) {
    // A fresh view for each run, so both databases are opened again inside the timed span.
    TBenchView view;
    // Every login request is answered with the requesting user name and the benchmark's password,
    // so no prompt stops the run.
    auto login = [&benchmark](dbaccess::TDatabase&, const std::string& userName) {
        return std::optional<dbaccess::TLogin>(dbaccess::TLogin{userName, benchmark.password});
    };
    for (auto* db : {&view.DbOri, &view.DbDes}) db->SetOnLogin(login);
    view.DbOri.SetAliasName(benchmark.sourceAlias);
    view.DbDes.SetAliasName(benchmark.destinationAlias);
    TCopyRun run;
    // The peak is reset before beforeKb is read, so the peak reported covers this copy only and
    // beforeKb what the process held as it began.
    ResetPeakResident();
    run.beforeKb = ResidentKb();
    // The clock starts before Open, so connecting counts, as it does in the reference runs.
    double start = Now();
    view.DbOri.Open();
    view.DbDes.Open();
    copy::RunCopy(view);
    run.seconds = SecondsSince(start);
    run.peakKb = PeakResidentKb();
    // Any other last text, an error or no message at all, fails the run with that text.
    if (view.lastMessage != "Cópia de dados executada com sucesso.") {
        throw std::runtime_error(benchmark.name + ": the copy failed: " + view.lastMessage);
    }
    return run;
}

// Takes a copy because it sorts. With an even count it averages the two middle values: {4, 1, 3,
// 2} sorts to {1, 2, 3, 4} and gives (2 + 3) / 2 = 2.5. Callers pass at least one value, since
// repeat is at least 1.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median and range of a side's figures.
struct TSpread {
    double median;
    double min;
    double max;
};

// minmax_element needs a non-empty vector to dereference; every caller's vector holds one value
// for each counted pair.
TSpread Spread(const std::vector<double>& values) {
    auto [min, max] = std::minmax_element(values.begin(), values.end());
    return {Median(values), *min, *max};
}

// One rate per run: 1000000 rows in 2.5 s give 400000 rows/s. With an even count the median rate
// is not rows over the median time, since each averages different values.
std::vector<double> RowsPerSecond(long rows, const std::vector<double>& seconds) {
    std::vector<double> rates;
    for (double s : seconds) rates.push_back(rows / s);
    return rates;
}

// Prints one side's time and rate, each as a median with its smallest–largest range, then `note`;
// the fastest time gives the highest rate.
void PrintSide(const std::string& name, const char* side, long rows, const std::vector<double>& seconds,
               const std::string& note) {
    TSpread time = Spread(seconds);
    TSpread rate = Spread(RowsPerSecond(rows, seconds));
    std::printf("%s %s median %.3f s (%.3f–%.3f), %.0f rows/s (%.0f–%.0f)%s\n", name.c_str(), side, time.median,
                time.min, time.max, rate.median, rate.min, rate.max, note.c_str());
}

// The machine's load as the kernel counts it, and its processors: the figures
// mean little on a machine busy with other work.
std::string MachineLoad() {
    // Reads the first three numbers of /proc/loadavg; if the file cannot be read they stay 0.
    // hardware_concurrency may report 0 when the count is unknown.
    std::ifstream file("/proc/loadavg");
    double one = 0;
    double five = 0;
    double fifteen = 0;
    file >> one >> five >> fifteen;
    char text[128];
    std::snprintf(text, sizeof text, "load average %.2f, %.2f, %.2f over 1, 5, 15 minutes on %u processors", one,
                  five, fifteen, std::thread::hardware_concurrency());
    return text;
}

}  // namespace

// steady_clock never goes back, so differences of these seconds stay right when the wall clock is
// set.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double SecondsSince(double start) {
    return Now() - start;
}

void RunBenchmark(const TOptions& options, const TBenchmark& benchmark) {
    const char* name = benchmark.name.c_str();
    // The header names the further step and the limits only when the benchmark has them.
    std::string also = benchmark.timeAlso ? ", then " + benchmark.alsoTimed + " (outside the ratio)" : "";
    if (!benchmark.limits.empty()) also += ", then each limit (outside the ratio)";
    std::printf(
        "%s: %ld rows; %d warm-up pair%s not counted, then %d pairs; each pair empties the destinations, then runs "
        "the reference, then our copy%s\n",
        name, options.rows, options.warmUp, options.warmUp == 1 ? "" : "s", options.repeat, also.c_str());
    std::printf(
        "%s times: our copy runs in this process as the dialog runs it, from connecting both sides afresh to the "
        "commit (the program already loaded); the reference and the limits from their start to their end, "
        "connecting included; emptying the destinations is outside every time; %s\n",
        name, MachineLoad().c_str());
    std::fflush(stdout);

    std::vector<double> referenceSeconds;
    std::vector<double> oursSeconds;
    std::vector<double> alsoSeconds;
    std::vector<double> ratios;
    // One vector of seconds and one of ratios for each limit, indexed as benchmark.limits.
    std::vector<std::vector<double>> limitSeconds(benchmark.limits.size());
    std::vector<std::vector<double>> limitRatios(benchmark.limits.size());
    long peakKb = 0;
    long beforeKb = 0;
    // Warm-up pairs take negative numbers and counted ones 0 to repeat - 1: with warmUp 1 and
    // repeat 5, pair -1 is the warm-up and 0 to 4 print as pair 1 to pair 5.
    for (int pair = -options.warmUp; pair < options.repeat; ++pair) {
        // Each pair starts from empty destinations, outside every time, so no run inserts beside
        // rows an earlier run left.
        benchmark.emptyDestinations();
        double reference = benchmark.timeReference();
        TCopyRun ours = TimeCopy(benchmark);
        double also = benchmark.timeAlso ? benchmark.timeAlso() : 0;
        // Both runs copy the same rows, so seconds over seconds is a ratio of rates: reference 3 s
        // and ours 2 s give 1.5, ours one and a half times as fast.
        double ratio = reference / ours.seconds;  // ours rows/s over the reference's
        std::string label = pair < 0 ? "warm-up (not counted)" : "pair " + std::to_string(pair + 1);
        std::printf("%s %s: reference %.3f s, ours %.3f s, ratio %.3f, our peak RSS %.1f MB", name, label.c_str(),
                    reference, ours.seconds, ratio, ours.peakKb / 1024.0);
        if (benchmark.timeAlso) std::printf(", %s %.3f s", benchmark.alsoTimed.c_str(), also);
        std::vector<double> limits;
        for (std::size_t k = 0; k < benchmark.limits.size(); ++k) {
            limits.push_back(benchmark.limits[k].time());
            std::printf(", limit %zu %.3f s", k + 1, limits.back());
        }
        std::printf("\n");
        std::fflush(stdout);
        // The warm-up's memory counts: a user's first copy pays it too.
        if (ours.peakKb > peakKb) {
            peakKb = ours.peakKb;
            // beforeKb comes from the same run as the largest peak, so the two figures printed
            // together belong to one copy.
            beforeKb = ours.beforeKb;
        }
        // Warm-up pairs are printed and count for memory, but add nothing to the medians.
        if (pair < 0) continue;
        referenceSeconds.push_back(reference);
        oursSeconds.push_back(ours.seconds);
        alsoSeconds.push_back(also);
        ratios.push_back(ratio);
        for (std::size_t k = 0; k < limits.size(); ++k) {
            limitSeconds[k].push_back(limits[k]);
            // Limit time over ours, the same sense as the ratio: above 1 means our copy beat that
            // limit in this pair.
            limitRatios[k].push_back(limits[k] / ours.seconds);
        }
    }
    // Checked once after the loop: each pair empties the destinations first, so this checks what
    // the last pair left.
    benchmark.checkDestinations();

    char memory[128];
    std::snprintf(memory, sizeof memory,
                  ", peak RSS %.1f MB (the largest of all copies, warm-up's too; %.1f MB before)", peakKb / 1024.0,
                  beforeKb / 1024.0);
    PrintSide(benchmark.name, "ours:     ", options.rows, oursSeconds, memory);
    PrintSide(benchmark.name, "reference:", options.rows, referenceSeconds, " (" + benchmark.reference + ")");
    if (benchmark.timeAlso) {
        PrintSide(benchmark.name, (benchmark.alsoTimed + ":").c_str(), options.rows, alsoSeconds, "");
    }
    for (std::size_t k = 0; k < benchmark.limits.size(); ++k) {
        const std::string label = "limit " + std::to_string(k + 1) + ":  ";
        PrintSide(benchmark.name, label.c_str(), options.rows, limitSeconds[k], " (" + benchmark.limits[k].name + ")");
        TSpread against = Spread(limitRatios[k]);
        std::printf("%s ours over limit %zu: median of the pairs' ratios %.3f (%.3f–%.3f)\n", name, k + 1,
                    against.median, against.min, against.max);
    }
    std::printf("%s after the run: %s\n", name, MachineLoad().c_str());
    // ratios holds one value per counted pair, so Spread always has a smallest and a largest.
    TSpread ratio = Spread(ratios);
    std::printf("%s ratio: median of the pairs' ratios %.3f (%.3f–%.3f), ours rows/s over the reference's\n", name,
                ratio.median, ratio.min, ratio.max);
    // The last line is key=value pairs for tools that read the output; its rates are medians of
    // the per-run rates.
    std::printf("%s rows=%ld ours_rows_s=%.0f reference_rows_s=%.0f ratio=%.3f peak_rss_mb=%.1f\n", name, options.rows,
                Median(RowsPerSecond(options.rows, oursSeconds)), Median(RowsPerSecond(options.rows, referenceSeconds)),
                ratio.median, peakKb / 1024.0);
    std::fflush(stdout);
}

}  // namespace bench
