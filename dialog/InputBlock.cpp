#include "InputBlock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

TInputBlock::TInputBlock(QWidget& dialog) : m_dialog(dialog) {
    QCoreApplication::instance()->installEventFilter(this);
}

TInputBlock::~TInputBlock() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TInputBlock::OfTheDialog(QObject* object) const {
    if (object->isWidgetType()) return static_cast<QWidget*>(object)->window() == &m_dialog;
    return object->isWindowType() && object == static_cast<QObject*>(m_dialog.windowHandle());
}

bool TInputBlock::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && !IsInput(type)) return false;
    if (!OfTheDialog(watched)) return false;
    // Claimed for the control, so that no shortcut of the dialog fires; the
    // key itself is dropped when it comes.
    if (type == QEvent::ShortcutOverride) event->accept();
    // Input that reaches the dialog in spite of the queue and the box: at its
    // window, before it could move the focus, or sent to a control directly.
    return true;
}
