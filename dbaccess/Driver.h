#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AliasConfig.h"
#include "ExclusiveUse.h"
#include "FieldType.h"
#include "StoredValue.h"
#include "Variant.h"

namespace dbaccess {

// What a driver tells of one column of a table.
struct TFieldDef {
    std::string name;
    TFieldType type = ftUnknown;
    int size = 0;  // characters, bytes, or decimal places, by type
    bool required = false;
    bool readOnly = false;
    // The column keeps any decimal number exactly (a server's decimal type): a
    // number too wide for the type code's own kind is written as its decimal text.
    bool exactDecimals = false;
};

// Which columns of a new row were written; the others get the table's defaults.
class TWrittenColumns {
public:
    // Sizes the set to the table's columns, none written.
    void Reset(std::size_t columnCount) { m_written.assign(columnCount, 0); }
    void Clear() { std::fill(m_written.begin(), m_written.end(), 0); }
    void Add(std::size_t column) { m_written[column] = 1; }
    bool Contains(std::size_t column) const { return m_written[column] != 0; }
    std::size_t ColumnCount() const { return m_written.size(); }
    bool operator==(const TWrittenColumns&) const = default;

private:
    std::vector<char> m_written;  // by column; char, not bool, so a test is one load
};

class TFieldValue;
class TFieldWrite;

// A source column and its counterpart, whose values a copy moves.
struct TColumnPair {
    int source;
    int destination;
    // The copy writes the source's generic value as it is (SetFromField), so a
    // value the destination would store unchanged may pass as it is.
    bool movesGenericValue = false;
};

// What a database that copies rows by itself asks of the copy: each value moved
// by the copy's own rules, and a word before each row.
class TPairTransfer {
public:
    // Writes `source`, not null, into `destination` as the copy writes the pair's values.
    virtual void Transfer(std::size_t pair, TFieldValue& source, TFieldWrite& destination) = 0;
    // Before each source row is copied; a failure stops the copy with it.
    virtual void RowStarting() = 0;
    // Rows the database copied whole, with no word before each; only for the
    // copy's report, on the thread that runs the copy. A failure (the user
    // stopped the copy) is told again when the copy ends.
    virtual void RowsCopied(std::int64_t rows) = 0;

protected:
    ~TPairTransfer() = default;
};

// An open table: a forward cursor over its rows in default index order, and
// the writes the copy needs. Every failure is an EDatabaseError.
class TDriverTable {
public:
    virtual ~TDriverTable() = default;

    virtual const std::vector<TFieldDef>& FieldDefs() const = 0;

    // What this table shares with other tables of the process (a connection, a
    // file handle) such that two threads must not use them at once; null when
    // the table must not be read on a thread of its own at all.
    virtual const void* Sharing() const { return nullptr; }

    // Starts reading afresh and stands on the first row (or at the end).
    virtual void First() = 0;
    // Moves to the next row; at the last row it moves past the end.
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    // Lets go of what reading holds on the database (a read lock, an open
    // statement or read transaction) while nothing reads; the next read takes it
    // again and stands on the same row. Never fails.
    virtual void ReleaseRead() noexcept {}
    // How many rows the table holds as the database keeps that figure at hand
    // (statistics, a header), taken when the table opened; nullopt when it keeps
    // none. Never counts the rows, so it may be off either way.
    virtual std::optional<std::int64_t> EstimatedRowCount() const { return std::nullopt; }

    // What the database stored in the current row's column (null past the
    // end), decoded from its storage but not yet converted: the reading table
    // (Reading.h) decides what it becomes. It stays valid until the table is
    // next used. Fails naming the field only for something that is no value
    // of the database's format (RefuseStored), naming the file for damage.
    virtual TStoredValue Stored(int column);
    // The current row's column as the kind of its type code: ReadStored of
    // Stored(column). Only a decorator that holds values already read (a
    // read-ahead) gives them here instead.
    virtual void Read(int column, TVariant& out);

    // Deletes every row, inside the connection's transaction if one is active.
    virtual void Empty() = 0;
    // Inserts one row: the `written` columns take their value from `row`
    // (already of their field's kind); the others get the table's defaults. A
    // driver may hold rows back until FinishWriting, and may take the row's
    // values for that, leaving as many others, of any kind, in their place.
    virtual void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) = 0;
    // Ends a run of inserts: rows held back are sent, and a refused row fails
    // here at the latest. The core calls it before a commit.
    virtual void FinishWriting() {}

    // Whether CopyFrom may try to copy `source` into this table: the database
    // reaches both with one statement of its own. Touches no data.
    virtual bool CanCopyFrom(const TDriverTable& /*source*/, const std::vector<TColumnPair>& /*pairs*/) const {
        return false;
    }
    // Appends every row of `source`, in its order, by one statement of the
    // database's own inside the active transaction, each value of `pairs` moved
    // by `transfer` as a copy row by row would move it. Returns false when the
    // statement cannot run or any value or row is refused: what it wrote is then
    // to be rolled back, and a copy row by row tells the failure. A failure of
    // RowStarting, or one that ended the transaction, is thrown.
    virtual bool CopyFrom(TDriverTable& /*source*/, const std::vector<TColumnPair>& /*pairs*/,
                          TPairTransfer& /*transfer*/) {
        return false;
    }
};

// What a database can do, for the core to decide what it refuses.
struct TCapabilities {
    // The engine's type of the database: "STANDARD" for local file tables.
    std::string engineType;
    // Whether it takes read-committed transactions; local file tables do not.
    bool readCommitted = true;
};

// A connection to one database.
class TDriverConnection {
public:
    virtual ~TDriverConnection() = default;

    // What the database can do; the same for the connection's whole life.
    virtual TCapabilities Capabilities() const = 0;

    // Read committed, or dirty read where readCommitted is false, as the core
    // asks after its own refusals; a driver without transactions fails it.
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    // Does nothing when no transaction is active.
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    // The ordinary tables, as names that OpenTable accepts.
    virtual std::vector<std::string> TableNames() = 0;
    // Opens the table that `tableName` names as ResolveTableName resolves it,
    // failing with "Tabela não encontrada: '%s'" when none does. Once it has
    // found the table, and before it takes any lock of its own on the database,
    // the driver passes `claim` the table's identity.
    virtual std::unique_ptr<TDriverTable> OpenTable(const std::string& tableName, TTableClaim& claim) = 0;
};

// A user name and password from the login box.
struct TLogin {
    std::string userName;
    std::string password;
};

// Makes connections for the aliases of one TYPE.
class TDriver {
public:
    virtual ~TDriver() = default;
    // Fails with a text naming the alias and what is wrong.
    virtual std::unique_ptr<TDriverConnection> Connect(const TAlias& alias, const std::optional<TLogin>& login) = 0;
};

}  // namespace dbaccess
