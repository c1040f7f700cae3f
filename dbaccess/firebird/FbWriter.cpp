/*
 * Buffers inserts into one table and sends them either as one INSERT per row or as an EXECUTE
 * BLOCK that holds many rows. Insert checks and encodes each value and picks the prepared
 * statements for the row's set of sent columns, which are kept in a short list ordered by last
 * use. It then holds the row back. When the held rows fill a block, SendBlock puts them into the
 * block's message and runs it. Finish, and a refused block, send the held rows one by one with the
 * single INSERT, so a failing row reports its own error. Without a session transaction, rows go in
 * one transaction of their own, committed after the last row.
 */
#include "FbWriter.h"

#include <ibase.h>

#include <algorithm>

#include "dbaccess/Text.h"

namespace dbaccess::firebird {

namespace {

// Rows of one block, and what one statement can hold: the server takes at
// most 64 KB of text and of parameters, and takes longer to prepare a block
// the more parameters it has.
constexpr std::size_t kBlockRows = 128;
constexpr std::size_t kBlockParameters = 1000;
constexpr std::size_t kStatementBytes = 60000;
// Sets of sent columns whose statements stay prepared.
constexpr std::size_t kPreparedSets = 8;

}  // namespace

TFbWriter::TFbWriter(std::shared_ptr<TFbSession> session, std::string relation, std::string shownName,
                     const std::vector<TFbColumn>& columns, const TEngineOptions& options,
                     const TCodePage* noneCodePage)
    : m_session(std::move(session)),
      m_relation(std::move(relation)),
      m_shownName(std::move(shownName)),
      m_columns(columns),
      m_plain(options.plainPaths),
      m_noneCodePage(noneCodePage) {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const TFbColumn& column = m_columns[i];
        // An array takes no parameter of its type in a block: it is sent only when written (and refused).
        if (!column.def.readOnly && !column.hasDefault && column.rule != vrUnknown) {
            // Leaving out a writable column with no default and sending it as null give the same
            // row, so such a column of a known type is always sent.
            m_alwaysSent.push_back(static_cast<int>(i));
        }
    }
    // Registering lets the session call TransactionEnding, which drops rows still held.
    m_session->Register(*this);
}

TFbWriter::~TFbWriter() {
    m_session->Unregister(*this);
}

TFbWriter::TPrepared TFbWriter::PrepareStatement(const std::string& sql) {
    TPrepared prepared;
    // Prepared in the session's read transaction. It is executed later in whichever transaction
    // sends the rows.
    prepared.statement = m_session->Prepare(m_session->ReadTransaction(), sql, m_shownName);
    TFbStatus status;
    TFbRef<Firebird::IMessageMetadata> described(prepared.statement->getInputMetadata(&status));
    status.Check();
    // The fields and the message buffer are laid out from this altered metadata, so PutValue
    // writes at the offsets of the VARCHAR form.
    prepared.parameters = ParametersAsSent(described.get());
    prepared.fields = FieldsOf(prepared.parameters.get());
    // One buffer per statement, refilled for each execution.
    prepared.message.resize(prepared.parameters->getMessageLength(&status));
    return prepared;
}

