#include "FbWriter.h"

#include <ibase.h>

#include <algorithm>

#include "dbaccess/Text.h"

namespace dbaccess::firebird {

namespace {

// Rows of one block, and what one statement can hold: the server takes at
// most 64 KB of text and of parameters.
constexpr std::size_t kBlockRows = 128;
constexpr std::size_t kStatementBytes = 60000;

}  // namespace

TFbWriter::TFbWriter(std::shared_ptr<TFbSession> session, std::string relation, std::string shownName,
                     const std::vector<TFbColumn>& columns, const TEngineOptions& options)
    : m_session(std::move(session)),
      m_relation(std::move(relation)),
      m_shownName(std::move(shownName)),
      m_columns(columns),
      m_plain(options.plainPaths) {
    m_session->Register(*this);
}

TFbWriter::~TFbWriter() {
    m_session->Unregister(*this);
}

TFbWriter::TPrepared TFbWriter::Prepare(const std::string& sql) {
    TPrepared prepared;
    TFbStatus status;
    Firebird::ITransaction* transaction = m_session->ReadTransaction();
    prepared.statement.reset(m_session->Attachment()->prepare(&status, transaction, static_cast<unsigned>(sql.size()),
                                                              sql.c_str(), SQL_DIALECT_V6, 0));
    status.Check(m_shownName);
    TFbRef<Firebird::IMessageMetadata> described(prepared.statement->getInputMetadata(&status));
    status.Check();
    prepared.parameters = ParametersAsSent(described.get());
    prepared.fields = FieldsOf(prepared.parameters.get());
    prepared.message.resize(prepared.parameters->getMessageLength(&status));
    return prepared;
}

void TFbWriter::PrepareFor(const TWrittenColumns& written) {
    m_written = written;
    m_writtenColumns.clear();
    for (std::size_t i = 0; i < written.ColumnCount(); ++i) {
        if (written.Contains(i)) m_writtenColumns.push_back(static_cast<int>(i));
    }
    const std::string table = QuoteIdentifier(m_relation);
    std::string names;
    std::string marks;
    for (int column : m_writtenColumns) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += QuoteIdentifier(m_columns[static_cast<std::size_t>(column)].def.name);
        marks += "?";
    }
    const std::string insert = "INSERT INTO " + table + (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (");
    m_single = Prepare(insert + (names.empty() ? "" : marks + ")"));
    m_blockRows = 0;
    m_block = {};
    if (m_plain || names.empty()) return;

    // As many rows as the limits let one statement hold.
    std::string declarations;
    std::string body;
    std::size_t rows = 0;
    const std::size_t limit = std::min(kBlockRows, kStatementBytes / std::max<std::size_t>(m_single.message.size(), 1));
    while (rows < limit) {
        std::string rowDeclarations;
        std::string values;
        for (int column : m_writtenColumns) {
            const std::string parameter = "P" + std::to_string(rows) + "_" + std::to_string(column);
            rowDeclarations += (rowDeclarations.empty() ? "" : ", ") + parameter + " TYPE OF COLUMN " + table + "." +
                               QuoteIdentifier(m_columns[static_cast<std::size_t>(column)].def.name) + " = ?";
            values += (values.empty() ? ":" : ", :") + parameter;
        }
        std::string statement = insert + values + ");\n";
        if (declarations.size() + rowDeclarations.size() + body.size() + statement.size() + 40 > kStatementBytes) break;
        declarations += (declarations.empty() ? "" : ", ") + rowDeclarations;
        body += statement;
        ++rows;
    }
    if (rows < 2) return;
    m_block = Prepare("EXECUTE BLOCK (" + declarations + ") AS BEGIN\n" + body + "END");
    m_blockRows = rows;
}

void TFbWriter::Execute(TPrepared& prepared, Firebird::ITransaction* transaction) {
    TFbStatus status;
    prepared.statement->execute(&status, transaction, prepared.parameters.get(), prepared.message.data(), nullptr,
                                nullptr);
    status.Check(m_shownName);
}

void TFbWriter::Insert(const TWrittenColumns& written, std::vector<TVariant>& row) {
    // A type the driver does not know takes no value, whatever a statement for it would say.
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        if (written.Contains(column) && m_columns[column].rule == vrUnknown && !IsNull(row[column])) {
            CheckValue(m_columns[column], {}, row[column]);
        }
    }
    if (m_single.statement == nullptr || !(written == m_written)) {
        Finish();
        PrepareFor(written);
    }
    std::vector<TVariant> values(m_writtenColumns.size());
    for (std::size_t i = 0; i < m_writtenColumns.size(); ++i) {
        const auto column = static_cast<std::size_t>(m_writtenColumns[i]);
        CheckValue(m_columns[column], m_single.fields[i], row[column]);
        std::swap(values[i], row[column]);
    }
    m_held.push_back(std::move(values));
    if (m_blockRows == 0) {
        Finish();
    } else if (m_held.size() == m_blockRows) {
        SendBlock();
    }
}

void TFbWriter::SendRows(std::size_t first, std::size_t count) {
    Firebird::ITransaction* transaction = m_session->Transaction();
    TFbRef<Firebird::ITransaction> alone;
    if (!transaction) {
        alone = m_session->StartAlone();
        transaction = alone.get();
    }
    for (std::size_t row = first; row < first + count; ++row) {
        for (std::size_t i = 0; i < m_writtenColumns.size(); ++i) {
            PutValue(m_columns[static_cast<std::size_t>(m_writtenColumns[i])], m_single.fields[i], m_held[row][i],
                     m_single.message.data(), {m_session->Attachment(), transaction});
        }
        Execute(m_single, transaction);
    }
    if (alone) TFbSession::CommitAlone(alone, m_shownName);
}

void TFbWriter::SendBlock() {
    Firebird::ITransaction* transaction = m_session->Transaction();
    if (!transaction) return Finish();
    const std::size_t width = m_writtenColumns.size();
    for (std::size_t row = 0; row < m_held.size(); ++row) {
        for (std::size_t i = 0; i < width; ++i) {
            PutValue(m_columns[static_cast<std::size_t>(m_writtenColumns[i])], m_block.fields[row * width + i],
                     m_held[row][i], m_block.message.data(), {m_session->Attachment(), transaction});
        }
    }
    TFbStatus status;
    m_block.statement->execute(&status, transaction, m_block.parameters.get(), m_block.message.data(), nullptr,
                               nullptr);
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
        SendRows(0, m_held.size());
    } catch (...) {
        m_held.clear();
        throw;
    }
    m_held.clear();
}

}  // namespace dbaccess::firebird
