#pragma once

#include <QObject>

class QWidget;

// While one exists, no input reaches the dialog's window or its controls, even
// while a handler lets the loop run: the dialog repaints and answers the window
// manager, but no key or click moves its focus or starts a handler. Other
// windows, the boxes over the dialog among them, take input as ever.
class TInputBlock : public QObject {
public:
    explicit TInputBlock(QWidget& dialog);
    ~TInputBlock() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether `object` is the dialog's window or one of its controls.
    bool OfTheDialog(QObject* object) const;

    QWidget& m_dialog;
};
