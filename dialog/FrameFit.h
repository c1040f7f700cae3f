#pragma once

#include <QRect>

class QWidget;

// Gives `window` the outer frame `outer`: places it there now, its inside as
// large as the whole, and once the window manager has framed it (the margins
// are known only then) shrinks the inside so that the frame is `outer`. The
// fit is made once; without a window manager the window keeps `outer` as its
// inside. A window shown maximized or minimized is not fitted.
void FitFrameOnceFramed(QWidget& window, QRect outer);
