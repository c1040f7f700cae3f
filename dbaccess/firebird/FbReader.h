#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FbSession.h"
#include "FbValues.h"

namespace dbaccess::firebird {

// A forward cursor over one query's rows. It opens on first use, in the
// session's reading transaction; when that transaction ends (a release of the
// reads, the copy's start or end) it closes, and opens again on the next use
// standing on the same row.
class TFbReader : public TFbTransactionUser {
public:
    // `table` names the table in messages.
    TFbReader(std::shared_ptr<TFbSession> session, std::string sql, std::string table);
    ~TFbReader();
    TFbReader(const TFbReader&) = delete;
    TFbReader& operator=(const TFbReader&) = delete;

    // Back to the first row.
    void Restart();
    void Next();
    bool Eof();
    // The current row's message, laid out as Fields() say.
    const unsigned char* Row();
    const std::vector<TFbField>& Fields() const { return m_fields; }
    // Where the current row's blobs are read.
    TFbBlobPlace Blobs() const { return {m_session.get(), m_transaction}; }

    void TransactionEnding() noexcept override { Close(); }

private:
    void Open();
    void Close() noexcept;
    bool Fetch();

    std::shared_ptr<TFbSession> m_session;
    std::string m_sql;
    std::string m_table;
    TFbRef<Firebird::IStatement> m_statement;
    TFbRef<Firebird::IMessageMetadata> m_out;
    std::vector<TFbField> m_fields;
    TFbRef<Firebird::IResultSet> m_cursor;
    Firebird::ITransaction* m_transaction = nullptr;
    std::vector<unsigned char> m_row;
    std::int64_t m_position = 0;  // rows passed since the first
    bool m_eof = false;
};

}  // namespace dbaccess::firebird
