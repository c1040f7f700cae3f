/*
 * Owns one attachment and the transactions on it: a read-only transaction started on demand for
 * cursors, at most one write transaction from StartTransaction, and short transactions of their
 * own for single statements. Each library call runs inside Watched or WatchedQuietly. Registered
 * users are told before a transaction they may stand on ends, so readers close their cursors
 * first. Reserve probes a table's write lock without waiting and records it, so that
 * StartTransaction reserves every recorded table for its whole length.
 */
#include "FbSession.h"

#include <ibase.h>

#include <algorithm>

#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::firebird {

namespace {

// A reservation in the parameter block: the tag, the name's length in one byte, then the name.
void AddReservation(std::vector<unsigned char>& tpb, const std::string& relation) {
    tpb.push_back(isc_tpb_lock_write);
    tpb.push_back(static_cast<unsigned char>(relation.size()));
    tpb.insert(tpb.end(), relation.begin(), relation.end());
    // Others may read; no other transaction writes the table or reserves it.
    tpb.push_back(isc_tpb_protected);
}

}  // namespace

TFbSession::TFbSession(TFbRef<Firebird::IAttachment> attachment, std::string databaseKey,
                       std::optional<TFbServerName> server)
    : m_attachment(std::move(attachment)), m_databaseKey(std::move(databaseKey)) {
    if (server) m_watch = std::make_unique<TFbWatch>(m_attachment.get(), server->host, server->port);
}

// Users are told first, then the write transaction is rolled back and the read one committed,
// before the detach; the watch goes last, as every step above still runs watched.
TFbSession::~TFbSession() {
    TellUsers();
    Rollback();
    ReleaseReadTransaction();
    TFbStatus status;
    // A detach that failed or was not made (a lost server) leaves the object to release.
    if (WatchedQuietly([&] { m_attachment->detach(&status); }) && !status.Failed()) m_attachment.release();
    m_watch.reset();
}

void TFbSession::FailLost() const {
    throw EDatabaseError(m_watch->LostText());
}

TFbRef<Firebird::IStatement> TFbSession::Prepare(Firebird::ITransaction* transaction, const std::string& sql,
                                                 std::string_view table) {
    TFbStatus status;
    TFbRef<Firebird::IStatement> statement(Watched([&] {
        return m_attachment->prepare(&status, transaction, static_cast<unsigned>(sql.size()), sql.c_str(),
                                     SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    }));
    // Passing the table makes a lock conflict read as that table being in use.
    status.Check(table);
    return statement;
}

TFbRef<Firebird::IResultSet> TFbSession::OpenCursor(Firebird::IStatement* statement,
                                                    Firebird::ITransaction* transaction, Firebird::IMessageMetadata* in,
                                                    void* inMessage, Firebird::IMessageMetadata* out,
                                                    std::string_view table) {
    TFbStatus status;
    TFbRef<Firebird::IResultSet> cursor(
        Watched([&] { return statement->openCursor(&status, transaction, in, inMessage, out, 0); }));
    status.Check(table);
    return cursor;
}

bool TFbSession::Fetch(Firebird::IResultSet* cursor, void* row, std::string_view table) {
    TFbStatus status;
    int result = Watched([&] { return cursor->fetchNext(&status, row); });
    status.Check(table);
    // RESULT_OK is a row; the end of the rows gives false once Check found no failure.
    return result == Firebird::IStatus::RESULT_OK;
}

void TFbSession::CloseCursor(TFbRef<Firebird::IResultSet>& cursor) noexcept {
    if (!cursor) return;
    TFbStatus status;
    // A closed cursor's pointer is only forgotten; one not closed is left to TReleaser by reset.
    if (WatchedQuietly([&] { cursor->close(&status); }) && !status.Failed()) cursor.release();
    cursor.reset();
}

void TFbSession::ExecutePrepared(Firebird::IStatement* statement, Firebird::ITransaction* transaction,
                                 Firebird::IMessageMetadata* in, void* message, TFbStatus& status) {
    // The failure stays in the caller's status.
    Watched([&] { statement->execute(&status, transaction, in, message, nullptr, nullptr); });
}

void TFbSession::Unregister(TFbTransactionUser& user) {
    std::erase(m_users, &user);
}

void TFbSession::TellUsers() noexcept {
    // A copy, so a user that unregisters while being told does not disturb the loop.
    auto users = m_users;
    for (TFbTransactionUser* user : users) user->TransactionEnding();
}

std::vector<unsigned char> TFbSession::TransactionParameters(bool readOnly,
                                                             const std::vector<std::string>& reserved) const {
    // Read committed with record versions, waiting on a lock at most kLockSeconds; the 1 is the
    // length of the timeout's value that follows.
    std::vector<unsigned char> tpb = {isc_tpb_version3,
                                      static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write),
                                      isc_tpb_read_committed,
                                      isc_tpb_rec_version,
                                      isc_tpb_wait,
                                      isc_tpb_lock_timeout,
                                      1,
                                      static_cast<unsigned char>(kLockSeconds)};
    for (const auto& relation : reserved) AddReservation(tpb, relation);
    return tpb;
}

