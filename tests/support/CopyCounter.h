#pragma once

#include <memory>

namespace testsupport {

// While it lives, TYPE=SQLITE is the SQLite driver behind tables that count
// the copies their database ran by itself (a TDriverTable::CopyFrom that
// went through), so a test sees which way a copy went; then the plain SQLite
// driver again.
class TCopiesInDatabase {
public:
    TCopiesInDatabase();
    ~TCopiesInDatabase();
    TCopiesInDatabase(const TCopiesInDatabase&) = delete;
    TCopiesInDatabase& operator=(const TCopiesInDatabase&) = delete;

    int Count() const;

    struct TState;

private:
    std::shared_ptr<TState> m_state;
};

}  // namespace testsupport
