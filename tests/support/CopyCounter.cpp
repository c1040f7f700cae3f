/*
 * Wraps every table that a connection of the registered driver opens in a counting table, so
 * copies the database makes between its own tables can be counted. Each counting table records
 * itself against the table it wraps in the shared TState; its CopyFrom looks the source up there
 * and hands the two inner tables to the inner CopyFrom, through a transfer that notes whether a
 * row was announced. Only CopyFrom raises the counters that Tried, Count and WholeRecords read,
 * always under the state's mutex. Tables hold their own share of the state, so they still find it
 * after the TCopiesInDatabase is gone.
 */
#include "CopyCounter.h"

#include <map>
#include <mutex>

#include "DecoratedConnection.h"
#include "dbaccess/Engine.h"
#include "dbaccess/sqlite/SqliteDriver.h"

namespace testsupport {

using namespace dbaccess;

struct TCopiesInDatabase::TState {
    std::mutex mutex;
    int tried = 0;
    int copies = 0;
    int wholeRecords = 0;
    // An entry lives from a wrapper's constructor to its destructor, so only open counting tables
    // can be unwrapped.
    std::map<const TDriverTable*, TDriverTable*> inner;  // by the counting table
};

namespace {

using TState = TCopiesInDatabase::TState;

// Passes everything on, and notes whether a row was announced.
class TWatchedTransfer final : public TPairTransfer {
public:
    explicit TWatchedTransfer(TPairTransfer& transfer) : m_transfer(transfer) {}
    void Transfer(std::size_t pair, TFieldValue& source, TFieldWrite& destination) override {
        m_transfer.Transfer(pair, source, destination);
    }
    void RowStarting() override {
        // Once set it stays set, so a copy that announced any row is not counted as a whole-record
        // copy.
        rowStarted = true;
        m_transfer.RowStarting();
    }
    void RowsCopied(std::int64_t rows) override { m_transfer.RowsCopied(rows); }

    bool rowStarted = false;

private:
    TPairTransfer& m_transfer;
};

class TCountingTable : public TDriverTable {
public:
    TCountingTable(std::unique_ptr<TDriverTable> table, std::shared_ptr<TState> state)
        : m_table(std::move(table)), m_state(std::move(state)) {
        std::lock_guard lock(m_state->mutex);
        m_state->inner[this] = m_table.get();
    }
    ~TCountingTable() override {
        std::lock_guard lock(m_state->mutex);
        m_state->inner.erase(this);
    }

    const std::vector<TFieldDef>& FieldDefs() const override { return m_table->FieldDefs(); }
    const void* Sharing() const override { return m_table->Sharing(); }
    void First() override { m_table->First(); }
    void Next() override { m_table->Next(); }
    bool Eof() const override { return m_table->Eof(); }
    void ReleaseRead() noexcept override { m_table->ReleaseRead(); }
    std::optional<std::int64_t> EstimatedRowCount() const override { return m_table->EstimatedRowCount(); }
    TStoredValue Stored(int column) override { return m_table->Stored(column); }
    void Read(int column, TVariant& out) override { m_table->Read(column, out); }
    void Empty() override { m_table->Empty(); }
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override {
        m_table->Insert(written, row);
    }
    void FinishWriting() override { m_table->FinishWriting(); }
    bool CanCopyFrom(const TDriverTable& source, const std::vector<TColumnPair>& pairs) const override {
        TDriverTable* from = Inner(source);
        // A source that is not an open counting table has no inner table, so the copy is refused.
        return from && m_table->CanCopyFrom(*from, pairs);
    }
    bool CopyFrom(TDriverTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) override {
        TDriverTable* from = Inner(source);
        // Wrapping the transfer tells row-by-row copies from whole-record ones without changing
        // what the caller's transfer receives.
        TWatchedTransfer watched(transfer);
        if (from) {
            // Tried rises before the inner copy runs, so it also counts copies the inner table
            // declines.
            std::lock_guard lock(m_state->mutex);
            ++m_state->tried;
        }
        // A declined copy returns false and leaves Count and WholeRecords as they were.
        if (!from || !m_table->CopyFrom(*from, pairs, watched)) return false;
        std::lock_guard lock(m_state->mutex);
        ++m_state->copies;
        // A copy that called RowStarting even once raises Count only; one that never did raises
        // both.
        if (!watched.rowStarted) ++m_state->wholeRecords;
        return true;
    }

private:
    TDriverTable* Inner(const TDriverTable& table) const {
        // The map is shared by every counting table of this state, so the lookup takes the lock
        // their constructors and destructors take.
        std::lock_guard lock(m_state->mutex);
        auto found = m_state->inner.find(&table);
        return found == m_state->inner.end() ? nullptr : found->second;
    }

    std::unique_ptr<TDriverTable> m_table;
    std::shared_ptr<TState> m_state;
};

class TCountingDriver : public TDriver {
public:
    TCountingDriver(std::unique_ptr<TDriver> driver, std::shared_ptr<TState> state)
        : m_driver(std::move(driver)), m_state(std::move(state)) {}
    std::unique_ptr<TDriverConnection> Connect(const TAlias& alias, const std::optional<TLogin>& login) override {
        // The lambda keeps its own share of the state, which each wrapped table then shares too.
        return std::make_unique<TDecoratedConnection>(m_driver->Connect(alias, login), [state = m_state](auto table) {
            return std::unique_ptr<TDriverTable>(std::make_unique<TCountingTable>(std::move(table), state));
        });
    }

private:
    std::unique_ptr<TDriver> m_driver;
    std::shared_ptr<TState> m_state;
};

}  // namespace

TCopiesInDatabase::TCopiesInDatabase() : TCopiesInDatabase("SQLITE", sqlite::MakeSqliteDriver) {}

TCopiesInDatabase::TCopiesInDatabase(std::string type, std::function<std::unique_ptr<TDriver>()> makeDriver)
    : m_state(std::make_shared<TState>()), m_type(std::move(type)), m_makeDriver(std::move(makeDriver)) {
    // m_makeDriver is kept so the destructor can register a fresh, unwrapped driver under the same
    // type.
    Engine().RegisterDriver(m_type, std::make_unique<TCountingDriver>(m_makeDriver(), m_state));
}

TCopiesInDatabase::~TCopiesInDatabase() {
    Engine().RegisterDriver(m_type, m_makeDriver());
}

int TCopiesInDatabase::Count() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->copies;
}

int TCopiesInDatabase::Tried() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->tried;
}

int TCopiesInDatabase::WholeRecords() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->wholeRecords;
}

}  // namespace testsupport
