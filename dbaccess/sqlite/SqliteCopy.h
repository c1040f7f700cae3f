#pragma once

#include <vector>

#include "dbaccess/Driver.h"

namespace dbaccess::sqlite {

class TSqliteTable;

// Whether SQLite may copy `source` into `destination` by itself, with one
// INSERT ... SELECT: the fast ways are on, every column the destination
// requires is paired, and each destination column is written by one pair.
bool CanCopyInSqlite(const TSqliteTable& source, const TSqliteTable& destination,
                     const std::vector<TColumnPair>& pairs);

// TDriverTable::CopyFrom for two SQLite tables. The source's file, when it is
// another, is attached to the destination's connection; every value goes
// through functions of ours that read, move and write it as a copy row by row
// does, and refuse what it would refuse.
bool CopyInSqlite(TSqliteTable& source, TSqliteTable& destination, const std::vector<TColumnPair>& pairs,
                  TPairTransfer& transfer);

}  // namespace dbaccess::sqlite
