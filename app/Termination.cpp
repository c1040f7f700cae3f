#include "Termination.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "dialog/UTraslado.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// The handler only writes a byte here; the loop reads it at its next turn.
int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TTermination::TTermination(std::function<void()> end) : m_end(std::move(end)) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTermination::SignalArrived);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    // The session manager ends the session by sending the application a quit
    // request, which would close the dialog as the user does.
    QCoreApplication::instance()->installEventFilter(this);
}

TTermination::~TTermination() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    delete m_notifier;
    for (int& end : g_signalPipe) {
        close(end);
        end = -1;
    }
}

void TTermination::SignalArrived() {
    char bytes[64];
    while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    End();
}

void TTermination::End() {
    // A copy lets the loop run while it copies, but never stops halfway.
    if (F_Traslado) {
        F_Traslado->AfterCopyOutcome(m_end);
    } else {
        m_end();
    }
}

bool TTermination::eventFilter(QObject* watched, QEvent* event) {
    // After the user closed the dialog the quit request is the ordinary end.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && F_Traslado &&
        F_Traslado->isVisible()) {
        End();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
