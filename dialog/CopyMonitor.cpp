#include "CopyMonitor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ProgressBox.h"

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

TCopyMonitor::TCopyMonitor(QWidget& dialog) : m_dialog(dialog) {}

TCopyMonitor::~TCopyMonitor() = default;

TCopyMonitor::TRun::TRun(TCopyMonitor& monitor) : m_monitor(monitor) {
    m_monitor.m_running = true;
    m_monitor.m_awaitingOutcome = true;
    m_monitor.m_clock.start();
    QCoreApplication::instance()->installEventFilter(&m_monitor);
}

TCopyMonitor::TRun::~TRun() {
    // A failure that leaves the command is its outcome too.
    m_monitor.OutcomeReached();
    QCoreApplication::instance()->removeEventFilter(&m_monitor);
    m_monitor.m_running = false;
}

bool TCopyMonitor::Progress(const copy::TCopyProgress& progress) {
    if (m_box) {
        m_box->ShowProgress(progress);
    } else if (m_clock.elapsed() >= kBoxDelay.count()) {
        m_arrow.emplace();
        m_box = std::make_unique<TProgressBox>(&m_dialog, progress);
        m_box->show();
    }
    // Without the box, input waits in the queue, as it did while the copy held
    // the loop; with it, the box takes input and the dialog, blocked, none.
    QCoreApplication::processEvents(m_box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !(m_box && m_box->Cancelled());
}

void TCopyMonitor::OutcomeReached() {
    if (!m_awaitingOutcome) return;
    m_awaitingOutcome = false;
    m_box.reset();
    m_arrow.reset();
    // From the loop that the outcome's message box runs, as when the copy held
    // the loop until then.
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

bool TCopyMonitor::OfTheDialog(QObject* object) const {
    if (object->isWidgetType()) return static_cast<QWidget*>(object)->window() == &m_dialog;
    return object->isWindowType() && object == static_cast<QObject*>(m_dialog.windowHandle());
}

bool TCopyMonitor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && !IsInput(type)) return false;
    if (!OfTheDialog(watched)) return false;
    // Claimed for the control, so that no shortcut of the dialog fires; the
    // key itself is dropped when it comes.
    if (type == QEvent::ShortcutOverride) event->accept();
    // Input that reaches the dialog in spite of the queue and the box: at its
    // window, before it could move the focus, or sent to a control directly.
    return true;
}
