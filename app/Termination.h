#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Ends the program in order when the system asks it to rather than the user:
// on SIGTERM or SIGHUP, and when the session manager ends the session while the
// dialog is open, as at log-off. `end` then runs from the message loop, never
// from a signal handler, and not before a copy that runs has committed or
// failed. One per process.
class TTermination : public QObject {
    Q_OBJECT
public:
    explicit TTermination(std::function<void()> end);
    ~TTermination() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SignalArrived();
    // Ends the program, once a copy that runs has its outcome.
    void End();

    std::function<void()> m_end;
    QSocketNotifier* m_notifier = nullptr;
};
