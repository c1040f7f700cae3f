#include "SqliteWriter.h"

#include <algorithm>
#include <exception>

#include "dbaccess/Errors.h"

namespace dbaccess::sqlite {

namespace {

// Rows per statement: past about a hundred SQLite gains little, and a failed
// batch costs that many rows sent again.
constexpr std::size_t kBatchRows = 100;
constexpr const char* kBatchSavepoint = "traslado_lote";

}  // namespace

TSqliteWriter::TSqliteWriter(std::shared_ptr<TSqliteHandle> handle, std::string tableName,
                             const std::vector<TFieldDef>& defs, const TEngineOptions& options)
    : m_handle(std::move(handle)), m_tableName(std::move(tableName)), m_defs(defs), m_options(options) {}

TSqliteWriter::~TSqliteWriter() {
    try {
        Finish();
    } catch (const std::exception& error) {
        m_handle->KeepFailedWrite(error.what());
    }
}

std::string TSqliteWriter::InsertSql(const TInsert& insert, std::size_t rows) const {
    std::string sql = "INSERT INTO " + QuoteIdentifier(m_tableName);
    if (insert.columns.empty()) return sql + " DEFAULT VALUES";
    std::string names;
    std::string values = "(";
    for (int column : insert.columns) {
        if (!names.empty()) {
            names += ", ";
            values += ", ";
        }
        names += QuoteIdentifier(m_defs[static_cast<std::size_t>(column)].name);
        values += "?";
    }
    values += ")";
    sql += " (" + names + ") VALUES " + values;
    for (std::size_t row = 1; row < rows; ++row) sql += ", " + values;
    return sql;
}

TSqliteWriter::TInsert& TSqliteWriter::InsertFor(const TWrittenColumns& written) {
    if (m_heldInsert && m_heldInsert->written == written) return *m_heldInsert;
    for (auto& insert : m_inserts) {
        if (insert.written == written) return insert;
    }
    TInsert& insert = m_inserts.emplace_back();
    insert.written = written;
    for (std::size_t i = 0; i < written.ColumnCount(); ++i) {
        if (written.Contains(i)) insert.columns.push_back(static_cast<int>(i));
    }
    insert.single = m_handle->Prepare(InsertSql(insert, 1));
    if (!insert.columns.empty() && !m_options.plainPaths) {
        // A statement takes only so many parameters.
        auto limit = static_cast<std::size_t>(sqlite3_limit(m_handle->Db(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
        insert.batchRows = std::clamp<std::size_t>(limit / insert.columns.size(), 1, kBatchRows);
    }
    return insert;
}

void TSqliteWriter::Insert(const TWrittenColumns& written, std::vector<TVariant>& row) {
    TInsert& insert = InsertFor(written);
    if (m_heldCount > 0 && &insert != m_heldInsert) Finish();
    try {
        for (int column : insert.columns) {
            auto index = static_cast<std::size_t>(column);
            CheckStorable(m_defs[index], row[index]);
        }
    } catch (...) {
        // Sent one by one, the rows held back would have gone in before this
        // one, and one of them may be refused first.
        Finish();
        throw;
    }
    m_heldInsert = &insert;
    if (m_held.size() <= m_heldCount) {
        m_held.resize(m_heldCount + 1);
        m_dateTexts.resize(m_heldCount + 1);
    }
    // The row changes places with a held one, whose values and their buffers
    // the caller then reuses.
    std::vector<TVariant>& slot = m_held[m_heldCount];
    slot.resize(row.size());
    slot.swap(row);
    m_dateTexts[m_heldCount].resize(slot.size());
    ++m_heldCount;
    if (m_heldCount == insert.batchRows) Finish();
}

void TSqliteWriter::Finish() {
    std::size_t rows = m_heldCount;
    if (rows == 0) return;
    // Whatever happens, these rows are done with: a failure ends the copy.
    m_heldCount = 0;
    TInsert& insert = *m_heldInsert;
    if (rows == insert.batchRows && rows > 1) {
        SendBatch(insert, rows);
    } else {
        SendSingly(insert, rows);
    }
}

void TSqliteWriter::BindRow(sqlite3_stmt* statement, int first, const TInsert& insert, std::size_t row) {
    int parameter = first;
    for (int column : insert.columns) {
        auto index = static_cast<std::size_t>(column);
        check(m_handle->Db(),
              BindValue(statement, parameter++, m_defs[index], m_held[row][index], m_dateTexts[row][index]));
    }
}

void TSqliteWriter::Step(const TStatement& statement) {
    int rc = sqlite3_step(statement.get());
    sqlite3_reset(statement.get());
    if (rc != SQLITE_DONE) m_handle->ThrowWriteError(rc);
}

void TSqliteWriter::SendBatch(TInsert& insert, std::size_t rows) {
    if (!insert.batch) insert.batch = m_handle->Prepare(InsertSql(insert, insert.batchRows));
    if (!m_savepoint) {
        m_savepoint = m_handle->Prepare(std::string("SAVEPOINT ") + kBatchSavepoint);
        m_rollbackTo = m_handle->Prepare(std::string("ROLLBACK TO ") + kBatchSavepoint);
        m_release = m_handle->Prepare(std::string("RELEASE ") + kBatchSavepoint);
    }
    m_handle->CheckTransaction();
    sqlite3_stmt* statement = insert.batch.get();
    const int width = static_cast<int>(insert.columns.size());
    for (std::size_t row = 0; row < rows; ++row) BindRow(statement, 1 + static_cast<int>(row) * width, insert, row);
    // The batch goes in under a savepoint of its own, so that a refused one is
    // taken back whole: a refusal resolved by FAIL keeps the rows before it.
    Step(m_savepoint);
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc == SQLITE_DONE) {
        Step(m_release);
        return;
    }
    // A refusal resolved by ROLLBACK, or a full disk, may have ended the whole
    // transaction, the emptying included: then nothing more is written, and
    // the refusal's own text is the copy's failure. An interrupted batch was
    // refused by no row.
    sqlite3* db = m_handle->Db();
    if (sqlite3_get_autocommit(db) || (rc & 0xFF) == SQLITE_INTERRUPT) m_handle->ThrowWriteError(rc);
    const std::string refusal = ErrorText(db, rc);
    const bool takenBack = sqlite3_step(m_rollbackTo.get()) == SQLITE_DONE;
    sqlite3_reset(m_rollbackTo.get());
    if (!takenBack) {
        // Part of the batch may stay in the transaction, which must not commit.
        m_handle->KeepFailedWrite(refusal);
        throw EDatabaseError(refusal);
    }
    // Sent one by one, the rows fail as the first refused one does, with its own text.
    try {
        SendSingly(insert, rows);
    } catch (...) {
        if (!sqlite3_get_autocommit(db)) {
            sqlite3_step(m_release.get());
            sqlite3_reset(m_release.get());
        }
        throw;
    }
    Step(m_release);
}

void TSqliteWriter::SendSingly(TInsert& insert, std::size_t rows) {
    m_handle->CheckTransaction();
    sqlite3_stmt* statement = insert.single.get();
    for (std::size_t row = 0; row < rows; ++row) {
        BindRow(statement, 1, insert, row);
        int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE) m_handle->ThrowWriteError(rc);
    }
}

}  // namespace dbaccess::sqlite
