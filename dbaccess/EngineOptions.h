#pragma once

namespace dbaccess {

// What the engine asks of every table it opens. A table takes the engine's
// options when it opens and keeps them while it is open; its driver reads
// that copy, never the engine's.
struct TEngineOptions {
    // Copies take the plain way only: one row a statement, no reading ahead,
    // no copy that a database runs by itself, PostgreSQL's values in their text
    // forms. The results are the same either way, which tests compare.
    bool plainPaths = false;
};

}  // namespace dbaccess
