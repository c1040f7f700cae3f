#pragma once

#include <chrono>
#include <functional>

namespace dbaccess {

// What the thread that runs the window does while a driver waits on a
// database: the dialog lets its loop run there, and a cancel throws from it.
// Waits are cut into ticks of kWaitTick so that the handler runs that often.
constexpr std::chrono::milliseconds kWaitTick{50};

// The calling thread's handler for as long as the scope lives; scopes nest, the
// inner one hides the outer. The handler may throw: the driver then ends what
// it was waiting for as after a failed command, within a short limit of its
// own (giving the connection up only when the database does not answer in
// it), and lets the exception leave. An empty handler hides the outer one.
class TWaitScope {
public:
    explicit TWaitScope(std::function<void()> handler);
    ~TWaitScope();
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;

private:
    std::function<void()> m_handler;
    TWaitScope* m_outer;
};

// Runs the calling thread's handler, if it has one. Drivers call it while they
// wait; threads of the engine's own have none.
void WhileWaiting();

// Waits until `socket` can be read (or written, with `forWrite`), at most
// `limit`, running WhileWaiting every tick. True when it is ready, false when
// the limit passed first; what the handler throws leaves it.
bool WaitForSocket(int socket, bool forWrite, std::chrono::milliseconds limit);

}  // namespace dbaccess
