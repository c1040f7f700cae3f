#include "BoxWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <optional>

#include "WindowManager.h"

namespace {

// What a box is centred on.
enum TCentre { ceOwnersScreen, ceOwner };

// The margins of the window manager's frame around `window`: as the window
// manager states them, else as Qt knows them once the window is framed.
std::optional<QMargins> FrameMargins(const QWidget& window) {
    if (auto stated = StatedFrameMargins(window)) return stated;
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (frame == client || !frame.contains(client)) return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// Moves `box`, before it maps, to where its frame is centred, so that it
// appears there at once. The frame is the one the window manager says it will
// give the box, else one like its owner's window. Once mapped the box is not
// moved again: Qt may still know the frame as it was while being built, and
// would place the box by that.
void Place(QWidget& box, TCentre centre) {
    QWidget* owner = box.parentWidget();
    const QWidget* ownerWindow = owner ? owner->window() : nullptr;
    const std::optional<QMargins> ownerMargins = ownerWindow ? FrameMargins(*ownerWindow) : std::nullopt;
    const QMargins margins = FrameMargins(box).value_or(ownerMargins.value_or(QMargins()));
    QRect frame = box.geometry().marginsAdded(margins);
    if (centre == ceOwner && ownerWindow) {
        frame.moveCenter(ownerWindow->geometry().marginsAdded(ownerMargins.value_or(QMargins())).center());
    } else if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    box.setGeometry(frame.marginsRemoved(margins));
}

// Places its box each time the box is shown, before it maps.
class TCentring : public QObject {
public:
    TCentring(QWidget& box, TCentre centre) : QObject(&box), m_box(box), m_centre(centre) {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_box && event->type() == QEvent::Show) Place(m_box, m_centre);
        return false;
    }

private:
    QWidget& m_box;
    TCentre m_centre;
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
