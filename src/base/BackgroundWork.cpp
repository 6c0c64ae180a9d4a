#include "base/BackgroundWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace
{
// A pool of its own, so that work which splits itself over the global pool never waits for
// a thread that is waiting for it.
QThreadPool &workerPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}
} // namespace

SocketNotificationHold::SocketNotificationHold()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

SocketNotificationHold::~SocketNotificationHold()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    for (const QPointer<QSocketNotifier> &notifier : m_held)
        if (notifier)
            notifier->setEnabled(true);
}

bool SocketNotificationHold::eventFilter(QObject *watched, QEvent *event)
{
    // The flag ExcludeSocketNotifiers alone is not honoured by every dispatcher (GLib's).
    if (event->type() != QEvent::SockAct && event->type() != QEvent::SockClose)
        return false;
    auto *notifier = qobject_cast<QSocketNotifier *>(watched);
    if (!notifier || notifier->thread() != thread())
        return false;
    // Switched off, or the waiting data would wake the loop again at once.
    notifier->setEnabled(false);
    m_held.emplace_back(notifier);
    return true;
}

void ProcessPaintAndTimerEvents()
{
    const SocketNotificationHold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void RunOffUiThread(const std::function<void()> &work)
{
    const SocketNotificationHold hold;
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(&workerPool(), [&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    watcher.waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
}
