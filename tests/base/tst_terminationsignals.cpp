/*
 * Raises real termination signals inside the test process and checks that TerminationSignals turns
 * them into a Qt signal instead of letting the process die. Signal handlers belong to the whole
 * process, so the tests share them: each watcher lives in a local scope, and its destruction has
 * to put back what it replaced. currentHandler reads the handler in force, so a test can compare
 * it before, during and after a watcher's life.
 */
#include "base/TerminationSignals.h"

#include <QtTest>

#include <csignal>

namespace
{
// A null new action makes sigaction report the installed handler and leave it in place; signal()
// could read it only by replacing it.
void (*currentHandler(int signalNumber))(int)
{
    struct sigaction action = {};
    ::sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}
} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalArrivesInEventLoop_data();
    void signalArrivesInEventLoop();
    void oneObjectAtATime();
    void previousHandlersComeBack();
};

void TestTerminationSignals::signalArrivesInEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestTerminationSignals::signalArrivesInEventLoop()
{
    QFETCH(int, signalNumber);
    TerminationSignals watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy spy(&watcher, &TerminationSignals::terminationRequested);
    // The process survives the signal; the request waits for the event loop.
    QCOMPARE(::raise(signalNumber), 0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
    // A second signal of the kind would end the program as usual.
    QVERIFY(currentHandler(signalNumber) == SIG_DFL);
}

void TestTerminationSignals::oneObjectAtATime()
{
    TerminationSignals first;
    TerminationSignals second;
    QVERIFY(first.isActive());
    QVERIFY(!second.isActive());
}

void TestTerminationSignals::previousHandlersComeBack()
{
    // SIGTERM is set to be ignored first, so a watcher that restored the default action instead of
    // the previous handler would fail the last checks.
    const auto before = ::signal(SIGTERM, SIG_IGN);
    const auto interrupt = currentHandler(SIGINT);
    {
        TerminationSignals watcher;
        QVERIFY(watcher.isActive());
        QVERIFY(currentHandler(SIGTERM) != SIG_IGN);
        QVERIFY(currentHandler(SIGINT) != interrupt);
    }
    QVERIFY(currentHandler(SIGTERM) == SIG_IGN);
    QVERIFY(currentHandler(SIGINT) == interrupt);
    ::signal(SIGTERM, before);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
