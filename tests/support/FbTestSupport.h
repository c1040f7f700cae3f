#pragma once

#include <string>

#include "support/TestSupport.h"

namespace testsupport {

// The private Firebird server that scripts/test.sh starts, from its
// TRASLADO_FB_* variables. Its user and password also become the client
// library's defaults (ISC_USER, ISC_PASSWORD) in this process. Throws when no
// server was started, so a test that needs one fails.
struct TFbServer {
    std::string host;
    std::string port;
    std::string user;
    std::string password;
    std::string dataFolder;  // where both the server and the embedded engine reach a database
    static const TFbServer& Get();
};

// A fresh database file (default character set UTF8) in the server's data
// folder, removed when the object goes. SQL runs through isql-fb over the
// server, outside the engine under test.
class TFbDatabase {
public:
    TFbDatabase();
    ~TFbDatabase();
    TFbDatabase(const TFbDatabase&) = delete;
    TFbDatabase& operator=(const TFbDatabase&) = delete;

    const std::string& Path() const { return m_path; }
    // The INI lines of an alias that reaches it through the server, without
    // USER NAME, so that the library's defaults log in.
    std::string ServerAliasEntries() const;
    // The INI lines of an alias that opens the file with the embedded engine.
    std::string EmbeddedAliasEntries() const;

    // Runs statements (each ending with ';'), then commits; throws with
    // isql-fb's text when one fails.
    void Exec(const std::string& sql);
    // The single value of a one-row, one-column query as isql-fb prints it, trimmed.
    std::string Scalar(const std::string& sql);

private:
    std::string Run(const std::string& script);

    std::string m_path;
    TTempDir m_scratch;
};

}  // namespace testsupport
