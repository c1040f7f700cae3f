#include "BoxWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

void CentreOnScreen(QWidget& box) {
    QWidget* owner = box.parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
}

// Centres its box when it is shown, and once more when the window manager's
// frame becomes known, which is only once the window appears: by its first
// paint the frame's extents have arrived.
class TCentring : public QObject {
public:
    explicit TCentring(QWidget& box) : QObject(&box), m_box(box) { box.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_box) return false;
        if (event->type() == QEvent::Show) {
            m_framed = false;
            CentreOnScreen(m_box);
        } else if (!m_framed && m_box.isVisible() &&
                   (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate ||
                    event->type() == QEvent::Move) &&
                   m_box.frameGeometry() != m_box.geometry()) {
            m_framed = true;
            CentreOnScreen(m_box);
        }
        return false;
    }

private:
    QWidget& m_box;
    bool m_framed = false;
};

}  // namespace

void MakeBoxWindow(QWidget& box) {
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void CentreOnScreenWhenShown(QWidget& box) {
    new TCentring(box);
}

TArrowCursor::TArrowCursor() {
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

TArrowCursor::~TArrowCursor() {
    QGuiApplication::restoreOverrideCursor();
}

TWaitCursor::TWaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}
