#include "BoxWindow.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// What a box is centred on.
enum TCentre { ceOwnersScreen, ceOwner };

// A connection of our own to the X server ($DISPLAY), for reading what the
// window manager states about our windows; none off X11. Qt's own connection
// is left alone: with requests of ours on it, boxes shown under load at times
// were never painted.
class TX11Reader {
public:
    static TX11Reader& Instance() {
        static TX11Reader reader;
        return reader;
    }
    ~TX11Reader() {
        if (m_conn) xcb_disconnect(m_conn);
    }
    TX11Reader(const TX11Reader&) = delete;
    TX11Reader& operator=(const TX11Reader&) = delete;

    // The extents of the window manager's frame around window `id`
    // (_NET_FRAME_EXTENTS: left, right, top, bottom, in device pixels).
    std::optional<std::array<std::uint32_t, 4>> FrameExtents(xcb_window_t id) {
        if (!m_conn || m_extentsAtom == XCB_ATOM_NONE) return std::nullopt;
        TReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, id, m_extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4 * 4) return std::nullopt;
        std::array<std::uint32_t, 4> extents;
        std::memcpy(extents.data(), xcb_get_property_value(reply.get()), sizeof extents);
        return extents;
    }

    // Whether `event`, one of Qt's xcb events, is the window manager's request
    // to close window `id` (WM_DELETE_WINDOW).
    bool IsDeleteRequest(const xcb_generic_event_t& event, xcb_window_t id) const {
        if ((event.response_type & 0x7F) != XCB_CLIENT_MESSAGE || m_deleteAtom == XCB_ATOM_NONE) return false;
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        return message.window == id && message.type == m_protocolsAtom && message.format == 32 &&
               message.data.data32[0] == m_deleteAtom;
    }

private:
    template <typename T>
    using TReply = std::unique_ptr<T, decltype(&std::free)>;

    xcb_atom_t Atom(std::string_view name) {
        TReply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 1, name.size(), name.data()), nullptr), &std::free);
        return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    TX11Reader() {
        // Only where Qt itself talks to an X server: the offscreen platform answers for X11 too.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection()) return;
        m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_conn)) return;
        m_extentsAtom = Atom("_NET_FRAME_EXTENTS");
        m_protocolsAtom = Atom("WM_PROTOCOLS");
        m_deleteAtom = Atom("WM_DELETE_WINDOW");
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_atom_t m_extentsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_protocolsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_deleteAtom = XCB_ATOM_NONE;
};

// The extents of the window manager's frame around `window` as the window
// manager states them, on X11; none elsewhere or before it has framed the
// window. Qt keeps the extents it found when the frame first appeared, which
// under load may be a frame still being built.
std::optional<QMargins> StatedFrameExtents(const QWidget& window) {
    WId id = window.internalWinId();
    if (!id) return std::nullopt;
    auto extents = TX11Reader::Instance().FrameExtents(static_cast<xcb_window_t>(id));
    if (!extents) return std::nullopt;
    // The window manager counts device pixels.
    qreal ratio = window.devicePixelRatioF();
    auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
    auto [left, right, top, bottom] = *extents;
    return QMargins(logical(left), logical(top), logical(right), logical(bottom));
}

// The window's frame, once the window manager has framed it.
std::optional<QRect> KnownFrame(const QWidget& window) {
    if (auto extents = StatedFrameExtents(window)) return window.geometry().marginsAdded(*extents);
    QRect frame = window.frameGeometry();
    // While the frame is being built, the one Qt reports may be smaller than the window.
    if (frame == window.geometry() || !frame.contains(window.geometry())) return std::nullopt;
    return frame;
}

