#include "CopyMonitor.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "ProgressBox.h"

TCopyMonitor::TCopyMonitor(QWidget& dialog) : m_dialog(dialog) {}

TCopyMonitor::~TCopyMonitor() = default;

TCopyMonitor::TRun::TRun(TCopyMonitor& monitor) : m_monitor(monitor) {
    m_monitor.m_running = true;
    m_monitor.m_awaitingOutcome = true;
    m_monitor.m_cancelled = false;
    m_monitor.m_clock.start();
    m_monitor.m_inputBlock.emplace(m_monitor.m_dialog);
}

TCopyMonitor::TRun::~TRun() {
    // A failure that leaves the command is its outcome too.
    m_monitor.OutcomeReached();
    m_monitor.m_inputBlock.reset();
    m_monitor.m_running = false;
}

bool TCopyMonitor::Progress(const copy::TCopyProgress& progress) {
    if (m_box) {
        m_box->ShowProgress(progress);
    } else if (m_clock.elapsed() >= kBoxDelay.count()) {
        m_arrow.emplace();
        m_box = std::make_unique<TProgressBox>(&m_dialog, progress);
        if (m_cancelled) m_box->reject();
        m_box->show();
    }
    // Without the box, input waits in the queue until the copy ends; with it,
    // the box takes input and the dialog, blocked, none.
    QCoreApplication::processEvents(m_box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !(m_cancelled || (m_box && m_box->Cancelled()));
}

void TCopyMonitor::Cancel() {
    if (!m_awaitingOutcome) return;
    m_cancelled = true;
    if (m_box) m_box->reject();
}

void TCopyMonitor::OutcomeReached() {
    if (!m_awaitingOutcome) return;
    m_awaitingOutcome = false;
    m_box.reset();
    m_arrow.reset();
    // Queued, not run here: they run from the loop of the outcome's message
    // box, once the outcome is on the screen, never inside the copy.
    for (auto& action : m_heldBack) QTimer::singleShot(0, this, std::move(action));
    m_heldBack.clear();
}

void TCopyMonitor::AfterOutcome(std::function<void()> action) {
    if (m_awaitingOutcome) {
        m_heldBack.push_back(std::move(action));
    } else {
        action();
    }
}
