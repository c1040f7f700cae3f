/*
 * Keeps a per-thread chain of wait handlers through nested TWaitScope objects, and runs the
 * innermost handler on each tick of a socket wait.
 */
#include "Waiting.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace dbaccess {

namespace {

thread_local TWaitScope* g_innermost = nullptr;
thread_local std::function<void()>* g_handler = nullptr;

}  // namespace

TWaitScope::TWaitScope(std::function<void()> handler) : m_handler(std::move(handler)), m_outer(g_innermost) {
    g_innermost = this;
    g_handler = &m_handler;
}

TWaitScope::~TWaitScope() {
    g_innermost = m_outer;
    // Scopes must end in the reverse order they began, and then the outer scope's handler is
    // current again.
    g_handler = m_outer ? &m_outer->m_handler : nullptr;
}

void WhileWaiting() {
    if (g_handler && *g_handler) (*g_handler)();
}

bool WaitForSocket(int socket, bool forWrite, std::chrono::milliseconds limit) {
    using TClock = std::chrono::steady_clock;
    const TClock::time_point deadline = TClock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0) return false;
        pollfd watched{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
        // Each poll lasts at most one tick, so the handler runs at least every kWaitTick. An EINTR
        // only runs the handler and loops, rechecking the deadline.
        int ready = poll(&watched, 1, static_cast<int>(std::min(left, kWaitTick).count()));
        // An error or a hang-up is for the caller's next call to report.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;
        WhileWaiting();
    }
}

}  // namespace dbaccess
