#include "ControlInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

TControlInput::TControlInput(QWidget& dialog, std::function<bool()> quiet)
    : m_dialog(dialog), m_quiet(std::move(quiet)) {
    connect(qApp, &QApplication::focusChanged, this, &TControlInput::FocusChanged);
}

TControlInput::~TControlInput() = default;

void TControlInput::OnExit(QWidget& control, std::function<void()> step) {
    m_exits.emplace_back(&control, std::move(step));
}

void TControlInput::OnEnter(QWidget& control, std::function<void()> step) {
    m_enters.emplace_back(&control, std::move(step));
}

void TControlInput::AfterExits(std::function<void()> step) {
    m_afterExits = std::move(step);
}

void TControlInput::WatchPresses(QWidget& control) {
    control.installEventFilter(this);
}

void TControlInput::PressOnKey(QAbstractButton& button, int key) {
    m_keyButton = &button;
    m_key = key;
    button.installEventFilter(this);
}

void TControlInput::Run(const TSteps& steps, QWidget* control) {
    for (const auto& [stepControl, step] : steps) {
        if (stepControl == control) step();
    }
}

void TControlInput::FocusChanged(QWidget* old, QWidget* now) {
    // Only moves between two controls of this window count: opening a combo
    // box's list, or another window or a box taking the focus, are not exits.
    if (!old || !now || old->window() != &m_dialog || now->window() != &m_dialog) return;
    // Whatever moved the focus while the dialog takes no input leaves no
    // control and enters none.
    if (m_quiet()) return;
    // A press gives the focus before it reaches the control that it hit.
    const bool pressing = QGuiApplication::mouseButtons() != Qt::NoButton;
    const int boxesBefore = m_boxesShown;
    Run(m_exits, old);
    if (m_afterExits) m_afterExits();
    // A failed exit step has moved the focus back; the move that started this is over.
    if (m_dialog.focusWidget() == now) Run(m_enters, now);
    if (pressing && m_boxesShown != boxesBefore) {
        // The box took the press's release: drop the press, or the button
        // would stay down and a drop-down would open after the box, on a list
        // that no step filled.
        m_swallowPress = true;
        QTimer::singleShot(0, this, [this] { m_swallowPress = false; });
    }
}

bool TControlInput::eventFilter(QObject* watched, QEvent* event) {
    if (m_swallowPress && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        m_swallowPress = false;
        return true;
    }
    if (watched == m_keyButton && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == m_key && (key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
            m_keyButton->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
