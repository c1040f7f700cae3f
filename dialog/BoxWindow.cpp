#include "BoxWindow.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// What a box is centred on.
enum TCentre { ceOwnersScreen, ceOwner };

// The extents of the window manager's frame around `window` as the window
// manager states them (_NET_FRAME_EXTENTS), on X11; none elsewhere or before
// it has framed the window. Qt keeps the extents it found when the frame first
// appeared, which under load may be a frame still being built.
std::optional<QMargins> StatedFrameExtents(const QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    WId id = window.internalWinId();
    if (!x11 || !id) return std::nullopt;
    // The offscreen platform answers for X11 too, with no connection.
    xcb_connection_t* conn = x11->connection();
    if (!conn || xcb_connection_has_error(conn)) return std::nullopt;
    static const std::string_view kName = "_NET_FRAME_EXTENTS";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, kName.size(), kName.data()), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, static_cast<xcb_window_t>(id), atom->atom, XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4 * 4) return std::nullopt;
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The window manager counts device pixels.
    qreal ratio = window.devicePixelRatioF();
    auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
    // The property lists left, right, top, bottom.
    return QMargins(logical(extents[0]), logical(extents[2]), logical(extents[1]), logical(extents[3]));
}

// The window's frame, once the window manager has framed it.
std::optional<QRect> KnownFrame(const QWidget& window) {
    if (auto extents = StatedFrameExtents(window)) return window.geometry().marginsAdded(*extents);
    QRect frame = window.frameGeometry();
    // While the frame is being built, the one Qt reports may be smaller than the window.
    if (frame == window.geometry() || !frame.contains(window.geometry())) return std::nullopt;
    return frame;
}

void Centre(QWidget& box, TCentre centre) {
    QWidget* owner = box.parentWidget();
    QRect frame = KnownFrame(box).value_or(box.geometry());
    if (centre == ceOwner && owner) {
        QWidget* ownerWindow = owner->window();
        frame.moveCenter(KnownFrame(*ownerWindow).value_or(ownerWindow->geometry()).center());
    } else {
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        frame.moveCenter(screen->availableGeometry().center());
    }
    box.move(frame.topLeft());
}

// Centres its box when it is shown, and once more when the window manager's
// frame becomes known, which is only once the window appears: usually by its
// first paint, but the frame's extents may also come later, with no event of
// their own, so a timer looks for them for a while.
class TCentring : public QObject {
public:
    TCentring(QWidget& box, TCentre centre) : QObject(&box), m_box(box), m_centre(centre) {
        box.installEventFilter(this);
        m_frameWatch.setInterval(kFrameWatchMs);
        connect(&m_frameWatch, &QTimer::timeout, this, [this] {
            if (++m_frameLooks > kFrameLooks) m_frameWatch.stop();
            CentreOnceFramed();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_box) return false;
        if (event->type() == QEvent::Show) {
            m_framed = false;
            Centre(m_box, m_centre);
            m_frameLooks = 0;
            m_frameWatch.start();
        } else if (event->type() == QEvent::Hide) {
            m_frameWatch.stop();
        } else if (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate ||
                   event->type() == QEvent::Move) {
            CentreOnceFramed();
        }
        return false;
    }

private:
    // A window manager that frames at all does so within a few seconds.
    static constexpr int kFrameWatchMs = 50;
    static constexpr int kFrameLooks = 100;

    void CentreOnceFramed() {
        if (m_framed || !m_box.isVisible() || !KnownFrame(m_box)) return;
        m_framed = true;
        m_frameWatch.stop();
        Centre(m_box, m_centre);
    }

    QWidget& m_box;
    TCentre m_centre;
    bool m_framed = false;
    QTimer m_frameWatch;
    int m_frameLooks = 0;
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
