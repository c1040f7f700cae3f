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
// With the engine's plain paths every row goes by itself. Text of character
// set NONE is written in `noneCodePage`, when not null (EncodeNoneText).
class TFbWriter : public TFbTransactionUser {
public:
    TFbWriter(std::shared_ptr<TFbSession> session, std::string relation, std::string shownName,
              const std::vector<TFbColumn>& columns, const TEngineOptions& options, const TCodePage* noneCodePage);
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
    // The statements for one set of sent columns.
    struct TStatements {
        TWrittenColumns sent;
        std::vector<int> columns;  // the sent columns in table order
        TPrepared single;          // one row's INSERT
        TPrepared block;           // blockRows rows' EXECUTE BLOCK; none with the plain paths
        std::size_t blockRows = 0;
    };
    TStatements& StatementsFor(const TWrittenColumns& sent);
    std::unique_ptr<TStatements> Prepare(const TWrittenColumns& sent);
    TPrepared PrepareStatement(const std::string& sql);
    void SendRows();
    void SendBlock();

    std::shared_ptr<TFbSession> m_session;
    std::string m_relation;
    std::string m_shownName;
    const std::vector<TFbColumn>& m_columns;
    bool m_plain;
    const TCodePage* m_noneCodePage;
    // The columns sent with every row: a column without a default gets a null
    // whether it is left out or sent as one, so rows that leave out different
    // ones of them share one statement.
    std::vector<int> m_alwaysSent;
    TWrittenColumns m_sent;                                // of the row being inserted, kept for its buffer
    std::vector<std::unique_ptr<TStatements>> m_prepared;  // the latest used last
    TStatements* m_current = nullptr;                      // of the rows held
    std::vector<std::vector<TVariant>> m_held;             // the sent values of each held row
};

}  // namespace dbaccess::firebird
