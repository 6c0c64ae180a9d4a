// The real program, ended by the signals of logout, shutdown and Ctrl+C.
#include "TempTree.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

class TestTermination : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalClosesAndKeepsSettings_data();
    void signalClosesAndKeepsSettings();
};

void TestTermination::signalClosesAndKeepsSettings_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestTermination::signalClosesAndKeepsSettings()
{
    QFETCH(int, signalNumber);
    TempTree tree;
    const QString folder = tree.mkdir("photos");
    const QString config = tree.mkdir("config");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", tree.mkdir("home"));
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The folder on the command line is searched, and kept as the last folder when the program ends.
    program.start(QStringLiteral(NEMBREL_PROGRAM), {folder});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const QString settingsFolder = config + "/Brackwin/Nembrel";
    const QString settingsFile = settingsFolder + "/Nembrel.ini";
    // The window reads its settings once it is made, after the signal handlers are in place.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(settingsFolder).isDir(), 60000);
    QVERIFY(!QFileInfo::exists(settingsFile));

    QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QByteArray settings = TempTree::contents(settingsFile);
    QVERIFY2(settings.contains("\nFolder=" + QFile::encodeName(folder) + "\n"), settings.constData());
    QVERIFY(settings.contains("\nRecurse=0\n"));
}

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
