#include "FbReader.h"

#include <ibase.h>

namespace dbaccess::firebird {

TFbReader::TFbReader(std::shared_ptr<TFbSession> session, std::string sql, std::string table)
    : m_session(std::move(session)), m_sql(std::move(sql)), m_table(std::move(table)) {
    TFbStatus status;
    m_statement.reset(m_session->Attachment()->prepare(
        &status, m_session->ReadTransaction(), static_cast<unsigned>(m_sql.size()), m_sql.c_str(), SQL_DIALECT_V6,
        Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    status.Check(m_table);
    m_out.reset(m_statement->getOutputMetadata(&status));
    status.Check();
    m_fields = FieldsOf(m_out.get());
    m_row.resize(m_out->getMessageLength(&status));
    m_session->Register(*this);
}

TFbReader::~TFbReader() {
    Close();
    m_session->Unregister(*this);
}

void TFbReader::Close() noexcept {
    if (!m_cursor) return;
    TFbStatus status;
    m_cursor->close(&status);
    if (!status.Failed()) m_cursor.release();
    m_cursor.reset();
    m_transaction = nullptr;
}

bool TFbReader::Fetch() {
    TFbStatus status;
    int result = m_cursor->fetchNext(&status, m_row.data());
    status.Check(m_table);
    return result == Firebird::IStatus::RESULT_OK;
}

void TFbReader::Open() {
    m_transaction = m_session->ReadTransaction();
    TFbStatus status;
    m_cursor.reset(m_statement->openCursor(&status, m_transaction, nullptr, nullptr, m_out.get(), 0));
    status.Check(m_table);
    // The rows already passed, then the current one.
    m_eof = false;
    for (std::int64_t i = 0; i <= m_position; ++i) {
        if (!Fetch()) {
            m_eof = true;
            break;
        }
    }
}

void TFbReader::Restart() {
    Close();
    m_position = 0;
    m_eof = false;
}

void TFbReader::Next() {
    if (!m_cursor) Open();
    if (m_eof) return;
    ++m_position;
    if (!Fetch()) m_eof = true;
}

bool TFbReader::Eof() {
    if (!m_cursor) Open();
    return m_eof;
}

const unsigned char* TFbReader::Row() {
    if (!m_cursor) Open();
    return m_row.data();
}

}  // namespace dbaccess::firebird
