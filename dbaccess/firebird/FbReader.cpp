/*
 * Prepares the statement once and opens its cursor lazily; when the session announces that the
 * reading transaction ends, the cursor closes, and the next use reopens it and refetches up to the
 * row counted by m_position.
 */
#include "FbReader.h"

#include <ibase.h>

namespace dbaccess::firebird {

TFbReader::TFbReader(std::shared_ptr<TFbSession> session, std::string sql, std::string table)
    : m_session(std::move(session)), m_sql(std::move(sql)), m_table(std::move(table)) {
    m_statement = m_session->Prepare(m_session->ReadTransaction(), m_sql, m_table);
    TFbStatus status;
    m_out.reset(m_statement->getOutputMetadata(&status));
    status.Check();
    m_fields = FieldsOf(m_out.get());
    m_row.resize(m_out->getMessageLength(&status));
    // Registered so the session's TellUsers closes the cursor before its transaction ends.
    m_session->Register(*this);
}

TFbReader::~TFbReader() {
    Close();
    m_session->Unregister(*this);
}

void TFbReader::Close() noexcept {
    m_session->CloseCursor(m_cursor);
    // Blobs() then names no transaction until the next Open.
    m_transaction = nullptr;
}

bool TFbReader::Fetch() {
    return m_session->Fetch(m_cursor.get(), m_row.data(), m_table);
}

void TFbReader::Open() {
    m_transaction = m_session->ReadTransaction();
    m_cursor = m_session->OpenCursor(m_statement.get(), m_transaction, nullptr, nullptr, m_out.get(), m_table);
    // The rows already passed, then the current one.
    m_eof = false;
    // Fetches m_position + 1 rows: one at position 0, four at position 3.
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
    // Opening already stands on the current row, so Next then moves one further.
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
