#pragma once

#include <vector>

#include "SqliteCopy.h"

// SQLite's copy of whole records, INSERT INTO dst SELECT * FROM src, is the
// fastest way there is: no value is decoded or encoded again. It gives what the
// copy's rules give only when every stored value is already what they would
// write, which nothing tells before the rows are read. So the records are
// copied while another thread, on a connection of its own to the source, reads
// the same rows and proves every value; the copy stands only when the proof
// holds, and is taken back otherwise, for the copy that applies the rules.
namespace dbaccess::sqlite {

enum TRecordCopy {
    rcNotTried,  // the tables are not alike enough: nothing was written
    rcCopied,    // every row is in and every value proved
    rcTakenBack, // a value did not prove, or SQLite refused a row: nothing is left written
    rcStopped,   // the user stopped the copy: nothing is left written
};

// Copies the records of `source`, attached to the destination's connection
// under `schema`, into `destination`, inside the destination's transaction.
// Tried only between tables of two files whose columns pair one to one, in
// order, with the same declared types, and whose values the rules would write
// unchanged when they prove (SqliteCopyValue.h, TLane).
TRecordCopy CopyRecords(const TCopySource& source, const TCopyDestination& destination,
                        const std::vector<TColumnPair>& pairs, const std::string& schema, TPairTransfer& transfer);

}  // namespace dbaccess::sqlite
