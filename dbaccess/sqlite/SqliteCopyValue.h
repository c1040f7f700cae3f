#pragma once

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "SqliteValues.h"
#include "dbaccess/Convert.h"
#include "dbaccess/Driver.h"
#include "dbaccess/Reading.h"

// The functions of ours that a copy SQLite runs by itself calls for each value
// of a pair: they read, move and write it as a copy row by row does.
namespace dbaccess::sqlite {

struct TCopyState;

// The destination column of one pair, written apart from any row.
class TPairColumn final : public TColumnWrite {
public:
    explicit TPairColumn(const TFieldDef& def) : m_def(def) {}
    const TFieldDef& Def() const override { return m_def; }
    // Fails for a read-only column.
    TVariant& Slot() override;
    const TVariant& Value() const { return m_slot; }

private:
    const TFieldDef& m_def;
    TVariant m_slot;
};

// The stored values that are already exactly what reading, moving and writing
// them would give SQLite, which then gets them back without our conversions.
// Only for a pair that moves the generic value between columns of one type code.
enum TLane {
    lnNone,
    lnInteger32,  // an integer within 32 bits
    lnInteger,    // any integer
    lnReal,       // any double: SQLite never stores a NaN, the one a write refuses
    lnText,       // any text: memos are neither cut nor checked
    lnSizedText,  // a text without NULs within the column's size in bytes, so within it in characters
    lnDateText,   // a date or time text that reads, and is written back as it reads
};

// The lane of a pair from `from` into `to`; `generic`: the pair moves the
// generic value as it is.
TLane LaneOf(const TFieldDef& from, const TFieldDef& to, bool generic);

struct TPairState {
    TPairState(TCopyState& copyState, const TFieldDef& sourceField, TReadKind sourceKind, const TFieldDef& destinationField, bool hasDefault)
        : state(copyState),
          sourceDef(sourceField),
          readKind(sourceKind),
          destinationDef(destinationField),
          // A row by row copy leaves the column unwritten for a null: the table
          // then fills in its default, or refuses a required column.
          nullRefused(!destinationField.readOnly && (destinationField.required || hasDefault)),
          column(destinationField),
          write(column) {}

    TCopyState& state;
    const TFieldDef& sourceDef;
    TReadKind readKind;
    const TFieldDef& destinationDef;
    bool nullRefused;
    TVariant value;  // the source's, as read
    TPairColumn column;
    TFieldWrite write;
    TDateText dateText;
    std::size_t index = 0;  // in the copy's pairs
    TLane lane = lnNone;
    bool startsRow = false;  // the function SQLite calls first on each row
};

struct TCopyState {
    TPairTransfer& transfer;
    std::vector<std::unique_ptr<TPairState>> pairs;
    std::exception_ptr stop;  // what RowStarting threw
};

// The name of the function of pair number `pair`.
std::string FunctionName(std::size_t pair);

// Our functions exist on the connection only while its copy runs: they point at its state.
class TRegisteredFunctions {
public:
    // Registers one function a pair, FunctionName(pair), direct only: no
    // trigger or view of the file can call them.
    TRegisteredFunctions(sqlite3* db, TCopyState& state);
    ~TRegisteredFunctions();
    TRegisteredFunctions(const TRegisteredFunctions&) = delete;
    TRegisteredFunctions& operator=(const TRegisteredFunctions&) = delete;
    // Whether SQLite took every one.
    bool Registered() const { return m_registered; }

private:
    sqlite3* m_db;
    std::size_t m_count;
    bool m_registered = true;
};

}  // namespace dbaccess::sqlite
