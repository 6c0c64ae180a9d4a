// The real program, ended by the signals of logout, shutdown and Ctrl+C.
#include "TempTree.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace
{
// True once the process catches the signal (its handler is installed), from /proc.
bool catchesSignal(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}
} // namespace

class TestTermination : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalClosesAndKeepsSettings_data();
    void signalClosesAndKeepsSettings();
    void settingsWriteFailureGoesToStderr();
    void startReadsKeptWorkAndSignalEndsItsMessage();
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

void TestTermination::settingsWriteFailureGoesToStderr()
{
    TempTree tree;
    const QString config = tree.mkdir("config");
    // A file where the settings folder belongs: the settings cannot be written.
    tree.write("config/Brackwin", "not a folder");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", tree.mkdir("home"));
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(NEMBREL_PROGRAM), {tree.mkdir("photos")});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(program.processId(), SIGTERM), 60000);

    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    // A message box would wait for a person who is not there: the program ends by itself.
    const bool finished = program.waitForFinished(60000);
    if (!finished)
        program.kill();
    QVERIFY2(finished, "the program waited after the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(errors.contains("Nembrel: Unable to write to " + QFile::encodeName(config) +
                             "/Brackwin/Nembrel/Nembrel.ini"),
             errors.constData());
}

void TestTermination::startReadsKeptWorkAndSignalEndsItsMessage()
{
    TempTree tree;
    const QString state = tree.mkdir("state");
    // Kept work that cannot be used: the start reports it in a message box and removes it.
    const QString damaged = tree.write("state/Nembrel/recovery/20270101T000000000-1-1-picture.entry", "{");
    tree.write("state/Nembrel/recovery/20270101T000000000-1-1-picture.data", "not a picture");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", tree.mkdir("home"));
    environment.insert("XDG_CONFIG_HOME", tree.mkdir("config"));
    environment.insert("XDG_STATE_HOME", state);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(NEMBREL_PROGRAM), {tree.mkdir("photos")});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(damaged), 60000);
    // The message now waits for a person; the signal ends it and the program.
    QTest::qWait(500);
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    const bool finished = program.waitForFinished(60000);
    if (!finished)
        program.kill();
    QVERIFY2(finished, "the program waited after the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QDir(state + "/Nembrel/recovery").isEmpty());
}

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
