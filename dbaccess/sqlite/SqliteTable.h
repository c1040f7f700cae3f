#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SqliteCopy.h"
#include "SqliteHandle.h"
#include "SqliteWriter.h"
#include "dbaccess/Driver.h"
#include "dbaccess/Reading.h"

namespace dbaccess::sqlite {

class TSqliteTable;

// The SQLite tables that one driver has open, so that a table finds the source
// of a copy among them: a table of another driver is not among them.
class TOpenTables {
public:
    void Add(TSqliteTable& table);
    void Remove(TSqliteTable& table) noexcept;
    // `table` as the SQLite table it is, or null.
    TSqliteTable* Find(const TDriverTable& table) const;

private:
    mutable std::mutex m_mutex;
    std::vector<TSqliteTable*> m_tables;
};

// A table of an SQLite file: a streaming SELECT in primary key order, and
// the writer's INSERTs, which hold rows back until FinishWriting.
class TSqliteTable : public TDriverTable {
public:
    // Resolves the name by the core's rules; fails when there is no such table
    // or `claim` finds it already open for exclusive use. The table is one of
    // `openTables` while it lives.
    TSqliteTable(std::shared_ptr<TSqliteHandle> handle, std::shared_ptr<TOpenTables> openTables,
                 const std::string& tableName, TTableClaim& claim);
    ~TSqliteTable() override;
    TSqliteTable(const TSqliteTable&) = delete;
    TSqliteTable& operator=(const TSqliteTable&) = delete;

    const std::vector<TFieldDef>& FieldDefs() const override { return m_defs; }
    // The file's connection, which every table of the file shares.
    const void* Sharing() const override { return m_handle.get(); }
    void First() override;
    void Next() override;
    bool Eof() const override { return m_eof; }
    void ReleaseRead() noexcept override;
    TStoredValue Stored(int column) override;
    std::optional<std::int64_t> EstimatedRowCount() const override { return m_estimatedRows; }
    void Empty() override;
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override;
    void FinishWriting() override { m_writer->Finish(); }
    // Only from another SQLite table of the same driver (CopyInSqlite).
    bool CanCopyFrom(const TDriverTable& source, const std::vector<TColumnPair>& pairs) const override;
    bool CopyFrom(TDriverTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) override;

private:
    void Step();
    void StopReading();
    // Reads afresh up to the row it stood on when the read was released.
    void Resume();
    // Keeps the file's read lock with a read of the schema, and lets go of the
    // row the table stands on, which may hold a large value.
    void HoldReadWithoutRow();
    void LetGoOfHold() noexcept;

    // The table as the source of a copy.
    TCopySource AsCopySource() const;
    // The table as the destination of a copy.
    TCopyDestination AsCopyDestination() const;

    std::shared_ptr<TSqliteHandle> m_handle;
    std::shared_ptr<TOpenTables> m_openTables;
    std::string m_name;
    std::vector<TFieldDef> m_defs;
    TStatement m_select;
    std::string m_orderBy;
    std::vector<char> m_hasDefault;
    bool m_eof = true;
    std::uint64_t m_position = 0;     // the current row, counted from 1 at First
    bool m_released = false;          // the select was reset while standing on a row
    TStatement m_hold;                // a read of the schema standing in for the select's
    bool m_holding = false;
    std::vector<TReadKind> m_readKinds;  // by column
    std::unique_ptr<TSqliteWriter> m_writer;
    std::optional<std::int64_t> m_estimatedRows;
};

}  // namespace dbaccess::sqlite
