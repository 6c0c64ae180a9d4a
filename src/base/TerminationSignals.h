#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (logout, shutdown, Ctrl+C) into a Qt signal on the
// thread that owns the object, so that the program can close as if the user
// had closed it. The signal handler only writes one byte into a pipe; the rest
// happens in the event loop. A second signal of the same kind, while the
// first is still being handled, ends the program at once as usual.
//
// One object at a time; destroying it puts back the previous handlers.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be installed (another object has them).
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    bool m_active = false;
    QSocketNotifier *m_notifier = nullptr;
};
