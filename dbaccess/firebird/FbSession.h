#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "FbHandle.h"
#include "FbWatch.h"

namespace dbaccess::firebird {

// Something that keeps a cursor open in one of the session's transactions.
class TFbTransactionUser {
public:
    // The transaction is about to end: close what is open in it. Never fails.
    virtual void TransactionEnding() noexcept = 0;

protected:
    ~TFbTransactionUser() = default;
};

// The server an attachment goes through, as messages name it.
struct TFbServerName {
    std::string host;
    std::string port;
};

// One attachment to a database, shared by the driver's connection object and
// the tables open on it. Every statement runs in a transaction: the copy's,
// while one is active, else a read-only one of the session's own for reads.
// Every call into the library that may wait on a server goes through Watched
// or WatchedQuietly: through a server, a call that has waited for
// ServerSilenceLimit() gives the connection up (TFbWatch), failing with
// "A conexão com o servidor %s (porta %s) foi perdida: ...", and every call
// after it fails at once with the same text.
class TFbSession {
public:
    // `databaseKey` names the server and the database file, for keys of
    // exclusive use; an attachment through `server` is watched.
    TFbSession(TFbRef<Firebird::IAttachment> attachment, std::string databaseKey, std::optional<TFbServerName> server);
    TFbSession(const TFbSession&) = delete;
    TFbSession& operator=(const TFbSession&) = delete;
    // Rolls back what is active and detaches; never fails.
    ~TFbSession();

    Firebird::IAttachment* Attachment() const { return m_attachment.get(); }
    const std::string& DatabaseKey() const { return m_databaseKey; }

    // Runs `call`, one call into the library that may wait on the server, and
    // returns what it returns; fails with the silence's text when the watch
    // gave it up, or already had.
    template <typename TCall>
    auto Watched(TCall&& call) -> decltype(call());
    // The same for a call whose failure is let go (a close, a rollback, a
    // detach): false when it was not made, the connection being given up, or
    // was given up while under way.
    template <typename TCall>
    bool WatchedQuietly(TCall&& call) noexcept;
    // Whether the watch gave the connection up.
    bool Lost() const { return m_watch && m_watch->Lost(); }

    // The statements' calls, shared by the reader, the writer and the catalog;
    // a failure names `table` as TFbStatus::Check says. A statement's
    // metadata comes with it, so that reading it waits on nothing.
    TFbRef<Firebird::IStatement> Prepare(Firebird::ITransaction* transaction, const std::string& sql,
                                         std::string_view table);
    TFbRef<Firebird::IResultSet> OpenCursor(Firebird::IStatement* statement, Firebird::ITransaction* transaction,
                                            Firebird::IMessageMetadata* in, void* inMessage,
                                            Firebird::IMessageMetadata* out, std::string_view table);
    // The next row into `row`; false past the last.
    bool Fetch(Firebird::IResultSet* cursor, void* row, std::string_view table);
    // Closes and lets go of a cursor; never fails.
    void CloseCursor(TFbRef<Firebird::IResultSet>& cursor) noexcept;
    // Executes a prepared statement with the parameters in `message`; the
    // library's failure stays in `status` for the caller to look at.
    void ExecutePrepared(Firebird::IStatement* statement, Firebird::ITransaction* transaction,
                         Firebird::IMessageMetadata* in, void* message, TFbStatus& status);

    // Where reads run: the copy's transaction while it is active (so that it
    // sees its own rows), else a read-committed, read-only transaction started
    // on first need. Fails with the library's text.
    Firebird::ITransaction* ReadTransaction();
    // Ends the read-only transaction, closing every cursor in it; never fails.
    void ReleaseReadTransaction() noexcept;

    // The copy's transaction: read committed, waiting at most kLockSeconds for
    // a lock, with every table open for exclusive use on the session reserved
    // against other connections' writes. Fails with "Tabela em uso: '%s'" when
    // another connection holds one of them, else with the library's text.
    void StartTransaction();
    void Commit();
    // Nothing without a transaction; never fails when the connection is gone.
    void Rollback();
    bool InTransaction() const { return m_transaction != nullptr; }
    // The copy's transaction, or null.
    Firebird::ITransaction* Transaction() const { return m_transaction.get(); }

    // Runs one statement without parameters or rows in `transaction`; fails as
    // TFbStatus::Check says for a statement on `table`.
    void Execute(Firebird::ITransaction* transaction, const std::string& sql, std::string_view table = {});
    // The same, leaving a failure in `status` for the caller to judge; fails
    // only when the watch gave the connection up.
    void Execute(Firebird::ITransaction* transaction, const std::string& sql, TFbStatus& status);
    // Runs `sql` in a transaction of its own that commits, where no copy's
    // transaction is active (a write outside one).
    void ExecuteAlone(const std::string& sql, std::string_view table);
    // A read-committed transaction for one write outside the copy's, which the
    // caller commits. Fails with the library's text.
    TFbRef<Firebird::ITransaction> StartAlone();
    // Commits a transaction of StartAlone; fails as Check says for `table`.
    void CommitAlone(TFbRef<Firebird::ITransaction>& transaction, std::string_view table);

    // A table open for exclusive use: the copy's transactions reserve it.
    // Fails with "Tabela em uso: '%s'" (naming `shownName`) when another
    // connection's transaction reserves or writes it now.
    void Reserve(const std::string& relation, const std::string& shownName);
    void Unreserve(const std::string& relation);

    void Register(TFbTransactionUser& user) { m_users.push_back(&user); }
    void Unregister(TFbTransactionUser& user);

    // A lock another connection holds ends the wait for it after this long.
    static constexpr int kLockSeconds = 5;

private:
    [[noreturn]] void FailLost() const;
    void TellUsers() noexcept;
    std::vector<unsigned char> TransactionParameters(bool readOnly, const std::vector<std::string>& reserved) const;

    TFbRef<Firebird::IAttachment> m_attachment;
    std::string m_databaseKey;
    TFbRef<Firebird::ITransaction> m_transaction;
    TFbRef<Firebird::ITransaction> m_readTransaction;
    std::vector<TFbTransactionUser*> m_users;
    // Relation names and the names messages show for them.
    std::vector<std::pair<std::string, std::string>> m_reserved;
    // After the attachment, so that it ends first.
    std::unique_ptr<TFbWatch> m_watch;
};

template <typename TCall>
auto TFbSession::Watched(TCall&& call) -> decltype(call()) {
    using TResult = decltype(call());
    if (!m_watch) return call();
    if (!m_watch->Begin()) FailLost();
    if constexpr (std::is_void_v<TResult>) {
        call();
        if (!m_watch->End()) FailLost();
    } else {
        TResult result = call();
        if (!m_watch->End()) {
            // The call may have made an object before the socket closed.
            if constexpr (std::is_pointer_v<TResult>) TReleaser<std::remove_pointer_t<TResult>>()(result);
            FailLost();
        }
        return result;
    }
}

template <typename TCall>
bool TFbSession::WatchedQuietly(TCall&& call) noexcept {
    if (!m_watch) {
        call();
        return true;
    }
    if (!m_watch->Begin()) return false;
    call();
    return m_watch->End();
}

}  // namespace dbaccess::firebird
