#pragma once

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <string_view>

namespace dbaccess::firebird {

// The client library's entry point, for every object the driver makes.
Firebird::IMaster* Master();

// The status of library calls, one object per caller; Check turns a failure
// into the engine's exception.
class TFbStatus {
public:
    TFbStatus() : m_status(Master()->getStatus()), m_wrapper(m_status) {}
    ~TFbStatus() { m_status->dispose(); }
    TFbStatus(const TFbStatus&) = delete;
    TFbStatus& operator=(const TFbStatus&) = delete;

    // What the library's calls take; cleared for each call by Check's caller.
    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool Failed() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    // The first error code, 0 without a failure.
    long ErrorCode() const;
    // Whether any code of the failure is `code`.
    bool Has(long code) const;
    // The library's text of the failure, its lines as it gives them.
    std::string Text() const;
    void Clear() { m_wrapper.init(); }

    // Fails with the library's text when the last call failed. A call on
    // `table` (its name as messages show it) that met a lock another
    // connection holds fails with "Tabela em uso: '%s'".
    void Check(std::string_view table = {});

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Whether a failure means the connection to the server is gone.
bool IsConnectionLost(const TFbStatus& status);

// Releases a library object (a statement, a result set, a blob, a
// transaction or an attachment that is still open: the library then closes
// it); the object's own close, commit or detach goes before where it matters.
template <typename T>
struct TReleaser {
    void operator()(T* object) const {
        if (!object) return;
        // Counted objects are released; the few that are not (a builder) are disposed of.
        if constexpr (requires { object->release(); }) {
            object->release();
        } else {
            object->dispose();
        }
    }
};
template <typename T>
using TFbRef = std::unique_ptr<T, TReleaser<T>>;

}  // namespace dbaccess::firebird
