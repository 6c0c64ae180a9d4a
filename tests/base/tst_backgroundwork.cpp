// Work off the window's thread: the waiting thread keeps serving timers, while notifications
// of sockets (messages from other programs) wait until the work is done.
#include "base/BackgroundWork.h"

#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

class TestBackgroundWork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void socketNotificationsWaitUntilTheWorkIsDone();
    void workFailureReachesTheCaller();
};

void TestBackgroundWork::socketNotificationsWaitUntilTheWorkIsDone()
{
    int fds[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    int notified = 0;
    bool notifiedDuringWork = false;
    bool working = false;
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        char c;
        (void)::read(fds[0], &c, 1);
        ++notified;
        notifiedDuringWork = notifiedDuringWork || working;
    });
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();

    working = true;
    RunOffUiThread([&] {
        // The message arrives early in the work; the waiting thread has time to see it.
        QCOMPARE(::write(fds[1], "x", 1), 1);
        QThread::msleep(300);
    });
    working = false;
    QVERIFY2(ticks > 10, "the waiting thread kept serving its timers");
    QVERIFY(!notifiedDuringWork);
    QTRY_COMPARE(notified, 1);
    ::close(fds[0]);
    ::close(fds[1]);
}

void TestBackgroundWork::workFailureReachesTheCaller()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunOffUiThread([] { throw std::runtime_error("failed"); }));
}

QTEST_GUILESS_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
