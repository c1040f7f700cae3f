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
    : m_view(view), m_start(TClock::now()), m_lastCheck(m_start), m_lastReport(m_start) {
    m_progress.rowsExpected = rowsExpected;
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

void TProgressReport::Finish() {
    Tell(TClock::now());
}

void TProgressReport::Tell(TClock::time_point now) {
    m_lastReport = now;
    m_progress.seconds = std::chrono::duration<double>(now - m_start).count();
    if (!m_view.Progress(m_progress)) throw ECopyCancelled();
}

}  // namespace copy
