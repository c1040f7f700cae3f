/*
 * Supplies a driver that behaves like SQLite but moves through table rows slowly. TSlowDriver
 * connects through its own SQLite driver and hands TDecoratedConnection that connection plus a
 * function that wraps a driver table in a TSlowTable, which forwards every call unchanged except
 * Next, which sleeps first.
 */
#include "SlowDriver.h"

#include <chrono>
#include <string>
#include <thread>

#include "DecoratedConnection.h"
#include "dbaccess/Engine.h"
#include "dbaccess/sqlite/SqliteDriver.h"

namespace testsupport {

namespace {

using namespace dbaccess;

class TSlowTable : public TDriverTable {
public:
    TSlowTable(std::unique_ptr<TDriverTable> table, std::chrono::milliseconds rowTime)
        : m_table(std::move(table)), m_rowTime(rowTime) {}

    const std::vector<TFieldDef>& FieldDefs() const override { return m_table->FieldDefs(); }
    void First() override { m_table->First(); }
    // Only moving to the next row is delayed: with ROW MS 200, walking a ten-row table to Eof
    // takes ten Next calls, 2 s in all.
    void Next() override {
        std::this_thread::sleep_for(m_rowTime);
        m_table->Next();
    }
    bool Eof() const override { return m_table->Eof(); }
    void ReleaseRead() noexcept override { m_table->ReleaseRead(); }
    std::optional<std::int64_t> EstimatedRowCount() const override { return m_table->EstimatedRowCount(); }
    void Read(int column, TVariant& out) override { m_table->Read(column, out); }
    void Empty() override { m_table->Empty(); }
    void Insert(const TWrittenColumns& written, std::vector<TVariant>& row) override {
        m_table->Insert(written, row);
    }
    void FinishWriting() override { m_table->FinishWriting(); }

private:
    std::unique_ptr<TDriverTable> m_table;
    std::chrono::milliseconds m_rowTime;
};

class TSlowDriver : public TDriver {
public:
    std::unique_ptr<TDriverConnection> Connect(const TAlias& alias, const std::optional<TLogin>& login) override {
        // Without ROW MS the delay is 0 ms; a value that is not a number makes std::stoi throw,
        // failing the connect.
        const std::chrono::milliseconds rowTime(std::stoi(alias.Value("ROW MS").value_or("0")));
        return std::make_unique<TDecoratedConnection>(m_sqlite->Connect(alias, login), [rowTime](auto table) {
            return std::unique_ptr<TDriverTable>(std::make_unique<TSlowTable>(std::move(table), rowTime));
        });
    }

private:
    // Each slow driver owns a separate SQLite driver to delegate to.
    std::unique_ptr<TDriver> m_sqlite = sqlite::MakeSqliteDriver();
};

}  // namespace

void RegisterSlowSqliteDriver() {
    Engine().RegisterDriver("SQLITE_LENTO", std::make_unique<TSlowDriver>());
}

}  // namespace testsupport
