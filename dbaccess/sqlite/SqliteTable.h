#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SqliteHandle.h"
#include "SqliteWriter.h"
#include "dbaccess/Driver.h"
#include "dbaccess/Reading.h"

namespace dbaccess::sqlite {

// A table of an SQLite file: a streaming SELECT in primary key order, and
// the writer's INSERTs, which hold rows back until FinishWriting.
class TSqliteTable : public TDriverTable {
public:
    // Resolves the name by the core's rules; fails when there is no such table
    // or `claim` finds it already open for exclusive use.
    TSqliteTable(std::shared_ptr<TSqliteHandle> handle, const std::string& tableName, TTableClaim& claim);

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
    bool CanCopyFrom(const TDriverTable& source, const std::vector<TColumnPair>& pairs) const override;
    bool CopyFrom(TDriverTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) override;

    // What a copy that SQLite runs by itself needs to know of the table.
    TSqliteHandle& Handle() const { return *m_handle; }
    const std::string& Name() const { return m_name; }
    const std::string& OrderBy() const { return m_orderBy; }
    TReadKind ReadKindOf(int column) const { return m_readKinds[static_cast<std::size_t>(column)]; }
    bool HasDefault(int column) const { return m_hasDefault[static_cast<std::size_t>(column)] != 0; }
    // Whether the table's select stands on a row, which holds a read lock on the file.
    bool HoldsRead() const { return !m_eof && !m_released; }

private:
    void Step();
    void StopReading();
    // Reads afresh up to the row it stood on when the read was released.
    void Resume();

    std::shared_ptr<TSqliteHandle> m_handle;
    std::string m_name;
    std::vector<TFieldDef> m_defs;
    TStatement m_select;
    std::string m_orderBy;
    std::vector<char> m_hasDefault;
    bool m_eof = true;
    std::uint64_t m_position = 0;     // the current row, counted from 1 at First
    bool m_released = false;          // the select was reset while standing on a row
    std::vector<TReadKind> m_readKinds;  // by column
    std::unique_ptr<TSqliteWriter> m_writer;
    std::optional<std::int64_t> m_estimatedRows;
};

}  // namespace dbaccess::sqlite
