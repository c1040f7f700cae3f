#include "BoxWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void MakeBoxWindow(QWidget& box) {
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void CentreOnScreen(QWidget& box) {
    QWidget* owner = box.parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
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