// The frame the window manager will most likely give `box`: the one its
// owner's window has, the same window manager's for a window of the program.
std::optional<QMargins> LikelyFrameExtents(const QWidget& box) {
    QWidget* owner = box.parentWidget();
    if (!owner) return std::nullopt;
    const QWidget& ownerWindow = *owner->window();
    if (auto extents = StatedFrameExtents(ownerWindow)) return extents;
    const QRect frame = ownerWindow.frameGeometry();
    const QRect client = ownerWindow.geometry();
    if (frame == client || !frame.contains(client)) return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// Where the frame `frame` of `box` goes to be centred.
QPoint CentredPosition(const QWidget& box, TCentre centre, QRect frame) {
    QWidget* owner = box.parentWidget();
    if (centre == ceOwner && owner) {
        QWidget* ownerWindow = owner->window();
        frame.moveCenter(KnownFrame(*ownerWindow).value_or(ownerWindow->geometry()).center());
    } else if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    return frame.topLeft();
}

// Centres its box when it is shown, by the box alone, and again once the
// window manager's frame is known, which is only once the window appears.
// Until the box stays centred a moment, a timer looks again: the frame's
// extents may come with no event of their own, and Qt places a window by the
// extents it last knew, which under load may be those of a frame still being
// built, so a first move can land off the mark.
class TCentring : public QObject {
public:
    TCentring(QWidget& box, TCentre centre) : QObject(&box), m_box(box), m_centre(centre) {
        box.installEventFilter(this);
        m_watch.setInterval(kLookMs);
        connect(&m_watch, &QTimer::timeout, this, [this] {
            Look(true);
            if (++m_looks >= kMostLooks) m_watch.stop();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_box) return false;
        switch (event->type()) {
            case QEvent::Show:
                Place();
                m_looks = 0;
                m_settledLooks = 0;
                m_watch.start();
                break;
            case QEvent::Hide:
                m_watch.stop();
                break;
            case QEvent::Paint:
            case QEvent::WindowActivate:
            case QEvent::Move:
                // Sooner than the timer, so that a framed box hardly shows off centre.
                if (m_watch.isActive()) Look(false);
                break;
            default:
                break;
        }
        return false;
    }

private:
    // A window manager that frames at all does so within a few seconds.
    static constexpr int kLookMs = 50;
    static constexpr int kMostLooks = 100;
    // Looks in a row that find the box centred before the watch ends.
    static constexpr int kSettledLooks = 4;

    // Before the box maps: where its frame, as wide as its owner's, is centred,
    // so that it appears there at once rather than jumping there once framed
    // (and leaving a title bar painted where it first was).
    void Place() {
        const std::optional<QMargins> extents = LikelyFrameExtents(m_box);
        const QRect frame = extents ? m_box.geometry().marginsAdded(*extents) : m_box.geometry();
        // The window manager puts the frame's corner where the window asks.
        m_box.move(CentredPosition(m_box, m_centre, frame));
    }

    void Look(bool counts) {
        if (!m_box.isVisible()) return;
        std::optional<QRect> frame = KnownFrame(m_box);
        if (!frame) return;
        QPoint target = CentredPosition(m_box, m_centre, *frame);
        if (frame->topLeft() != target) {
            m_settledLooks = 0;
            m_box.move(target);
        } else if (counts && ++m_settledLooks >= kSettledLooks) {
            m_watch.stop();
        }
    }

    QWidget& m_box;
    TCentre m_centre;
    QTimer m_watch;
    int m_looks = 0;
    int m_settledLooks = 0;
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

TCloseRequestWatch::TCloseRequestWatch(QWidget& window, std::function<void()> onRequest)
    : m_window(window), m_onRequest(std::move(onRequest)) {
    // Qt drops a close request for a window that a modal box blocks; the window
    // manager's own message still arrives, and is read here first.
    TX11Reader::Instance();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TCloseRequestWatch::~TCloseRequestWatch() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TCloseRequestWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_window.internalWinId()) return false;
    if (!TX11Reader::Instance().IsDeleteRequest(*static_cast<const xcb_generic_event_t*>(message),
                                                 static_cast<xcb_window_t>(m_window.internalWinId()))) {
        return false;
    }
    m_onRequest();
    return true;
}
