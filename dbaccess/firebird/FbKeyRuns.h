#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FbCatalog.h"

namespace dbaccess::firebird {

// The table's key column, when its primary key is one integer column.
const TFbColumn* IntegerKey(const std::vector<TFbColumn>& columns);

// Walks the rows of `relation` in the order of its integer `key`, a run at a
// time, in the session's reading transaction (the copy's while it is active).
// Each run is sized to take the server about half a second, so that no single
// statement on the rows of a large table goes long without an answer (the
// watch gives up a call of ServerSilenceLimit). `run` gets the SQL condition
// on the key that holds the run's rows, and their count; it returns false to
// stop the walk.
void ForEachKeyRun(TFbSession& session, const std::string& relation, const TFbColumn& key,
                   const std::function<bool(const std::string& condition, std::int64_t rows)>& run);

}  // namespace dbaccess::firebird
