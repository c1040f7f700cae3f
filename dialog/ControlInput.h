#pragma once

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QWidget;

// The toolkit's side of the dialog's steps: runs a control's exit and enter
// steps as the keyboard focus moves between the dialog's controls, drops a
// mouse press that a box shown meanwhile interrupted, and lets a button's
// accelerator letter alone press it while it has the focus.
class TControlInput : public QObject {
public:
    // Watches the focus moves inside `dialog`; while `quiet` answers true,
    // they run no step.
    TControlInput(QWidget& dialog, std::function<bool()> quiet);
    ~TControlInput() override;
    TControlInput(const TControlInput&) = delete;
    TControlInput& operator=(const TControlInput&) = delete;

    // Runs `step` when the focus leaves `control` for another control of the dialog.
    void OnExit(QWidget& control, std::function<void()> step);
    // Runs `step` when the focus enters `control` from another control of the
    // dialog and is still there once the exit steps have run.
    void OnEnter(QWidget& control, std::function<void()> step);
    // Runs `step` after the exit steps of every move, before its enter step.
    void AfterExits(std::function<void()> step);
    // Drops the next press on `control` when a box took the release of the
    // press that moved the focus.
    void WatchPresses(QWidget& control);
    // Presses `button` on `key`, alone or with Shift, while it has the focus;
    // its presses are watched too.
    void PressOnKey(QAbstractButton& button, int key);
    // A box has been shown and answered.
    void BoxShown() { ++m_boxesShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using TSteps = std::vector<std::pair<QWidget*, std::function<void()>>>;
    static void Run(const TSteps& steps, QWidget* control);
    void FocusChanged(QWidget* old, QWidget* now);

    QWidget& m_dialog;
    std::function<bool()> m_quiet;
    TSteps m_exits;
    TSteps m_enters;
    std::function<void()> m_afterExits;
    QAbstractButton* m_keyButton = nullptr;
    int m_key = 0;
    int m_boxesShown = 0;
    bool m_swallowPress = false;
};
