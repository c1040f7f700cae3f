/*
 * Keeps one engine per process. It holds the alias configuration, loaded on first use, the drivers
 * keyed by upper-case TYPE, and the databases that form the session "Default". Connect goes from
 * alias name to TYPE to driver. The server silence limit is a separate process-wide atomic value.
 */
#include "Ascii.h"
#include "Engine.h"

#include <algorithm>
#include <atomic>

#include "Database.h"
#include "Errors.h"
#include "Messages.h"
#include "Text.h"

namespace dbaccess {

TEngine& TEngine::Instance() {
    // A function-local static, built on the first call.
    static TEngine engine;
    return engine;
}

void TEngine::Start() {
    // A load that throws leaves m_config empty, so the next call tries again.
    if (!m_config) m_config = TAliasConfig::LoadDefault();
}

void TEngine::Stop() {
    m_config.reset();
}

const TAliasConfig& TEngine::Config() {
    Start();
    return *m_config;
}

std::unique_ptr<TDriverConnection> TEngine::Connect(const std::string& aliasName, const std::optional<TLogin>& login) {
    const TAlias* alias = Config().Find(aliasName);
    if (!alias) throw EDatabaseError(Format(msg::kAliasUnknown, {aliasName}));
    auto type = alias->Value("TYPE");
    if (!type || type->empty()) throw EDatabaseError(Format(msg::kAliasNoType, {alias->name}));
    // The alias's TYPE is upper-cased, so a driver is found only when registered under an
    // upper-case key.
    std::string key = AsciiUppercase(*type);
    auto driver = m_drivers.find(key);
    if (driver == m_drivers.end()) throw EDatabaseError(Format(msg::kAliasBadType, {alias->name, *type}));
    return driver->second->Connect(*alias, login);
}

void TEngine::RegisterDriver(const std::string& type, std::unique_ptr<TDriver> driver) {
    m_drivers[type] = std::move(driver);
}

void TEngine::AddDatabase(TDatabase& database) {
    // Names match as SameText does. The list holds pointers only, so a database must be removed
    // before it is destroyed.
    if (FindDatabase(database.DatabaseName())) {
        throw EDatabaseError(Format(msg::kDuplicateDatabase, {database.DatabaseName()}));
    }
    m_databases.push_back(&database);
}

void TEngine::RemoveDatabase(TDatabase& database) {
    // Removes every entry for this address; none when it is absent.
    std::erase(m_databases, &database);
}

TDatabase* TEngine::FindDatabase(std::string_view databaseName) const {
    for (TDatabase* database : m_databases) {
        if (SameText(database->DatabaseName(), databaseName)) return database;
    }
    return nullptr;
}

namespace {
// Atomic, so a set and a read on different threads do not race.
std::atomic<std::chrono::milliseconds> serverSilenceLimit{std::chrono::seconds(30)};
}  // namespace

void UsePlainPaths(bool plain) {
    // Copies the options and changes one flag, so the other options are kept.
    TEngineOptions options = Engine().Options();
    options.plainPaths = plain;
    Engine().SetOptions(options);
}

void SetServerSilenceLimit(std::chrono::milliseconds limit) {
    serverSilenceLimit = limit;
}

std::chrono::milliseconds ServerSilenceLimit() {
    return serverSilenceLimit;
}

}  // namespace dbaccess
