#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FbCatalog.h"
#include "FbReader.h"
#include "FbSession.h"
#include "FbWriter.h"
#include "dbaccess/Driver.h"
#include "dbaccess/ExclusiveUse.h"

namespace dbaccess {
class TCodePage;
}

namespace dbaccess::firebird {

// A table of a Firebird database: rows are read in primary key order (in
// storage order without one) and written by prepared inserts.
class TFbTable : public TDriverTable {
public:
    // Resolves the name as FindTable does; fails when there is no such table,
    // or with "Tabela em uso: '%s'" when it is already open for exclusive use in
    // this process or reserved by another connection's transaction. Text of
    // character set NONE is read and written in `noneCodePage`, when not null.
    TFbTable(std::shared_ptr<TFbSession> session, const std::string& tableName, TTableClaim& claim,
             const TCodePage* noneCodePage);
    ~TFbTable() override;

    const std::vector<TFieldDef>& FieldDefs() const override { return m_defs; }
    void First() override;
    void Next() override { m_reader->Next(); }
    bool Eof() const override { return m_reader->Eof(); }
    TStoredValue Stored(int column) override;
    std::optional<std::int64_t> EstimatedRowCount() const override { return m_estimatedRows; }
    // DELETE, inside the connection's transaction when one is active, there
    // in runs of an integer key (FbKeyRuns.h).
    void Empty() override;
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override;
    void FinishWriting() override { m_writer->Finish(); }
    // Ends the read-only transaction that reading holds open.
    void ReleaseRead() noexcept override { m_session->ReleaseReadTransaction(); }
    // Between tables of one database, the server copies the rows (FbServerCopy.h).
    bool CanCopyFrom(const TDriverTable& source, const std::vector<TColumnPair>& pairs) const override;
    bool CopyFrom(TDriverTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) override;

    TFbSession& Session() const { return *m_session; }
    const std::string& Relation() const { return m_relation; }
    const std::vector<TFbColumn>& Columns() const { return m_columns; }

private:
    std::shared_ptr<TFbSession> m_session;
    std::string m_relation;
    bool m_reserved = false;
    std::vector<TFbColumn> m_columns;
    std::vector<TFieldDef> m_defs;
    const TCodePage* m_noneCodePage;
    // Reading starts on first use, which may be a look at Eof.
    std::unique_ptr<TFbReader> m_reader;
    std::unique_ptr<TFbWriter> m_writer;
    // Where a value's bytes or text are decoded; it changes hands with the value read.
    std::string m_decoded;
    std::optional<std::int64_t> m_estimatedRows;
};

}  // namespace dbaccess::firebird
