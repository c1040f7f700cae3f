#pragma once

class QWidget;

// What the program's boxes share: each is a dialog of the program, owned by the
// window it was opened from, and opens centred on its owner's screen or over
// its owner.

// Makes `box` a dialog window with a title and a close button only: no system
// menu extras, no minimize or maximize button.
void MakeBoxWindow(QWidget& box);

// Makes `box` open centred on the available area of its owner's screen (the
// primary screen when it has no owner), its frame counted as wide as its
// owner's.
void CentreOnScreenWhenShown(QWidget& box);

// Makes `box` open centred over its owner's window, frames included; the box's
// frame is counted as wide as its owner's.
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
