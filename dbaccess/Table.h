#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"
#include "Driver.h"
#include "ExclusiveUse.h"
#include "Field.h"
#include "ReadAhead.h"

namespace dbaccess {

// A table of the connection named by DatabaseName: a cursor over its rows, its
// fields, and the append and post of new rows.
class TTable : private TDataSetLink {
public:
    // `name` is the component's name ("TabDes"), used as the prefix of its failures.
    TTable(std::string name, std::string databaseName);
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& DatabaseName() const { return m_databaseName; }

    bool Exclusive = true;

    const std::string& TableName() const { return m_tableName; }
    // Only while closed.
    void SetTableName(const std::string& tableName);

    bool Active() const { return m_cursor != nullptr; }
    // Connects the database first when it is disconnected; stands on the first row.
    void Open();
    // Discards an unposted new row. Never fails.
    void Close();

    void First();
    void Next();
    bool Eof() const;
    // Lets go of any lock that reading holds on the database while nothing reads,
    // and stops reading ahead; the next read takes it again, on the same row.
    // Does nothing while closed; never fails.
    void ReleaseRead() noexcept;
    // The rows the open table holds as its database estimates them without
    // counting, when it keeps an estimate; nullopt while closed. Never fails.
    std::optional<std::int64_t> EstimatedRowCount() const;

    // Reads `columns` from the first row on, on a thread of its own, while
    // `writer` takes the rows, until ReleaseRead; the table behaves just the
    // same. Does nothing when the two tables share what cannot be used by two
    // threads at once.
    void ReadAhead(const std::vector<int>& columns, const TTable& writer);

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    // In column order.
    TField& Fields(int index) { return *m_fields.at(static_cast<std::size_t>(index)); }
    // The first field whose name equals `fieldName` without regard to case, or null.
    TField* FindField(std::string_view fieldName);
    // The column of that field, or -1.
    int FindFieldIndex(std::string_view fieldName) const;

    // Sends the rows that the driver holds back; fails as the first refused one
    // does. A commit does it first.
    void FinishWriting();

    // Whether this table's database may copy `source` into it by itself
    // (TDriverTable::CanCopyFrom); false while either is closed or reads ahead,
    // and on the plain paths.
    bool CanCopyFrom(const TTable& source, const std::vector<TColumnPair>& pairs) const;
    // TDriverTable::CopyFrom; the source's cursor stays where it stands.
    bool CopyFrom(TTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer);

    // Deletes every row of the open table; the table stays open.
    void EmptyTable();
    // Starts a new row whose fields are all unassigned; a pending row is discarded.
    void Append();
    // Checks that every Required field that is not ReadOnly holds a value
    // ("Campo '%s' deve ter um valor"), then inserts the row.
    void Post();

    // The row model that the fields are handles on. A column of the current row
    // is decoded from the database the first time it is asked for on that row
    // (never for a column nobody reads, so that its value cannot fail a copy
    // that does not use it), then kept until the cursor moves.

    // The current row's value of a column, or the new row's while appending
    // (null where not written); null past the end.
    const TVariant& Value(int column);
    // The new row's slot of a column, marked as written. Fails while not
    // appending and for a ReadOnly column ("Campo '%s' não pode ser modificado",
    // prefixed with the table's name for the blob family).
    TVariant& NewValue(int column);
    // Trades the buffers of the current row's decoded text or bytes of a column
    // with those of `slot` (of the same kind) rather than copying them; the
    // column is decoded again if asked. False when there is nothing to trade.
    bool HandOver(int column, TVariant& slot);

private:
    void DatabaseClosing() override { Close(); }
    // Ends reading ahead; the table stays where it stands.
    void StopReadAhead() noexcept;
    void FlushWrites() override { FinishWriting(); }
    TDatabase& Database() const;
    void CheckActive() const;
    // The cursor moved, or may have: every column of the current row is decoded anew.
    void ForgetCurrentRow();
    // As ForgetCurrentRow, and lets go of the values read, which may be large.
    void ForgetCurrentValues() noexcept;

    std::string m_name;
    std::string m_databaseName;
    std::string m_tableName;
    TDatabase* m_database = nullptr;  // while open
    std::unique_ptr<TDriverTable> m_cursor;
    TEngineOptions m_options;  // the engine's, as the table opened
    TReadAhead* m_readAhead = nullptr;  // m_cursor, while it reads ahead
    TExclusiveLock m_lock;              // while open for exclusive use; let go after the cursor
    std::vector<std::unique_ptr<TField>> m_fields;
    bool m_appending = false;
    std::vector<TVariant> m_current;  // the current row, by column
    std::vector<char> m_decoded;      // which columns of m_current hold the current row's value
    std::vector<TVariant> m_row;      // the new row, by column
    TWrittenColumns m_assigned;       // which columns of the new row were written
};

}  // namespace dbaccess
