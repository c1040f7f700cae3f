#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MariaCatalog.h"
#include "MariaReader.h"
#include "MariaSession.h"
#include "MariaWriter.h"
#include "dbaccess/Driver.h"
#include "dbaccess/ExclusiveUse.h"

namespace dbaccess::mariadb {

// A table on the server: rows stream in primary key order (in the engine's
// order without one), and new rows go out in batches (TMariaWriter).
class TMariaTable : public TDriverTable {
public:
    // Resolves the name as ResolveTable does; fails when there is no such table,
    // or with "Tabela em uso: '%s'" when it is already open for exclusive use in
    // this process or by another session on the server.
    TMariaTable(std::shared_ptr<TMariaSession> session, const std::string& tableName, TTableClaim& claim);

    const std::vector<TFieldDef>& FieldDefs() const override { return m_defs; }
    void First() override;
    void Next() override { m_reader->Next(); }
    bool Eof() const override { return m_reader->Eof(); }
    TStoredValue Stored(int column) override;
    std::optional<std::int64_t> EstimatedRowCount() const override { return m_info.estimatedRows; }
    // DELETE, so that it belongs to the transaction. A table whose storage
    // engine has no transactions is refused first, with kNotTransactional:
    // it could not be given back its rows if the copy failed.
    void Empty() override;
    // Refused as Empty is for a table without transactions.
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override;
    void FinishWriting() override { m_writer->Finish(); }
    void ReleaseRead() noexcept override { m_reader->Pause(); }

private:
    void CheckTransactional() const;

    std::shared_ptr<TMariaSession> m_session;
    TMariaTableRef m_table;
    // Goes after the reader and the writer, which may still use the connection.
    TMariaTableLock m_serverLock;
    std::vector<TMariaColumn> m_columns;
    std::vector<TFieldDef> m_defs;
    TMariaTableInfo m_info;
    // Reading starts on first use, which may be a look at Eof.
    std::unique_ptr<TMariaReader> m_reader;
    std::unique_ptr<TMariaWriter> m_writer;
};

}  // namespace dbaccess::mariadb
