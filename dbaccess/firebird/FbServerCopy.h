#pragma once

#include <vector>

#include "dbaccess/Driver.h"

namespace dbaccess::firebird {

class TFbTable;

// Whether the server can copy `source` into `destination`, two tables of one
// database, by INSERT ... SELECT with what a copy row by row would leave:
// every pair moves its value as it is between columns of the same stored type
// (text of character set NONE excepted, as its reading checks it), each paired
// column takes what it is given (no computed column, and no default that a
// null would leave to), and the source has a key of one integer column, in
// whose order the rows go, a run at a time. Touches no data.
bool CanCopyInServer(const TFbTable& source, const TFbTable& destination, const std::vector<TColumnPair>& pairs);

// The copy, in runs of the source's key that each take the server about half
// a second, so that the copy's report and its stop have their say between
// runs and no statement goes long without an answer. False when the server
// refuses a run (it then kept nothing of that run); a lost connection, or a
// stop the report throws, leaves as an exception.
bool CopyInServer(TFbTable& source, TFbTable& destination, const std::vector<TColumnPair>& pairs,
                  TPairTransfer& transfer);

}  // namespace dbaccess::firebird
