/*
 * Keeps one process-wide set of held keys. Acquire adds a key, or throws the "in use" error when
 * the key is already there. The lock that owns a key removes it when it is released, destroyed or
 * assigned over. Claim builds the key from the engine type and the table's identity, and keeps the
 * lock until TakeLock hands it on.
 */
#include "ExclusiveUse.h"

#include <set>

#include "Errors.h"
#include "Messages.h"

namespace dbaccess {

namespace {
std::set<std::string>& HeldKeys() {
    static std::set<std::string> keys;
    return keys;
}
}  // namespace

TExclusiveLock TExclusiveLock::Acquire(std::string key, const std::string& tableName) {
    // insert reports false for a key already held, so a second Acquire of the same table throws
    // before any lock object exists.
    if (!HeldKeys().insert(key).second) throw EDatabaseError(Format(msg::kTableInUse, {tableName}));
    return TExclusiveLock(std::move(key));
}

TExclusiveLock::~TExclusiveLock() {
    Release();
}

TExclusiveLock::TExclusiveLock(TExclusiveLock&& other) noexcept : m_key(std::move(other.m_key)) {
    // Emptying the source's key makes Release, and so the destructor of the moved-from lock, do
    // nothing.
    other.m_key.clear();
}

TExclusiveLock& TExclusiveLock::operator=(TExclusiveLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_key = std::move(other.m_key);
        other.m_key.clear();
    }
    return *this;
}

void TExclusiveLock::Release() {
    if (!m_key.empty()) HeldKeys().erase(m_key);
    m_key.clear();
}

void TTableClaim::Claim(const std::string& identity, const std::string& shownName) {
    // The newline between engine type and identity keeps the same identity under two drivers as
    // two different keys.
    if (Exclusive()) m_lock = TExclusiveLock::Acquire(m_engineType + "\n" + identity, shownName);
}

}  // namespace dbaccess
