#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "WindowManager.h"

namespace {

// How long a window manager that says it answers a frame request may take.
constexpr int kFrameAnswerMs = 500;

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

// A connection of our own to the X server ($DISPLAY), for what Qt does not
// ask the window manager; none off X11. Qt's own connection is left alone:
// with requests of ours on it, boxes shown under load at times were never
// painted.
class TX11 {
public:
    static TX11& Instance() {
        static TX11 x11;
        return x11;
    }
    ~TX11() {
        if (m_conn) xcb_disconnect(m_conn);
    }
    TX11(const TX11&) = delete;
    TX11& operator=(const TX11&) = delete;

    // The frame's extents (left, right, top, bottom, in device pixels) that
    // the window manager gives window `id`: as it has set them on a window it
    // has framed, else asked of it for a window that has not mapped yet.
    std::optional<std::array<std::uint32_t, 4>> StatedFrameExtents(xcb_window_t id) {
        if (!m_conn || m_extentsAtom == XCB_ATOM_NONE) return std::nullopt;
        if (auto extents = FrameExtents(id)) return extents;
        if (!m_answersFrameRequests) return std::nullopt;
        // The window's type and size hints, which the frame depends on, must
        // reach the server before the request: Qt may hold them back still.
        xcb_flush(m_qtConn);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = id;
        request.type = m_requestExtentsAtom;
        xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
        QElapsedTimer clock;
        clock.start();
        while (true) {
            if (auto extents = FrameExtents(id)) return extents;
            if (clock.elapsed() >= kFrameAnswerMs) return std::nullopt;
            QThread::msleep(2);
        }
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
    TX11() {
        // Only where Qt itself talks to an X server: the offscreen platform answers for X11 too.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection()) return;
        m_qtConn = x11->connection();
        int screenNumber = 0;
        m_conn = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_conn)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
        for (int skip = screenNumber; skip > 0 && screens.rem; --skip) xcb_screen_next(&screens);
        if (!screens.rem) return;
        m_root = screens.data->root;
        m_extentsAtom = Atom("_NET_FRAME_EXTENTS");
        m_requestExtentsAtom = Atom("_NET_REQUEST_FRAME_EXTENTS");
        m_protocolsAtom = Atom("WM_PROTOCOLS");
        m_deleteAtom = Atom("WM_DELETE_WINDOW");
        m_answersFrameRequests = Supports(m_requestExtentsAtom);
    }

    xcb_atom_t Atom(std::string_view name) {
        TReply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 1, name.size(), name.data()), nullptr), &std::free);
        return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Whether the running window manager lists `atom` in _NET_SUPPORTED.
    bool Supports(xcb_atom_t atom) {
        const xcb_atom_t supported = Atom("_NET_SUPPORTED");
        if (atom == XCB_ATOM_NONE || supported == XCB_ATOM_NONE) return false;
        TReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, m_root, supported, XCB_ATOM_ATOM, 0, 4096),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32) return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(atoms, atoms + count, atom) != atoms + count;
    }

    std::optional<std::array<std::uint32_t, 4>> FrameExtents(xcb_window_t id) {
        TReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, id, m_extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4 * 4) return std::nullopt;
        std::array<std::uint32_t, 4> extents;
        std::memcpy(extents.data(), xcb_get_property_value(reply.get()), sizeof extents);
        return extents;
    }

    xcb_connection_t* m_qtConn = nullptr;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_answersFrameRequests = false;
    xcb_atom_t m_extentsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_requestExtentsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_protocolsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_deleteAtom = XCB_ATOM_NONE;
};

}  // namespace

std::optional<QMargins> StatedFrameMargins(const QWidget& window) {
    const WId id = window.internalWinId();
    if (!id) return std::nullopt;
    const auto extents = TX11::Instance().StatedFrameExtents(static_cast<xcb_window_t>(id));
    if (!extents) return std::nullopt;
    // The window manager counts device pixels.
    const qreal ratio = window.devicePixelRatioF();
    auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
    const auto [left, right, top, bottom] = *extents;
    return QMargins(logical(left), logical(top), logical(right), logical(bottom));
}

TCloseRequestWatch::TCloseRequestWatch(QWidget& window, std::function<void()> onRequest)
    : m_window(window), m_onRequest(std::move(onRequest)) {
    // Qt drops a close request for a window that a modal box blocks; the window
    // manager's own message still arrives, and is read here first.
    TX11::Instance();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TCloseRequestWatch::~TCloseRequestWatch() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TCloseRequestWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_window.internalWinId()) return false;
    if (!TX11::Instance().IsDeleteRequest(*static_cast<const xcb_generic_event_t*>(message),
                                          static_cast<xcb_window_t>(m_window.internalWinId()))) {
        return false;
    }
    m_onRequest();
    return true;
}
