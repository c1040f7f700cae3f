#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FbSession.h"
#include "FbTypes.h"
#include "dbaccess/Driver.h"

namespace dbaccess::firebird {

// One column of a table, with what reading and writing it needs to know.
struct TFbColumn {
    TFieldDef def;
    TFbValueRule rule = vrOwnKind;
    int charset = 0;  // RDB$CHARACTER_SET_ID of a text column
    // Whether a row that does not write it gets something other than null.
    bool hasDefault = false;
    // Its place in the primary key, from 1; 0 outside it.
    int keyPosition = 0;
    bool notNull = false;
    // The type as the catalog gives it (RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE,
    // RDB$FIELD_SCALE, RDB$FIELD_LENGTH): columns alike in these and in
    // character set store the same values the same way.
    int fieldType = 0;
    int subType = 0;
    int scale = 0;
    int byteLength = 0;
};

// The user tables of RDB$RELATIONS (no views, no system tables), in name
// order, trimmed: names that FindTable accepts.
std::vector<std::string> UserTableNames(TFbSession& session);

// The relation name that the typed name names by the core's rules (the same
// text, then ignoring case). Fails with "Tabela não encontrada: '%s'".
std::string FindTable(TFbSession& session, const std::string& typedName);

// The table's columns in their order, mapped to type codes.
std::vector<TFbColumn> ReadColumns(TFbSession& session, const std::string& relation);

// The next run of at most `rows` rows of `relation` in the order of its
// integer key column `key`, past the key `after` (from the first without
// one): how many there are and the last one's key. Read in the session's
// reading transaction (the copy's while it is active).
struct TKeyRun {
    std::int64_t rows = 0;
    std::int64_t lastKey = 0;
};
TKeyRun NextKeyRun(TFbSession& session, const std::string& relation, const std::string& key,
                   std::optional<std::int64_t> after, std::int64_t rows);

// The rows the primary key's index counted when its statistics were last
// taken; nullopt without a primary key or statistics.
std::optional<std::int64_t> EstimatedRows(TFbSession& session, const std::string& relation);

}  // namespace dbaccess::firebird
