#include "ProgressReport.h"

#include <algorithm>

#include "Messages.h"

namespace copy {

namespace {

// However fast the rows go, the clock is read at least once per this many.
constexpr std::int64_t kLongestStride = 1 << 16;

}  // namespace

ECopyCancelled::ECopyCancelled() : std::runtime_error(msg::kCancelled) {}

TProgressReport::TProgressReport(TCopyView& view, std::optional<std::int64_t> rowsExpected)
    : m_view(view),
      m_start(TClock::now()),
      m_lastCheck(m_start),
      m_lastReport(m_start),
      m_waiting([this] { Waiting(); }) {
    m_progress.rowsExpected = rowsExpected;
    m_progress.phase = cpEmptying;
}

void TProgressReport::Emptying() {
    m_progress.phase = cpEmptying;
    m_progress.rowsCopied = 0;
    m_progress.seconds = 0;
}

void TProgressReport::RowsStarting() {
    // A stop that came while the database could not stop its statement.
    if (m_stopped) throw ECopyCancelled();
    m_progress.phase = cpRows;
    m_progress.rowsCopied = 0;
    m_progress.seconds = 0;
    m_start = TClock::now();
    m_lastCheck = m_start;
    m_stride = 1;
    m_nextCheck = 1;
}

void TProgressReport::Check() {
    TClock::time_point now = TClock::now();
    const auto sinceCheck = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_lastCheck).count();
    const auto wanted = std::chrono::duration_cast<std::chrono::nanoseconds>(kCheckInterval).count();
    // A sudden burst of fast rows widens the stride step by step, so that a slow
    // stretch after it is not left unwatched for long.
    const std::int64_t paced = sinceCheck > 0 ? m_stride * wanted / sinceCheck : m_stride * 4;
    m_stride = std::clamp(paced, std::int64_t{1}, std::min(m_stride * 4, kLongestStride));
    if (now - m_lastReport >= kReportInterval) {
        Tell(now);
        // What the view did with the report is not the rows' pace.
        now = TClock::now();
    }
    m_lastCheck = now;
    m_nextCheck = m_progress.rowsCopied + m_stride;
}

void TProgressReport::Committing() {
    const TClock::time_point now = TClock::now();
    // The pace stays that of the rows while the commit runs.
    m_progress.seconds = std::chrono::duration<double>(now - m_start).count();
    m_progress.phase = cpCommitting;
    Tell(now);
}

void TProgressReport::RowsCopied(std::int64_t rows) {
    m_progress.rowsCopied += rows;
    m_nextCheck = m_progress.rowsCopied + m_stride;
    Waiting();
}

void TProgressReport::Waiting() {
    const TClock::time_point now = TClock::now();
    if (now - m_lastReport >= kReportInterval) Tell(now);
}

void TProgressReport::Tell(TClock::time_point now) {
    m_lastReport = now;
    if (m_progress.phase == cpRows) m_progress.seconds = std::chrono::duration<double>(now - m_start).count();
    if (!m_view.Progress(m_progress)) m_stopped = true;
    if (m_stopped) throw ECopyCancelled();
}

}  // namespace copy
