#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BoxWindow.h"
#include "InputBlock.h"
#include "copy/CopyProgress.h"

class QWidget;
class TProgressBox;

// What the dialog does while its copy command runs. The dialog repaints and
// answers the window manager, but takes no input; once the copy has run about
// a second, the progress box shows over it and is the one window that takes
// input. Requests to end the program wait for the copy's outcome: its commit,
// or the failure that its roll-back comes before.
class TCopyMonitor : public QObject {
public:
    static constexpr std::chrono::milliseconds kBoxDelay{1000};

    explicit TCopyMonitor(QWidget& dialog);
    ~TCopyMonitor() override;

    // One run of the copy command, from the press of the button to its end.
    class TRun {
    public:
        explicit TRun(TCopyMonitor& monitor);
        ~TRun();
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;

    private:
        TCopyMonitor& m_monitor;
    };

    bool Running() const { return m_running; }
    // Whether a run has not reached its outcome yet.
    bool AwaitingOutcome() const { return m_awaitingOutcome; }
    // Takes a progress report: shows the box once the run is kBoxDelay old,
    // shows the report in it and lets the loop run. False once the user has
    // asked the copy to stop.
    bool Progress(const copy::TCopyProgress& progress);
    // Asks the copy to stop, as the box's Cancelar does, with or without the box.
    void Cancel();
    // The run has its outcome and is about to show it: the box goes, and the
    // actions held back run from the loop. Does nothing outside a run's copy.
    void OutcomeReached();
    // Runs `action` now, or, while a run has no outcome yet, from the loop once
    // it has.
    void AfterOutcome(std::function<void()> action);
    // The progress box while it is shown, else null.
    TProgressBox* Box() const { return m_box.get(); }

private:
    QWidget& m_dialog;
    bool m_running = false;
    bool m_awaitingOutcome = false;
    bool m_cancelled = false;  // without the box
    QElapsedTimer m_clock;     // since the press
    std::optional<TInputBlock> m_inputBlock;
    std::unique_ptr<TProgressBox> m_box;
    std::optional<TArrowCursor> m_arrow;  // while the box is shown
    std::vector<std::function<void()>> m_heldBack;
};
