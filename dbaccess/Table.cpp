#include "Table.h"

#include <algorithm>
#include <set>

#include "Engine.h"
#include "Errors.h"
#include "Messages.h"
#include "Text.h"

namespace dbaccess {

namespace {

// What a column reads as where there is no value; outside the function, so
// that a read does not test a guard every time.
constinit const TVariant kNullValue{};

}  // namespace

TTable::TTable(std::string name, std::string databaseName)
    : m_name(std::move(name)), m_databaseName(std::move(databaseName)) {}

TTable::~TTable() {
    Close();
}

void TTable::SetTableName(const std::string& tableName) {
    if (Active()) throw EDatabaseError(m_name + ": " + msg::kTableOpen);
    m_tableName = tableName;
}

TDatabase& TTable::Database() const {
    TDatabase* database = Engine().FindDatabase(m_databaseName);
    if (!database) throw EDatabaseError(m_name + ": " + Format(msg::kDatabaseNotFound, {m_databaseName}));
    return *database;
}

void TTable::Open() {
    if (Active()) return;
    if (m_tableName.empty()) throw EDatabaseError(m_name + ": " + msg::kNoTableName);
    TDatabase& database = Database();
    TDriverConnection& connection = database.Connection();
    TTableClaim claim(Exclusive ? TTableAccess::Exclusive : TTableAccess::Shared, connection.Capabilities().engineType,
                      Engine().Options());
    auto cursor = connection.OpenTable(m_tableName, claim);

    // Names are unique without regard to case: a later duplicate gets a suffix
    // that no column of the table has as its own name.
    std::vector<std::unique_ptr<TField>> fields;
    const auto& defs = cursor->FieldDefs();
    std::set<std::string> ownNames;
    for (const auto& def : defs) ownNames.insert(CaseKey(def.name));
    std::set<std::string> used;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        TFieldDef def = defs[i];
        if (!used.insert(CaseKey(def.name)).second) {
            const std::string base = def.name;
            for (int suffix = 1;; ++suffix) {
                def.name = base + "_" + std::to_string(suffix);
                std::string key = CaseKey(def.name);
                if (!ownNames.count(key) && used.insert(key).second) break;
            }
        }
        fields.push_back(std::make_unique<TField>(*this, static_cast<int>(i), std::move(def)));
    }
    m_cursor = std::move(cursor);
    m_options = claim.Options();
    m_lock = claim.TakeLock();
    m_fields = std::move(fields);
    m_current.assign(m_fields.size(), TVariant{});
    m_decoded.assign(m_fields.size(), 0);
    m_row.assign(m_fields.size(), TVariant{});
    m_assigned.Reset(m_fields.size());
    m_appending = false;
    m_database = &database;
    database.Attach(*this);
}

void TTable::Close() {
    if (!Active()) return;
    m_database->Detach(*this);
    m_database = nullptr;
    m_appending = false;
    m_fields.clear();
    m_readAhead = nullptr;
    m_cursor.reset();
    m_lock = {};
    m_current.clear();
    m_decoded.clear();
    m_row.clear();
    m_assigned.Reset(0);
}

void TTable::CheckActive() const {
    if (!Active()) throw EDatabaseError(m_name + ": " + msg::kTableClosed);
}

void TTable::ForgetCurrentRow() {
    std::fill(m_decoded.begin(), m_decoded.end(), 0);
}

void TTable::ForgetCurrentValues() noexcept {
    // Not kept for a later row either: a large value would be held until then.
    ForgetCurrentRow();
    std::fill(m_current.begin(), m_current.end(), TVariant());
}

void TTable::First() {
    CheckActive();
    m_appending = false;
    ForgetCurrentValues();
    m_cursor->First();
}

void TTable::Next() {
    CheckActive();
    m_appending = false;
    ForgetCurrentRow();
    m_cursor->Next();
}

bool TTable::Eof() const {
    CheckActive();
    return m_cursor->Eof();
}

void TTable::ReadAhead(const std::vector<int>& columns, const TTable& writer) {
    CheckActive();
    StopReadAhead();
    const void* sharing = m_cursor->Sharing();
    if (m_options.plainPaths || !sharing || (writer.Active() && writer.m_cursor->Sharing() == sharing)) return;
    m_appending = false;
    // Values read before (the first row, looked at to pair the columns) would
    // otherwise be kept beside the read-ahead's own copies.
    ForgetCurrentValues();
    m_cursor->First();
    auto readAhead = std::make_unique<TReadAhead>(m_cursor, columns);
    m_readAhead = readAhead.get();
    m_cursor = std::move(readAhead);
}

