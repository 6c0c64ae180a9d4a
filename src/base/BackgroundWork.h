#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QSocketNotifier;

// Runs work on a thread of its own while the calling (user-interface) thread keeps painting
// and serving timers; user input and socket notifications wait until the work is done, so no
// command and no message from another program is handled inside another command. Returns
// when work has finished; an exception thrown by work is passed on to the caller.
void RunOffUiThread(const std::function<void()> &work);

// Holds back socket notifications of this thread for its lifetime, whatever the event
// dispatcher: a notifier that fires meanwhile is switched off and switched on again at the
// end, when what it reports is still waiting and is handled then.
class SocketNotificationHold : public QObject
{
public:
    SocketNotificationHold();
    ~SocketNotificationHold() override;
    SocketNotificationHold(const SocketNotificationHold &) = delete;
    SocketNotificationHold &operator=(const SocketNotificationHold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<QPointer<QSocketNotifier>> m_held;
};

// Paints and serves timers once, with user input and socket notifications kept for later.
void ProcessPaintAndTimerEvents();
