#include "FbWatch.h"

#include <algorithm>

#include "FbHandle.h"
#include "dbaccess/Engine.h"
#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::firebird {

namespace {

// A call that begins just after a look is seen at the next, so the longest
// look between two stays well inside the limit.
constexpr std::chrono::milliseconds kLongestLook{1000};

}  // namespace

TFbWatch::TFbWatch(Firebird::IAttachment* attachment, std::string server, std::string port)
    : m_attachment(attachment), m_server(std::move(server)), m_port(std::move(port)) {
    m_thread = std::thread([this] { Run(); });
}

TFbWatch::~TFbWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void TFbWatch::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        const std::chrono::milliseconds limit = ServerSilenceLimit();
        std::chrono::steady_clock::duration look =
            std::clamp<std::chrono::milliseconds>(limit / 2, std::chrono::milliseconds(1), kLongestLook);
        std::int64_t started = m_started.load(std::memory_order_acquire);
        if (started != kIdle && started != kGivenUp) {
            const auto waited = std::chrono::steady_clock::duration(Now() - started);
            if (waited < limit) {
                look = std::min(look, limit - waited);
            } else if (m_started.compare_exchange_strong(started, kGivenUp, std::memory_order_acq_rel)) {
                // Under the lock: the call's End waits for the socket to be closed.
                const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
                m_lostText = Format(msg::kServerSilent, {m_server, m_port, std::to_string(seconds)});
                m_lost.store(true, std::memory_order_release);
                TFbStatus status;
                m_attachment->cancelOperation(&status, fb_cancel_abort);
                return;
            } else {
                continue;  // the call ended meanwhile
            }
        }
        m_wake.wait_for(lock, look, [this] { return m_stop; });
    }
}

}  // namespace dbaccess::firebird
