#include "CopyRun.h"

#include <exception>
#include <vector>

#include "Messages.h"
#include "ProgressReport.h"
#include "TransferRules.h"

namespace copy {

using namespace dbaccess;

namespace {

// A source column with its counterpart's column and the rule between them,
// worked out once per run since neither table's fields change while it copies.
struct TPairing {
    int source;
    int destination;
    TTransferRule rule;
};

std::vector<TPairing> PairFields(TTable& source, TTable& destination) {
    std::vector<TPairing> pairings;
    for (int i = 0; i < source.FieldCount(); ++i) {
        TField& field = source.Fields(i);
        int counterpart = CounterpartColumn(field.FieldName(), destination);
        if (counterpart < 0) continue;
        TTransferRule rule = SelectTransferRule(destination.Fields(counterpart).DataType(), field.DataType());
        // A pair without a rule writes nothing; leaving it out spares the per-row test.
        if (rule != trNone) pairings.push_back({i, counterpart, rule});
    }
    return pairings;
}

// The tables stay open after a run, but hold no read lock on their databases,
// so that other programs can write to them while the dialog waits.
void ReleaseReads(TCopyView& view) noexcept {
    for (TSide side : {sdOri, sdDes}) view.Table(side).ReleaseRead();
}

// Shows a message that ends the run. The box may stay open for long, so the
// reads are let go of first.
void Report(TCopyView& view, const std::string& text) {
    ReleaseReads(view);
    view.ShowMessage(text);
}

// Lets go of the reads however the run ends, a failure that leaves it included.
class TReadRelease {
public:
    explicit TReadRelease(TCopyView& view) : m_view(view) {}
    ~TReadRelease() { ReleaseReads(m_view); }
    TReadRelease(const TReadRelease&) = delete;
    TReadRelease& operator=(const TReadRelease&) = delete;

private:
    TCopyView& m_view;
};

bool OpenTables(TCopyView& view) {
    try {
        for (TSide side : {sdOri, sdDes}) {
            TTable& table = view.Table(side);
            table.Close();
            table.SetTableName(view.TableText(side));
            table.Open();
        }
        return true;
    } catch (const std::exception& error) {
        Report(view, std::string(msg::kOpenFailed) + error.what());
        view.FocusCopyButton();
        return false;
    }
}

bool HasCompatiblePair(TTable& source, TTable& destination) {
    source.First();
    bool found = false;
    for (int i = 0; i < source.FieldCount(); ++i) {
        TField& field = source.Fields(i);
        TField* counterpart = FindCounterpart(field.FieldName(), destination);
        if (!counterpart || field.IsNull()) continue;
        if (IsCompatiblePair(counterpart->DataType(), field.DataType())) found = true;
    }
    return found;
}

// Moves each value of a database's own copy by the pair's rule, and counts its rows.
class TPairRules final : public TPairTransfer {
public:
    TPairRules(const std::vector<TPairing>& pairings, TProgressReport& progress)
        : m_pairings(pairings), m_progress(progress) {}
    void Transfer(std::size_t pair, TFieldValue& source, TFieldWrite& destination) override {
        TransferValue(m_pairings[pair].rule, source, destination);
    }
    void RowStarting() override { m_progress.RowCopied(); }
    void RowsCopied(std::int64_t rows) override { m_progress.RowsCopied(rows); }

private:
    const std::vector<TPairing>& m_pairings;
    TProgressReport& m_progress;
};

// Lets the destination's database copy the rows by itself where it reaches the
// source, which spares the per-row calls into it, with every value moved by
// the same rules. A copy it refuses is rolled back, to run again row by row and be
// refused there with the exact message of its first failing row.
bool CopyInDatabase(TProgressReport& progress, TDatabase& destinationDb, TTable& source, TTable& destination,
                    const std::vector<TPairing>& pairings) {
    std::vector<TColumnPair> pairs;
    for (const TPairing& pairing : pairings) pairs.push_back({pairing.source, pairing.destination, pairing.rule == trGeneric});
    if (!destination.CanCopyFrom(source, pairs)) return false;
    destinationDb.StartTransaction();
    destination.EmptyTable();
    progress.RowsStarting();
    TPairRules rules(pairings, progress);
    if (!destination.CopyFrom(source, pairs, rules)) {
        // The database stops its statement for a cancel too: that is no value to
        // copy again row by row.
        if (progress.Stopped()) throw ECopyCancelled();
        destinationDb.Rollback();
        return false;
    }
    progress.Committing();
    destinationDb.Commit();
    return true;
}

// The copy phase, from the start of the destination's transaction to its
// commit, reported to the view all along.
void CopyRows(TCopyView& view, TDatabase& destinationDb, TTable& source, TTable& destination) {
    const std::vector<TPairing> pairings = PairFields(source, destination);
    TProgressReport progress(view, source.EstimatedRowCount());
    if (CopyInDatabase(progress, destinationDb, source, destination, pairings)) return;
    progress.Emptying();
    destinationDb.StartTransaction();
    destination.EmptyTable();
    std::vector<int> sourceColumns;
    for (const TPairing& pairing : pairings) sourceColumns.push_back(pairing.source);
    // The source decodes its rows while the destination writes them; letting go
    // of the reads, which every end of a run does, stops it.
    source.ReadAhead(sourceColumns, destination);
    progress.RowsStarting();
    try {
        while (!source.Eof()) {
            destination.Append();
            // The source row's values are decoded as the pairs ask for them; a null is skipped.
            for (const TPairing& pairing : pairings) {
                if (IsNull(source.Value(pairing.source))) continue;
                TransferValue(pairing.rule, source.Fields(pairing.source), destination.Fields(pairing.destination));
            }
            destination.Post();
            source.Next();
            progress.RowCopied();
        }
        progress.Committing();
    } catch (...) {
        // The destination may hold rows back. They came before this failure, so a
        // refusal among them is the copy's first failure and the one to report.
        destination.FinishWriting();
        throw;
    }
    destinationDb.Commit();
}

}  // namespace

void RunCopy(TCopyView& view) {
    TReadRelease releaseAtEnd(view);
    if (!view.Database(sdOri).Connected() || !view.Database(sdDes).Connected() || view.TableText(sdOri).empty() ||
        view.TableText(sdDes).empty()) {
        Report(view, msg::kIncomplete);
        return;
    }
    if (!OpenTables(view)) return;

    TTable& source = view.Table(sdOri);
    TTable& destination = view.Table(sdDes);
    // The destination is only written: the row its opening stands on is let go
    // (with a large value, it would be held beside the source's first row).
    destination.ReleaseRead();
    if (!HasCompatiblePair(source, destination)) {
        Report(view, msg::kNoCompatiblePair);
        return;
    }
    source.First();

    TDatabase& destinationDb = view.Database(sdDes);
    try {
        CopyRows(view, destinationDb, source, destination);
        Report(view, msg::kCopied);
    } catch (const std::exception& error) {
        // The box may stay open for hours: the destination is let go of before
        // it shows. A failing roll-back still comes after the copy's message.
        std::exception_ptr rollbackFailure;
        try {
            destinationDb.Rollback();
        } catch (...) {
            rollbackFailure = std::current_exception();
        }
        Report(view, std::string(msg::kCopyFailed) + error.what());
        if (rollbackFailure) std::rethrow_exception(rollbackFailure);
        view.FocusCopyButton();
    }
}

}  // namespace copy
