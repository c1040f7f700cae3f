#pragma once

#include <QDialog>

#include "copy/CopyProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The box over the dialog while a long copy runs, captioned "Copiando dados":
// the rows copied so far and the rows per second and, when the source's row
// count is estimated, a bar and the time left. "Cancelar", Esc and the box's
// close button ask the copy to stop; the box stays until the copy's outcome.
// Modal, with a close button only, centred over its owner.
class TProgressBox : public QDialog {
    Q_OBJECT
public:
    // Shows `progress`, the first report of the copy; whether the box has a
    // bar and a time left is decided by it, since a copy's estimate never changes.
    TProgressBox(QWidget* owner, const copy::TCopyProgress& progress);

    // Shows a later report.
    void ShowProgress(const copy::TCopyProgress& progress);
    // Whether the user asked the copy to stop.
    bool Cancelled() const { return m_cancelled; }

    QLabel* RowsLabel;
    QLabel* RateLabel;
    QProgressBar* Bar;
    QLabel* TimeLeftLabel;
    QPushButton* CancelButton;

public slots:
    // Asks the copy to stop, once; the box stays open.
    void reject() override;

private:
    bool m_cancelled = false;
};

// The time left of a copy as the box shows it ("0:01:05"), from the rows still
// to copy at the pace so far; empty when it cannot be told (no estimate, no
// pace yet, or the estimate already passed).
QString TimeLeftText(const copy::TCopyProgress& progress);
