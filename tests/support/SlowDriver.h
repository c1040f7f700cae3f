#pragma once

namespace testsupport {

// Registers TYPE=SQLITE_LENTO: an SQLite file (PATH) whose tables take the
// alias's "ROW MS" milliseconds to move from one row to the next, as rows from
// a slow server do, so that a short table makes a copy of seconds. Like a
// server's table, it is read on the copy's own thread, never ahead on another.
// Everything else, estimates included, is the SQLite driver's.
void RegisterSlowSqliteDriver();

}  // namespace testsupport
