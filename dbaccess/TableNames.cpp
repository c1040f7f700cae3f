/*
 * Picks which table a typed name opens from a list of named candidates. Passes are tried in
 * ascending order, and within each pass an exact byte match wins before a case-blind one.
 */
#include "TableNames.h"

#include <set>

#include "Text.h"

namespace dbaccess {

std::optional<std::size_t> ResolveTableName(const std::vector<TNameCandidate>& candidates, std::string_view typed) {
    std::set<int> passes;
    for (const auto& candidate : candidates) passes.insert(candidate.pass);
    for (int pass : passes) {
        for (const auto& candidate : candidates) {
            if (candidate.pass == pass && candidate.name == typed) return candidate.table;
        }
        for (const auto& candidate : candidates) {
            // Case-blind matching runs only once no name of this pass matched exactly; exactOnly
            // names never match this way.
            if (candidate.pass == pass && !candidate.exactOnly && SameText(candidate.name, typed)) {
                return candidate.table;
            }
        }
    }
    return std::nullopt;
}

}  // namespace dbaccess
