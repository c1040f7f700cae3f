#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dbaccess/Driver.h"

namespace testsupport {

// While it lives, TYPE=SQLITE (or the type given, with its driver) is the driver behind tables that count
// the copies their database ran by itself (a TDriverTable::CopyFrom that
// went through), so a test sees which way a copy went; then the plain SQLite
// driver again. Of those, the copies of whole records are the ones that never
// said a word before a row.
class TCopiesInDatabase {
public:
    TCopiesInDatabase();
    TCopiesInDatabase(std::string type, std::function<std::unique_ptr<dbaccess::TDriver>()> makeDriver);
    ~TCopiesInDatabase();
    TCopiesInDatabase(const TCopiesInDatabase&) = delete;
    TCopiesInDatabase& operator=(const TCopiesInDatabase&) = delete;

    int Count() const;
    // Copies the database began by itself, whether they went through or not.
    int Tried() const;
    int WholeRecords() const;

    struct TState;

private:
    std::shared_ptr<TState> m_state;
    std::string m_type;
    std::function<std::unique_ptr<dbaccess::TDriver>()> m_makeDriver;
};

}  // namespace testsupport
