#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "CopyProgress.h"
#include "CopyRun.h"
#include "dbaccess/Waiting.h"

namespace copy {

// Tells the view how the copy phase goes, about every kReportInterval, from
// its start to the commit. In the row loop the clock is read only every so many
// rows, as many as pass in about kCheckInterval at the pace last seen, so that
// neither a fast loop pays for the clock on every row nor a slow one waits long
// for its next report. While it lives, a driver's wait on its database (a long
// emptying, a commit, a server that is slow to answer) tells the view too.
class TProgressReport {
public:
    static constexpr std::chrono::milliseconds kCheckInterval{10};
    static constexpr std::chrono::milliseconds kReportInterval{50};

    // Starts in the emptying phase.
    TProgressReport(TCopyView& view, std::optional<std::int64_t> rowsExpected);

    // The destination is (again) being emptied: no rows are in.
    void Emptying();
    // The rows start: their count and their own clock start from nothing.
    // Fails with ECopyCancelled when the user stopped the copy before.
    void RowsStarting();
    // Counts a posted row, and now and then tells the view; fails with
    // ECopyCancelled when the view answers that the user stopped the copy.
    void RowCopied() {
        if (++m_progress.rowsCopied == m_nextCheck) Check();
    }
    // Counts rows that came in all at once, and tells the view when it is time
    // to; fails as RowCopied.
    void RowsCopied(std::int64_t rows);
    // The rows are all in: tells the view the final count, before the commit;
    // fails as RowCopied.
    void Committing();
    // Whether the view has answered that the user stopped the copy. From then
    // on every report fails, so that a stop that a driver could not pass on
    // where it came is not lost.
    bool Stopped() const { return m_stopped; }

private:
    using TClock = std::chrono::steady_clock;

    void Check();
    void Waiting();
    void Tell(TClock::time_point now);

    TCopyView& m_view;
    TCopyProgress m_progress;
    TClock::time_point m_start;  // of the rows
    TClock::time_point m_lastCheck;
    TClock::time_point m_lastReport;
    std::int64_t m_stride = 1;     // rows from one look at the clock to the next
    std::int64_t m_nextCheck = 1;  // the count at which the clock is read next
    bool m_stopped = false;
    dbaccess::TWaitScope m_waiting;
};

}  // namespace copy
