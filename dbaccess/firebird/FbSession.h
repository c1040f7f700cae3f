#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FbHandle.h"

namespace dbaccess::firebird {

// Something that keeps a cursor open in one of the session's transactions.
class TFbTransactionUser {
public:
    // The transaction is about to end: close what is open in it. Never fails.
    virtual void TransactionEnding() noexcept = 0;

protected:
    ~TFbTransactionUser() = default;
};

// One attachment to a database, shared by the driver's connection object and
// the tables open on it. Every statement runs in a transaction: the copy's,
// while one is active, else a read-only one of the session's own for reads.
class TFbSession {
public:
    // `databaseKey` names the server and the database file, for keys of exclusive use.
    TFbSession(TFbRef<Firebird::IAttachment> attachment, std::string databaseKey);
    TFbSession(const TFbSession&) = delete;
    TFbSession& operator=(const TFbSession&) = delete;
    // Rolls back what is active and detaches; never fails.
    ~TFbSession();

    Firebird::IAttachment* Attachment() const { return m_attachment.get(); }
    const std::string& DatabaseKey() const { return m_databaseKey; }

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
    // Runs `sql` in a transaction of its own that commits, where no copy's
    // transaction is active (a write outside one).
    void ExecuteAlone(const std::string& sql, std::string_view table);
    // A read-committed transaction for one write outside the copy's, which the
    // caller commits. Fails with the library's text.
    TFbRef<Firebird::ITransaction> StartAlone();
    // Commits a transaction of StartAlone; fails as Check says for `table`.
    static void CommitAlone(TFbRef<Firebird::ITransaction>& transaction, std::string_view table);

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
    void TellUsers() noexcept;
    std::vector<unsigned char> TransactionParameters(bool readOnly, const std::vector<std::string>& reserved) const;

    TFbRef<Firebird::IAttachment> m_attachment;
    std::string m_databaseKey;
    TFbRef<Firebird::ITransaction> m_transaction;
    TFbRef<Firebird::ITransaction> m_readTransaction;
    std::vector<TFbTransactionUser*> m_users;
    // Relation names and the names messages show for them.
    std::vector<std::pair<std::string, std::string>> m_reserved;
};

}  // namespace dbaccess::firebird
