#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <chrono>
#include <optional>
#include <string>

#include "BoxWindow.h"
#include "InputBlock.h"
#include "dbaccess/Waiting.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The box over the dialog while a connect takes long, captioned "Conectando":
// "Conectando a '<alias>'" over a bar that shows that it goes on, and
// "Cancelar". Cancelar, Esc and the close button ask the connect to stop.
// Modal, with a close button only, centred over its owner.
class TConnectBox : public QDialog {
    Q_OBJECT
public:
    TConnectBox(QWidget* owner, const std::string& aliasName);

    bool Cancelled() const { return m_cancelled; }

    QLabel* TextLabel;
    QProgressBar* Bar;
    QPushButton* CancelButton;

public slots:
    // Asks the connect to stop, once; the box stays until the connect has ended.
    void reject() override;

private:
    bool m_cancelled = false;
};

// What the dialog does while one connect runs, for as long as it lives: the
// drivers' waits let the loop run, so the dialog repaints, but it takes no
// input; once the connect has taken about a second, the connect box shows over
// it, and a cancel there makes the connect fail at once with
// "Conexão cancelada pelo usuário.".
class TConnectWait {
public:
    static constexpr std::chrono::milliseconds kBoxDelay{1000};

    TConnectWait(QWidget& dialog, std::string aliasName);
    ~TConnectWait();
    TConnectWait(const TConnectWait&) = delete;
    TConnectWait& operator=(const TConnectWait&) = delete;

    // The connect's time starts again: the time a box of its own (the login
    // box) was open is the user's, not the connect's.
    void RestartClock() { m_clock.restart(); }
    // Asks the connect to stop, as the box's Cancelar does, with or without the box.
    void Cancel();
    // The box while it is shown, else null.
    TConnectBox* Box() const { return m_box.get(); }

private:
    void Waiting();

    QWidget& m_dialog;
    std::string m_aliasName;
    QElapsedTimer m_clock;
    bool m_cancelled = false;  // without the box
    TInputBlock m_inputBlock;
    std::unique_ptr<TConnectBox> m_box;
    std::optional<TArrowCursor> m_arrow;  // while the box is shown
    dbaccess::TWaitScope m_waiting;
};