void TTable::StopReadAhead() noexcept {
    if (m_readAhead) m_readAhead->Stop();
}

void TTable::ReleaseRead() noexcept {
    if (!Active()) return;
    // Values read from the row go with it; a later read reads them again.
    if (!m_appending) ForgetCurrentValues();
    m_cursor->ReleaseRead();
}

std::optional<std::int64_t> TTable::EstimatedRowCount() const {
    if (!Active()) return std::nullopt;
    return m_cursor->EstimatedRowCount();
}

TField* TTable::FindField(std::string_view fieldName) {
    int index = FindFieldIndex(fieldName);
    return index < 0 ? nullptr : &Fields(index);
}

int TTable::FindFieldIndex(std::string_view fieldName) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (SameText(m_fields[i]->FieldName(), fieldName)) return static_cast<int>(i);
    }
    return -1;
}

bool TTable::CanCopyFrom(const TTable& source, const std::vector<TColumnPair>& pairs) const {
    if (!Active() || !source.Active() || m_readAhead || source.m_readAhead) return false;
    if (m_options.plainPaths) return false;
    return m_cursor->CanCopyFrom(*source.m_cursor, pairs);
}

bool TTable::CopyFrom(TTable& source, const std::vector<TColumnPair>& pairs, TPairTransfer& transfer) {
    CheckActive();
    source.CheckActive();
    m_appending = false;
    return m_cursor->CopyFrom(*source.m_cursor, pairs, transfer);
}

void TTable::EmptyTable() {
    CheckActive();
    m_appending = false;
    ForgetCurrentRow();
    m_cursor->Empty();
}

void TTable::Append() {
    CheckActive();
    // Values stay in place so their buffers are reused; only the flags say what is written.
    m_assigned.Clear();
    m_appending = true;
}

void TTable::Post() {
    CheckActive();
    if (!m_appending) throw EDatabaseError(m_name + ": " + msg::kNotEditing);
    for (auto& field : m_fields) {
        if (field->Required() && !field->ReadOnly() && field->IsNull()) {
            throw EDatabaseError(Format(msg::kFieldRequired, {field->FieldName()}));
        }
    }
    m_cursor->Insert(m_assigned, m_row);
    m_appending = false;
    ForgetCurrentRow();
}

const TVariant& TTable::Value(int column) {
    CheckActive();
    auto index = static_cast<std::size_t>(column);
    if (m_appending) {
        const TVariant& slot = m_row.at(index);
        return m_assigned.Contains(index) ? slot : kNullValue;
    }
    if (m_decoded.at(index)) return m_current[index];
    // A value read ahead is taken without asking the cursor whether it ended.
    if (!m_readAhead || !m_readAhead->TakeReadAhead(column, m_current[index])) {
        if (m_cursor->Eof()) return kNullValue;
        m_cursor->Read(column, m_current[index]);  // a null reads as TNull
    }
    m_decoded[index] = 1;
    return m_current[index];
}

TVariant& TTable::NewValue(int column) {
    if (!Active() || !m_appending) throw EDatabaseError(m_name + ": " + msg::kNotEditing);
    const TField& field = Fields(column);
    if (field.ReadOnly()) {
        std::string message = Format(msg::kFieldReadOnly, {field.FieldName()});
        if (IsBlobType(field.DataType())) message = m_name + ": " + message;
        throw EDatabaseError(message);
    }
    auto index = static_cast<std::size_t>(column);
    m_assigned.Add(index);
    return m_row[index];
}

bool TTable::HandOver(int column, TVariant& slot) {
    auto index = static_cast<std::size_t>(column);
    if (m_appending || index >= m_decoded.size() || !m_decoded[index]) return false;
    TVariant& value = m_current[index];
    // Trading buffers keeps both for later rows; a slot of another kind takes the value whole.
    if (auto* a = std::get_if<std::string>(&value)) {
        if (auto* b = std::get_if<std::string>(&slot)) {
            a->swap(*b);
        } else {
            slot.emplace<std::string>(std::move(*a));
        }
    } else if (auto* c = std::get_if<TBytes>(&value)) {
        if (auto* d = std::get_if<TBytes>(&slot)) {
            c->data.swap(d->data);
        } else {
            slot.emplace<TBytes>(std::move(*c));
        }
    } else {
        return false;
    }
    m_decoded[index] = 0;
    return true;
}

void TTable::FinishWriting() {
    CheckActive();
    m_cursor->FinishWriting();
}

}  // namespace dbaccess
