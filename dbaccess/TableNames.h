#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbaccess {

// One name under which a driver's catalog offers a table.
struct TNameCandidate {
    std::string name;
    // Which table of the catalog it names; several names may name one table.
    std::size_t table = 0;
    // Passes are tried in increasing order, so that a name of a nearer kind
    // (a table on the search path) wins over one of a farther kind (a name
    // with its schema), even when only the farther one matches exactly.
    int pass = 0;
    // Bytes that need not be text (a file name): matched only as the same bytes.
    bool exactOnly = false;
};

// The table a typed name opens, the same for every driver: in each pass, the
// first candidate whose name is `typed` exactly, else the first equal to it
// without regard to case; nullopt when none is. Candidates keep the catalog's
// order, which decides between two matches of one kind.
std::optional<std::size_t> ResolveTableName(const std::vector<TNameCandidate>& candidates, std::string_view typed);

}  // namespace dbaccess
