#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

class QWidget;

// What the program's boxes share: each is a dialog of the program, owned by the
// window it was opened from, and opens centred on its owner's screen or over
// its owner.

// Makes `box` a dialog window with a title and a close button only: no system
// menu extras, no minimize or maximize button.
void MakeBoxWindow(QWidget& box);

// Makes `box` open centred on the available area of its owner's screen (the
// primary screen when it has no owner), frame included once the window manager
// has framed it.
void CentreOnScreenWhenShown(QWidget& box);

// Makes `box` open centred over its owner's window, both frames included once
// the window manager has framed them.
void CentreOverOwnerWhenShown(QWidget& box);

// While one exists, the pointer shows the ordinary arrow over the program's
// windows, also when the step that opened the box shows the wait cursor.
class TArrowCursor {
public:
    TArrowCursor();
    ~TArrowCursor();
    TArrowCursor(const TArrowCursor&) = delete;
    TArrowCursor& operator=(const TArrowCursor&) = delete;
};

// While one exists, the pointer shows the wait cursor over the program's windows.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// While one exists, the window manager's requests to close `window` (its close
// button, Alt+F4) run `onRequest` instead of reaching the window, also while a
// modal box blocks it and Qt would drop them. Only on X11.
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
