#pragma once

#include <memory>

namespace testsupport {

// While it lives, TYPE=SQLITE is the SQLite driver behind tables that count
// the copies their database ran by itself (a TDriverTable::CopyFrom that
// went through), so a test sees which way a copy went; then the plain SQLite
// driver again. Of those, the copies of whole records are the ones that never
// said a word before a row.
class TCopiesInDatabase {
public:
    TCopiesInDatabase();
    ~TCopiesInDatabase();
    TCopiesInDatabase(const TCopiesInDatabase&) = delete;
    TCopiesInDatabase& operator=(const TCopiesInDatabase&) = delete;

    int Count() const;
    int WholeRecords() const;

    struct TState;

private:
    std::shared_ptr<TState> m_state;
};

}  // namespace testsupport
