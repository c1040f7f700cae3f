#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace copy {

// What the copy phase is doing.
enum TCopyPhase {
    cpEmptying,    // starting the destination's transaction and emptying its table
    cpRows,        // copying the rows
    cpCommitting,  // committing the destination's transaction
};

// How far the copy phase has come.
struct TCopyProgress {
    // Rows posted to the destination so far.
    std::int64_t rowsCopied = 0;
    // The source's row count as its database estimates it without counting;
    // nullopt when it keeps no estimate. It may be off either way.
    std::optional<std::int64_t> rowsExpected;
    // The rows' own time so far: from the first row on, the emptying before it
    // and the commit after the last one left out.
    double seconds = 0;
    TCopyPhase phase = cpRows;
};

// The user stopped the copy. It fails the copy phase as any failure does, with
// the text "Cópia cancelada pelo usuário.", and the destination rolls back; it
// is its own type because, unlike a failing row, it must never be retried.
class ECopyCancelled : public std::runtime_error {
public:
    ECopyCancelled();
};

}  // namespace copy
