#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <functional>
#include <optional>

class QWidget;

// What the program asks of the window manager beyond what Qt asks. On X11
// (WindowManagerX11.cpp) it reads the window manager's own properties and
// messages; elsewhere, and in a build without libxcb (WindowManagerQt.cpp),
// there is no answer and Qt's own way holds.

// The margins of the frame that the window manager gives `window`, as it
// states them (_NET_FRAME_EXTENTS): for a window that exists but has not
// mapped yet, asked of it (_NET_REQUEST_FRAME_EXTENTS) and waited for a short
// while at most; none when it does not say. Qt keeps the margins it found when
// the frame first appeared, which under load may be a frame still being built.
std::optional<QMargins> StatedFrameMargins(const QWidget& window);

// While one exists, the window manager's requests to close `window` (its close
// button, Alt+F4) run `onRequest` instead of reaching the window, also while a
// modal box blocks it and Qt would drop them. Without an answer from the
// window manager, a close request takes Qt's way and a modal box drops it.
class TCloseRequestWatch : public QAbstractNativeEventFilter {
public:
    TCloseRequestWatch(QWidget& window, std::function<void()> onRequest);
    ~TCloseRequestWatch() override;
    TCloseRequestWatch(const TCloseRequestWatch&) = delete;
    TCloseRequestWatch& operator=(const TCloseRequestWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& m_window;
    std::function<void()> m_onRequest;
};
