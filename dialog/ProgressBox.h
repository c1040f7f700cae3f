#pragma once

#include <QDialog>

#include "copy/CopyProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The box over the dialog while a long copy runs, captioned "Copiando dados":
// the rows copied so far, a bar that fills by the source's estimated row count
// (or only shows that the copy goes on where there is none), the rows per
// second, and a last line that says what the copy does: "Esvaziando a tabela
// de destino", then the time left while the rows go in, then "Gravando" while
// it commits. It keeps one shape throughout. "Cancelar", Esc and the box's
// close button ask the copy to stop; the box stays until the copy's outcome.
// Modal, with a close button only, centred over its owner.
class TProgressBox : public QDialog {
    Q_OBJECT
public:
    // Shows `progress`, the first report of the copy.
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
