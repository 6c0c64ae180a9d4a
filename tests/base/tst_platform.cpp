#include "TempTree.h"
#include "base/DesktopEntry.h"
#include "base/DesktopPlatform.h"
#include "base/MessagePump.h"
#include "base/THourglass.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runAndWaitKeepsTheWindowAnswering();
    void runAndWaitReportsAProgramThatCannotStart();
    void elevatedRunsAreRefused();
    void shellOpenMissingFile();
    void desktopEntryProgram_data();
    void desktopEntryProgram();
    void filesOnTheClipboardCanBePasted();
    void textOnTheClipboard();
    void hourglassNests();
    void pumpProcessesEventsForTheWholeTime();
};

void TestPlatform::runAndWaitKeepsTheWindowAnswering()
{
    DesktopPlatform platform;
    bool tickedWhileWaiting = false;
    QTimer::singleShot(50, [&] { tickedWhileWaiting = true; });
    TempTree tree;
    const QString error = platform.RunAndWait("/bin/sh", "-c \"sleep 0.4; touch done\"", false, tree.path());
    QCOMPARE(error, QString());
    QVERIFY(tickedWhileWaiting);
    // It returned only after the program had finished its work, in the given folder.
    QVERIFY(QFileInfo::exists(tree.file("done")));
}

void TestPlatform::runAndWaitReportsAProgramThatCannotStart()
{
    DesktopPlatform platform;
    QVERIFY(!platform.RunAndWait("/nonexistent/program", QString(), false, QString()).isEmpty());
}

void TestPlatform::elevatedRunsAreRefused()
{
    DesktopPlatform platform;
    QVERIFY(!platform.RunAndWait("/bin/true", QString(), true, QString()).isEmpty());
    QVERIFY(!platform.ShellOpen("/bin/true", QString(), QString(), true).isEmpty());
}

void TestPlatform::shellOpenMissingFile()
{
    DesktopPlatform platform;
    TempTree tree;
    QVERIFY(!platform.ShellOpen(tree.file("missing.txt"), QString(), QString(), false).isEmpty());
}

void TestPlatform::desktopEntryProgram_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nName=Viewer\nExec=eog %U\n") << "eog";
    QTest::newRow("quoted path") << QByteArray("[Desktop Entry]\nExec=\"/opt/My Viewer/bin/view\" --new %f\n")
                                 << "/opt/My Viewer/bin/view";
    QTest::newRow("action section ignored")
        << QByteArray("[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=main %f\n") << "main";
    QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nName=x\n") << "";
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00Exec=") << "";
}

void TestPlatform::desktopEntryProgram()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, program);
    QCOMPARE(ProgramOfDesktopEntry(entry), program);
}

void TestPlatform::filesOnTheClipboardCanBePasted()
{
    DesktopPlatform platform;
    TempTree tree;
    const QString file = tree.write("report [Info].pdf", "x");
    platform.CopyFilesToClipboard({file});
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasUrls());
    QCOMPARE(data->urls().constFirst().toLocalFile(), file);
    QVERIFY(data->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
    QCOMPARE(platform.ClipboardFiles(), QStringList{file});
}

void TestPlatform::textOnTheClipboard()
{
    DesktopPlatform platform;
    platform.CopyTextToClipboard("/data/a b.txt");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/data/a b.txt"));
}

void TestPlatform::hourglassNests()
{
    THourglass hourglass;
    QVERIFY(!QGuiApplication::overrideCursor());
    hourglass.On();
    hourglass.On();
    QCOMPARE(hourglass.Count, 2);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    hourglass.Off();
    QVERIFY(QGuiApplication::overrideCursor());
    hourglass.Off();
    QVERIFY(!QGuiApplication::overrideCursor());
    hourglass.Off(); // never below zero
    QCOMPARE(hourglass.Count, 0);
    hourglass.On();
    hourglass.On();
    hourglass.ForceOff();
    QCOMPARE(hourglass.Count, 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        THourglass scoped;
        HourglassScope busy(scoped);
        QVERIFY(QGuiApplication::overrideCursor());
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPlatform::pumpProcessesEventsForTheWholeTime()
{
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    PumpMessagesFor(120);
    QVERIFY(clock.elapsed() >= 120);
    QVERIFY(ticks >= 2);
    // Zero still processes what is pending once.
    bool ran = false;
    QMetaObject::invokeMethod(
        this, [&] { ran = true; }, Qt::QueuedConnection);
    PumpMessagesFor(0);
    QVERIFY(ran);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
