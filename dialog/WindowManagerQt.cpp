#include "WindowManager.h"

// Without libxcb nothing is asked of the window manager: frames are as Qt
// knows them, and a close request takes Qt's way to the window.

std::optional<QMargins> StatedFrameMargins(const QWidget&) {
    return std::nullopt;
}

TCloseRequestWatch::TCloseRequestWatch(QWidget& window, std::function<void()> onRequest)
    : m_window(window), m_onRequest(std::move(onRequest)) {}

TCloseRequestWatch::~TCloseRequestWatch() = default;

bool TCloseRequestWatch::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}