Firebird::ITransaction* TFbSession::ReadTransaction() {
    // While a write transaction is open, reads go through it and see its changes.
    if (m_transaction) return m_transaction.get();
    if (!m_readTransaction) {
        TFbStatus status;
        auto tpb = TransactionParameters(true, {});
        m_readTransaction.reset(Watched(
            [&] { return m_attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data()); }));
        status.Check();
    }
    return m_readTransaction.get();
}

void TFbSession::ReleaseReadTransaction() noexcept {
    if (!m_readTransaction) return;
    // Users close their cursors before the commit ends the transaction under them.
    TellUsers();
    TFbStatus status;
    if (WatchedQuietly([&] { m_readTransaction->commit(&status); }) && !status.Failed()) m_readTransaction.release();
    m_readTransaction.reset();
}

void TFbSession::StartTransaction() {
    if (m_transaction) throw EDatabaseError(msg::kTransactionActive);
    std::vector<std::string> relations;
    // Every table that Reserve recorded is reserved for the whole transaction.
    for (const auto& [relation, shown] : m_reserved) relations.push_back(relation);
    auto tpb = TransactionParameters(false, relations);
    TFbStatus status;
    TFbRef<Firebird::ITransaction> transaction(Watched(
        [&] { return m_attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data()); }));
    if (status.Failed() && !m_reserved.empty()) {
        // Which table it was the library does not say: the first reserved one stands for them.
        status.Check(m_reserved.front().second);
    }
    // Reached with a failure only when nothing is reserved, giving the library's text.
    status.Check();
    // Cursors of the read-only transaction stand on rows the copy's may change.
    ReleaseReadTransaction();
    // The read transaction is released only once the new one started, so a failed start keeps it.
    m_transaction = std::move(transaction);
}

void TFbSession::Commit() {
    if (!m_transaction) throw EDatabaseError(msg::kNoTransaction);
    TellUsers();
    TFbStatus status;
    // No call made means a lost server: the transaction is dropped and the loss raised.
    if (!WatchedQuietly([&] { m_transaction->commit(&status); })) {
        Rollback();
        FailLost();
    }
    if (status.Failed()) {
        // The text is taken before Rollback, which makes calls of its own.
        std::string text = status.Text();
        Rollback();
        throw EDatabaseError(text);
    }
    // A committed transaction's pointer is only forgotten.
    m_transaction.release();
}

void TFbSession::Rollback() {
    if (!m_transaction) return;
    TellUsers();
    TFbStatus status;
    // A server that is gone rolls back by itself; the object is released either way.
    if (WatchedQuietly([&] { m_transaction->rollback(&status); }) && !status.Failed()) m_transaction.release();
    m_transaction.reset();
}

void TFbSession::Execute(Firebird::ITransaction* transaction, const std::string& sql, std::string_view table) {
    TFbStatus status;
    Execute(transaction, sql, status);
    status.Check(table);
}

// Leaves the failure in `status`, so a caller can tell a lost connection from a refused statement
// before checking.
void TFbSession::Execute(Firebird::ITransaction* transaction, const std::string& sql, TFbStatus& status) {
    Watched([&] {
        m_attachment->execute(&status, transaction, static_cast<unsigned>(sql.size()), sql.c_str(), SQL_DIALECT_V6,
                              nullptr, nullptr, nullptr, nullptr);
    });
}

void TFbSession::ExecuteAlone(const std::string& sql, std::string_view table) {
    // A write transaction of its own, committed at once; when Execute throws, the TFbRef releases
    // the uncommitted transaction.
    TFbRef<Firebird::ITransaction> transaction = StartAlone();
    Execute(transaction.get(), sql, table);
    CommitAlone(transaction, table);
}

TFbRef<Firebird::ITransaction> TFbSession::StartAlone() {
    auto tpb = TransactionParameters(false, {});
    TFbStatus status;
    TFbRef<Firebird::ITransaction> transaction(Watched(
        [&] { return m_attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data()); }));
    status.Check();
    return transaction;
}

void TFbSession::CommitAlone(TFbRef<Firebird::ITransaction>& transaction, std::string_view table) {
    TFbStatus status;
    Watched([&] { transaction->commit(&status); });
    status.Check(table);
    transaction.release();
}

void TFbSession::Reserve(const std::string& relation, const std::string& shownName) {
    // Taken and let go at once, without waiting: a copy of another program
    // holds it for its transaction's length only, and a program that dies
    // takes its locks with its connection.
    std::vector<unsigned char> tpb = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_nowait};
    // Without waiting, a table another transaction reserves fails the start at once, which Check
    // reports as the table in use.
    AddReservation(tpb, relation);
    TFbStatus status;
    TFbRef<Firebird::ITransaction> probe(Watched(
        [&] { return m_attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data()); }));
    status.Check(shownName);
    Watched([&] { probe->commit(&status); });
    // Only a committed probe's pointer is forgotten; otherwise TFbRef releases it.
    if (!status.Failed()) probe.release();
    // Recorded only after the probe passed; reserving a table twice records it twice, and
    // Unreserve removes one entry per call.
    m_reserved.emplace_back(relation, shownName);
}

void TFbSession::Unreserve(const std::string& relation) {
    auto found = std::find_if(m_reserved.begin(), m_reserved.end(),
                              [&](const auto& reserved) { return reserved.first == relation; });
    if (found != m_reserved.end()) m_reserved.erase(found);
}

}  // namespace dbaccess::firebird
