#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FbCatalog.h"
#include "FbSession.h"
#include "FbValues.h"
#include "dbaccess/EngineOptions.h"

namespace dbaccess::firebird {

// The inserts into one table. Each row's values are checked as it comes, so
// that a value the driver refuses fails at its own row. Rows are held back and
// sent many at a time, as one EXECUTE BLOCK of inserts: the server undoes a
// statement that fails as a whole, and the rows of a refused block are sent
// again one by one, so that the first refused row fails with its own text.
// With the engine's plain paths every row goes by itself.
class TFbWriter : public TFbTransactionUser {
public:
    TFbWriter(std::shared_ptr<TFbSession> session, std::string relation, std::string shownName,
              const std::vector<TFbColumn>& columns, const TEngineOptions& options);
    ~TFbWriter();
    TFbWriter(const TFbWriter&) = delete;
    TFbWriter& operator=(const TFbWriter&) = delete;

    // Takes the row's written values; fails with a value's refusal, or with
    // the server's text for a block or row it refuses.
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row);
    // Sends the rows held back.
    void Finish();
    // The transaction ends: rows still held back are dropped with it.
    void TransactionEnding() noexcept override { m_held.clear(); }

private:
    struct TPrepared {
        TFbRef<Firebird::IStatement> statement;
        TFbRef<Firebird::IMessageMetadata> parameters;
        std::vector<TFbField> fields;
        std::vector<unsigned char> message;
    };
    // The single-row INSERT and the block for the written columns now in use.
    void PrepareFor(const TWrittenColumns& written);
    TPrepared Prepare(const std::string& sql);
    void SendRows(std::size_t first, std::size_t count);
    void SendBlock();
    void Execute(TPrepared& prepared, Firebird::ITransaction* transaction);

    std::shared_ptr<TFbSession> m_session;
    std::string m_relation;
    std::string m_shownName;
    const std::vector<TFbColumn>& m_columns;
    bool m_plain;
    TWrittenColumns m_written;
    std::vector<int> m_writtenColumns;  // the written columns in table order
    TPrepared m_single;
    TPrepared m_block;
    std::size_t m_blockRows = 0;
    std::vector<std::vector<TVariant>> m_held;  // the written values of each held row
};

}  // namespace dbaccess::firebird