std::unique_ptr<TFbWriter::TStatements> TFbWriter::Prepare(const TWrittenColumns& sent) {
    auto statements = std::make_unique<TStatements>();
    statements->sent = sent;
    for (std::size_t i = 0; i < sent.ColumnCount(); ++i) {
        if (sent.Contains(i)) statements->columns.push_back(static_cast<int>(i));
    }
    const std::vector<int>& columns = statements->columns;
    const std::string table = QuoteIdentifier(m_relation);
    std::string names;
    std::string marks;
    for (int column : columns) {
        names += (names.empty() ? "" : ", ") + QuoteIdentifier(m_columns[static_cast<std::size_t>(column)].def.name);
        marks += marks.empty() ? "?" : ", ?";
    }
    // With no sent columns this is "INSERT INTO t DEFAULT VALUES". Otherwise the text is left open
    // after "VALUES (", to be completed by question marks here or by named parameters in the
    // block.
    const std::string insert =
        "INSERT INTO " + table + (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (");
    statements->single = PrepareStatement(insert + (names.empty() ? "" : marks + ")"));
    // blockRows stays 0 here, so Insert sends every row as soon as it is taken.
    if (m_plain || names.empty()) return statements;

    // As many rows as the limits let one statement hold.
    std::string declarations;
    std::string body;
    std::size_t rows = 0;
    // The limit is the smallest of three bounds. For example, 4 columns and a one-row message of
    // 400 bytes give min(128, 1000/4 = 250, 60000/400 = 150) = 128. With 25 columns the bound
    // 1000/25 = 40 wins. The columns list cannot be empty here.
    const std::size_t limit = std::min({kBlockRows, kBlockParameters / columns.size(),
                                        kStatementBytes / std::max<std::size_t>(statements->single.message.size(), 1)});
    while (rows < limit) {
        std::string rowDeclarations;
        std::string values;
        for (int column : columns) {
            // Names such as P3_5 are unique for each row and column index. TYPE OF COLUMN gives
            // each parameter its column's type.
            const std::string parameter = "P" + std::to_string(rows) + "_" + std::to_string(column);
            rowDeclarations += (rowDeclarations.empty() ? "" : ", ") + parameter + " TYPE OF COLUMN " + table + "." +
                               QuoteIdentifier(m_columns[static_cast<std::size_t>(column)].def.name) + " = ?";
            values += (values.empty() ? ":" : ", :") + parameter;
        }
        std::string statement = insert + values + ");\n";
        // The 40 bytes leave room for the EXECUTE BLOCK wrapper around the declarations and the
        // body.
        if (declarations.size() + rowDeclarations.size() + body.size() + statement.size() + 40 > kStatementBytes) break;
        declarations += (declarations.empty() ? "" : ", ") + rowDeclarations;
        body += statement;
        ++rows;
    }
    // A block of one row gains nothing over the single INSERT, so blockRows stays 0.
    if (rows < 2) return statements;
    statements->block = PrepareStatement("EXECUTE BLOCK (" + declarations + ") AS BEGIN\n" + body + "END");
    statements->blockRows = rows;
    return statements;
}

TFbWriter::TStatements& TFbWriter::StatementsFor(const TWrittenColumns& sent) {
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
        if ((*it)->sent == sent) {
            // The latest used goes last, so that the one dropped is the one used longest ago.
            std::rotate(it, it + 1, m_prepared.end());
            return *m_prepared.back();
        }
    }
    auto statements = Prepare(sent);
    // The front entry is the one used longest ago.
    if (m_prepared.size() == kPreparedSets) m_prepared.erase(m_prepared.begin());
    m_prepared.push_back(std::move(statements));
    return *m_prepared.back();
}

void TFbWriter::Insert(const TWrittenColumns& written, std::vector<TVariant>& row) {
    // A type the driver does not know takes no value, whatever a statement for it would say.
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        // CheckValue with an empty field refuses any non-null value of an unknown type. A written
        // value for such a column therefore fails here, even though the column is never in a
        // statement.
        if (written.Contains(column) && m_columns[column].rule == vrUnknown && !IsNull(row[column])) {
            CheckValue(m_columns[column], {}, row[column]);
        }
    }
    m_sent = written;
    for (int column : m_alwaysSent) m_sent.Add(static_cast<std::size_t>(column));
    // Every held row must fit the layout of m_current, so a different set of sent columns first
    // sends the rows held under the old set.
    if (!m_current || !(m_current->sent == m_sent)) {
        Finish();
        m_current = &StatementsFor(m_sent);
    }
    const std::vector<int>& columns = m_current->columns;
    std::vector<TVariant> values(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto column = static_cast<std::size_t>(columns[i]);
        if (!written.Contains(column)) continue;  // a null, as the column's lack of a default gives
        // Encoding comes before CheckFits because the fit is measured in the bytes the code page
        // gives, not in UTF-8 bytes.
        CheckValue(m_columns[column], m_current->single.fields[i], row[column]);
        EncodeNoneText(m_columns[column], m_noneCodePage, row[column]);
        CheckFits(m_columns[column], m_current->single.fields[i], row[column]);
        // The value moves out of the caller's row, which is consumed.
        std::swap(values[i], row[column]);
    }
    m_held.push_back(std::move(values));
    // When there is no block, each row is sent at once.
    if (m_current->blockRows == 0) {
        Finish();
    } else if (m_held.size() == m_current->blockRows) {
        SendBlock();
    }
}

void TFbWriter::SendRows() {
    Firebird::ITransaction* transaction = m_session->Transaction();
    TFbRef<Firebird::ITransaction> alone;
    // If a row fails, Check throws before CommitAlone is reached.
    if (!transaction) {
        alone = m_session->StartAlone();
        transaction = alone.get();
    }
    TPrepared& single = m_current->single;
    const std::vector<int>& columns = m_current->columns;
    for (const auto& values : m_held) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Every field, null flags included, is rewritten for each row, so nothing from the
            // previous row stays in the shared message.
            PutValue(m_columns[static_cast<std::size_t>(columns[i])], single.fields[i], values[i],
                     single.message.data(), {m_session.get(), transaction});
        }
        TFbStatus status;
        m_session->ExecutePrepared(single.statement.get(), transaction, single.parameters.get(), single.message.data(),
                                   status);
        status.Check(m_shownName);
    }
    if (alone) m_session->CommitAlone(alone, m_shownName);
}

void TFbWriter::SendBlock() {
    Firebird::ITransaction* transaction = m_session->Transaction();
    // Without a session transaction, the full block is sent row by row instead.
    if (!transaction) return Finish();
    TPrepared& block = m_current->block;
    const std::vector<int>& columns = m_current->columns;
    const std::size_t width = columns.size();
    for (std::size_t row = 0; row < m_held.size(); ++row) {
        for (std::size_t i = 0; i < width; ++i) {
            // Block fields are row-major, in the order of the declarations. For example, with a
            // width of 3, row 2 and column index 1 use field 2*3+1 = 7.
            PutValue(m_columns[static_cast<std::size_t>(columns[i])], block.fields[row * width + i], m_held[row][i],
                     block.message.data(), {m_session.get(), transaction});
        }
    }
    TFbStatus status;
    m_session->ExecutePrepared(block.statement.get(), transaction, block.parameters.get(), block.message.data(),
                               status);
    if (status.Failed()) {
        // Nothing of the block stayed: its rows go again one by one, and the first refused one tells why.
        if (IsConnectionLost(status)) status.Check(m_shownName);
        status.Clear();
        Finish();
        return;
    }
    m_held.clear();
}

void TFbWriter::Finish() {
    if (m_held.empty()) return;
    try {
        SendRows();
    } catch (...) {
        // Held rows are dropped whether sending succeeds or fails, so a refused batch is never
        // sent again by a later call.
        m_held.clear();
        throw;
    }
    m_held.clear();
}

}  // namespace dbaccess::firebird
