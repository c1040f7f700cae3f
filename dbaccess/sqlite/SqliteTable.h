#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SqliteHandle.h"
#include "SqliteWriter.h"
#include "dbaccess/Driver.h"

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
    void Read(int column, TVariant& out) override;
    std::optional<std::int64_t> EstimatedRowCount() const override { return m_estimatedRows; }
    void Empty() override;
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override;
    void FinishWriting() override { m_writer->Finish(); }

private:
    void Step();
    void StopReading();
    // Reads afresh up to the row it stood on when the read was released.
    void Resume();

    std::shared_ptr<TSqliteHandle> m_handle;
    std::string m_name;
    std::vector<TFieldDef> m_defs;
    TStatement m_select;
    bool m_eof = true;
    std::uint64_t m_position = 0;     // the current row, counted from 1 at First
    bool m_released = false;          // the select was reset while standing on a row
    std::vector<char> m_textColumns;  // columns read as text, by column
    std::unique_ptr<TSqliteWriter> m_writer;
    std::optional<std::int64_t> m_estimatedRows;
};

}  // namespace dbaccess::sqlite
