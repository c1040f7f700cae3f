#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "AliasConfig.h"
#include "Driver.h"
#include "EngineOptions.h"

namespace dbaccess {

class TDatabase;

// The database engine: the alias configuration, the drivers by TYPE, and the
// session "Default" in which tables find their connection by DatabaseName.
class TEngine {
public:
    static TEngine& Instance();

    // Reads the alias configuration, once; fails with EDBEngineError.
    void Start();
    // Forgets the configuration, so the next Start reads it again.
    void Stop();

    const TAliasConfig& Config();  // starts the engine first

    // Fails, naming the alias, when it is unknown, broken, or of a TYPE without a driver.
    std::unique_ptr<TDriverConnection> Connect(const std::string& aliasName, const std::optional<TLogin>& login);

    // Makes `driver` the one for aliases whose TYPE is `type` (upper case).
    void RegisterDriver(const std::string& type, std::unique_ptr<TDriver> driver);

    // The session "Default".
    void AddDatabase(TDatabase& database);
    void RemoveDatabase(TDatabase& database);
    TDatabase* FindDatabase(std::string_view databaseName) const;

    // The options that tables take when they open.
    const TEngineOptions& Options() const { return m_options; }
    void SetOptions(const TEngineOptions& options) { m_options = options; }

private:
    TEngine() = default;
    TEngineOptions m_options;
    std::optional<TAliasConfig> m_config;
    std::map<std::string, std::unique_ptr<TDriver>> m_drivers;
    std::vector<TDatabase*> m_databases;
};

// Sets the engine's plainPaths option (EngineOptions.h) for the tables opened
// from now on; tests copy both ways and compare.
void UsePlainPaths(bool plain);

// How long a driver waits on a server that sends nothing, in the middle of a
// command, before it gives the connection up as lost: 30 seconds. Tests make
// it shorter, to watch a stopped server without waiting as long.
void SetServerSilenceLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds ServerSilenceLimit();

// Short for TEngine::Instance().
inline TEngine& Engine() {
    return TEngine::Instance();
}

}  // namespace dbaccess
