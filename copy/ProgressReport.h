#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "CopyProgress.h"
#include "CopyRun.h"

namespace copy {

// Tells the view how the row loop goes, about every kReportInterval. The clock
// is read only every so many rows, as many as pass in about kCheckInterval at
// the pace last seen, so that neither a fast loop pays for the clock on every
// row nor a slow one waits long for its next report.
class TProgressReport {
public:
    static constexpr std::chrono::milliseconds kCheckInterval{10};
    static constexpr std::chrono::milliseconds kReportInterval{50};

    // Starts the clock of the copy phase.
    TProgressReport(TCopyView& view, std::optional<std::int64_t> rowsExpected);

    // Counts a posted row, and now and then tells the view; fails with
    // ECopyCancelled when the view answers that the user stopped the copy.
    void RowCopied() {
        if (++m_progress.rowsCopied == m_nextCheck) Check();
    }
    // Tells the view the final count, before the commit; fails as RowCopied.
    void Finish();

private:
    using TClock = std::chrono::steady_clock;

    void Check();
    void Tell(TClock::time_point now);

    TCopyView& m_view;
    TCopyProgress m_progress;
    TClock::time_point m_start;
    TClock::time_point m_lastCheck;
    TClock::time_point m_lastReport;
    std::int64_t m_stride = 1;     // rows from one look at the clock to the next
    std::int64_t m_nextCheck = 1;  // the count at which the clock is read next
};

}  // namespace copy
