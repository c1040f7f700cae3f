#pragma once

#include <string>
#include <vector>

#include "SqliteHandle.h"
#include "dbaccess/Driver.h"
#include "dbaccess/Reading.h"

namespace dbaccess::sqlite {

// What a copy that SQLite runs by itself needs to know of its source table.
struct TCopySource {
    TSqliteHandle& handle;
    const std::string& name;
    const std::string& orderBy;
    const std::vector<TFieldDef>& defs;
    const std::vector<TReadKind>& readKinds;  // by column
    // The table's select stands on a row, which holds a read lock on the file.
    bool holdsRead;
};

// And of its destination table.
struct TCopyDestination {
    TSqliteHandle& handle;
    const std::string& name;
    const std::vector<TFieldDef>& defs;
    const std::vector<char>& hasDefault;  // by column
};

// Whether SQLite may copy `source` into `destination` by itself, with one
// INSERT ... SELECT: they are two tables, every column the destination
// requires is paired, and each destination column is written by one pair.
bool CanCopyInSqlite(const TCopySource& source, const TCopyDestination& destination,
                     const std::vector<TColumnPair>& pairs);

// TDriverTable::CopyFrom for two SQLite tables. The source's file, when it is
// another, is attached to the destination's connection; every value goes
// through functions of ours (SqliteCopyValue.h) that read, move and write it as
// a copy row by row does, and refuse what it would refuse.
bool CopyInSqlite(const TCopySource& source, const TCopyDestination& destination,
                  const std::vector<TColumnPair>& pairs, TPairTransfer& transfer);

}  // namespace dbaccess::sqlite
