/*
 * Makes a window's outer frame, decorations included, equal to a given rectangle.
 * FitFrameOnceFramed sets the inside to the whole rectangle at once and leaves a TFrameFit, owned
 * by the window, that tries the fit on each move, resize and show until the margins are known.
 */
#include "FrameFit.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace {

class TFrameFit : public QObject {
public:
    TFrameFit(QWidget& window, QRect outer) : QObject(&window), m_window(window), m_outer(outer) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window) return false;
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                Fit();
                break;
            case QEvent::Show:
                // Some platforms know the frame's margins as soon as the window exists.
                QTimer::singleShot(0, this, [this] { Fit(); });
                break;
            default:
                break;
        }
        return false;
    }

private:
    void Fit() {
        if (m_fitted || !m_window.isVisible() || m_window.windowState() != Qt::WindowNoState) return;
        const QRect frame = m_window.frameGeometry();
        const QRect client = m_window.geometry();
        // Equal rectangles mean no margins yet, and a later event tries again. With outer 800x600,
        // frame 810x630 and client 800x600, the inside becomes 790x570.
        if (frame == client) return;
        // Set before resizing, because the resize and move below send events that call Fit again.
        m_fitted = true;
        m_window.resize(m_outer.width() - (frame.width() - client.width()),
                        m_outer.height() - (frame.height() - client.height()));
        m_window.move(m_outer.topLeft());
    }

    QWidget& m_window;
    const QRect m_outer;
    bool m_fitted = false;
};

}  // namespace

void FitFrameOnceFramed(QWidget& window, QRect outer) {
    window.move(outer.topLeft());
    window.resize(outer.size());
    new TFrameFit(window, outer);
}
