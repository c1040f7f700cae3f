#include "BoxWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// What a box is centred on.
enum TCentre { ceOwnersScreen, ceOwner };

void Centre(QWidget& box, TCentre centre) {
    QWidget* owner = box.parentWidget();
    QRect frame = box.frameGeometry();
    if (centre == ceOwner && owner) {
        frame.moveCenter(owner->window()->frameGeometry().center());
    } else {
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        frame.moveCenter(screen->availableGeometry().center());
    }
    box.move(frame.topLeft());
}

// Centres its box when it is shown, and once more when the window manager's
// frame becomes known, which is only once the window appears: by its first
// paint the frame's extents have arrived.
class TCentring : public QObject {
public:
    TCentring(QWidget& box, TCentre centre) : QObject(&box), m_box(box), m_centre(centre) {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_box) return false;
        if (event->type() == QEvent::Show) {
            m_framed = false;
            Centre(m_box, m_centre);
        } else if (!m_framed && m_box.isVisible() &&
                   (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate ||
                    event->type() == QEvent::Move) &&
                   m_box.frameGeometry() != m_box.geometry()) {
            m_framed = true;
            Centre(m_box, m_centre);
        }
        return false;
    }

private:
    QWidget& m_box;
    TCentre m_centre;
    bool m_framed = false;
};

}  // namespace

void MakeBoxWindow(QWidget& box) {
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void CentreOnScreenWhenShown(QWidget& box) {
    new TCentring(box, ceOwnersScreen);
}

void CentreOverOwnerWhenShown(QWidget& box) {
    new TCentring(box, ceOwner);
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
