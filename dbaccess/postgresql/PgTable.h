#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PgCatalog.h"
#include "PgReader.h"
#include "PgSession.h"
#include "PgWriter.h"
#include "dbaccess/Driver.h"
#include "dbaccess/ExclusiveUse.h"

namespace dbaccess::postgresql {

// A table on the server: rows stream in primary key order (in storage order
// without one), and new rows go out through a copy stream; both in binary
// unless a column's type asks for text.
class TPgTable : public TDriverTable {
public:
    // Resolves the name as ResolveTable does; fails when there is no such table,
    // or with "Tabela em uso: '%s'" when it is already open for exclusive use in
    // this process or by another session on the server.
    TPgTable(std::shared_ptr<TPgSession> session, const std::string& tableName, TTableClaim& claim);

    const std::vector<TFieldDef>& FieldDefs() const override { return m_defs; }
    void First() override;
    void Next() override { m_reader->Next(); }
    bool Eof() const override { return m_reader->Eof(); }
    TStoredValue Stored(int column) override;
    std::optional<std::int64_t> EstimatedRowCount() const override { return m_estimatedRows; }
    // DELETE, so that it belongs to the transaction and the server checks the
    // tables that refer to this one. Inside a transaction the table is first
    // locked against other writers up to its end, so that no row another
    // session commits meanwhile survives the emptying or joins the new rows.
    void Empty() override;
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override;
    void FinishWriting() override { m_writer->Finish(); }
    // Stops a query still running, which holds the table and a snapshot.
    void ReleaseRead() noexcept override { m_reader->Pause(); }

private:
    std::shared_ptr<TPgSession> m_session;
    TPgTableRef m_table;
    // Goes after the reader and the writer, which may still use the connection.
    TPgTableLock m_serverLock;
    std::vector<TPgColumn> m_columns;
    std::vector<TFieldDef> m_defs;
    TPgFormat m_format = pfText;  // of the rows both ways
    // Reading starts on first use, which may be a look at Eof.
    std::unique_ptr<TPgReader> m_reader;
    std::unique_ptr<TPgWriter> m_writer;
    // Where a value's bytes or text are decoded; it changes hands with the value read.
    std::string m_decoded;
    std::optional<std::int64_t> m_estimatedRows;
};

}  // namespace dbaccess::postgresql
