#pragma once

#include <firebird/Interface.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace dbaccess::firebird {

// Watches the calls into the client library on one attachment through a
// server, which would otherwise wait for ever on a server that keeps the
// socket open but stops answering. A call under way for longer than
// ServerSilenceLimit() gives the connection up: the attachment's socket is
// closed (fb_cancel_abort), the call returns with a network error, and the
// server rolls back what the attachment had begun. Marking a call costs a
// clock read and two atomic operations; the watch runs on a thread of its own.
class TFbWatch {
public:
    // Starts the thread; `server` and `port` name the server in the text of a silence.
    TFbWatch(Firebird::IAttachment* attachment, std::string server, std::string port);
    // Ends the thread; the attachment must still be there.
    ~TFbWatch();
    TFbWatch(const TFbWatch&) = delete;
    TFbWatch& operator=(const TFbWatch&) = delete;

    // A call begins; false, without marking it, once the connection is given up.
    bool Begin() noexcept {
        if (m_lost.load(std::memory_order_acquire)) return false;
        m_started.store(Now(), std::memory_order_release);
        return true;
    }
    // The call begun last has ended; false when the watch gave it up meanwhile.
    bool End() noexcept {
        if (m_started.exchange(kIdle, std::memory_order_acq_rel) != kGivenUp) return true;
        // The watch may still be closing the socket: the call's objects stay until it has.
        std::lock_guard lock(m_mutex);
        return false;
    }
    bool Lost() const noexcept { return m_lost.load(std::memory_order_acquire); }
    // "A conexão com o servidor %s (porta %s) foi perdida: ...", once Lost.
    const std::string& LostText() const { return m_lostText; }

private:
    static constexpr std::int64_t kIdle = 0;
    static constexpr std::int64_t kGivenUp = -1;
    static std::int64_t Now() noexcept { return std::chrono::steady_clock::now().time_since_epoch().count(); }
    void Run();

    Firebird::IAttachment* m_attachment;
    std::string m_server;
    std::string m_port;
    // When the call under way began, in steady_clock ticks; kIdle between
    // calls, kGivenUp once the watch has given the call up.
    std::atomic<std::int64_t> m_started{kIdle};
    std::atomic<bool> m_lost{false};
    std::string m_lostText;  // written before m_lost is set
    std::mutex m_mutex;      // held while the watch gives a call up, and for m_stop
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace dbaccess::firebird
