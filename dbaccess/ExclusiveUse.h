#pragma once

#include <string>

#include "EngineOptions.h"

namespace dbaccess {

// Exclusive use of one table within this process: while the lock lives, a
// second Acquire of the same key fails with the engine's "in use" text.
class TExclusiveLock {
public:
    TExclusiveLock() = default;
    // `key` names the table uniquely (driver, database, table); `tableName` is
    // the name shown in the failure.
    static TExclusiveLock Acquire(std::string key, const std::string& tableName);
    ~TExclusiveLock();
    TExclusiveLock(TExclusiveLock&& other) noexcept;
    TExclusiveLock& operator=(TExclusiveLock&& other) noexcept;

private:
    explicit TExclusiveLock(std::string key) : m_key(std::move(key)) {}
    void Release();
    std::string m_key;
};

// How a table is opened.
enum class TTableAccess { Shared, Exclusive };

// The opening of one table: the engine's options it opens with, what the
// driver tells the core of the table it found, and the lock the core takes on
// it for exclusive use.
class TTableClaim {
public:
    // `engineType` keeps the tables of different drivers apart.
    TTableClaim(TTableAccess access, std::string engineType, TEngineOptions options)
        : m_access(access), m_engineType(std::move(engineType)), m_options(options) {}

    bool Exclusive() const { return m_access == TTableAccess::Exclusive; }
    // The options the table keeps while it is open.
    const TEngineOptions& Options() const { return m_options; }
    // `identity` is what every connection of this process to the table shares
    // (the database's canonical place and the table's name, by the driver's
    // rules of case); `shownName` names it in the failure. For exclusive use,
    // takes the lock, failing with "Tabela em uso: '%s'" while another holds it.
    void Claim(const std::string& identity, const std::string& shownName);
    // The lock taken, to be held while the table is open.
    TExclusiveLock TakeLock() { return std::move(m_lock); }

private:
    TTableAccess m_access;
    std::string m_engineType;
    TEngineOptions m_options;
    TExclusiveLock m_lock;
};

}  // namespace dbaccess
