/*
 * Runs the built program as a child process and checks what it prints and the exit code it
 * returns. The table-driven test sends plain options through one helper that takes the display
 * away and collects exit code, output and errors. The byte test starts the program through a shell
 * instead, because its search text is not valid UTF-8. No window system is needed in the test
 * process itself.
 */
#include "TempTree.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// The options of the program, started as a process: they answer on the
// command line, without a display, before any window is made.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void findPrintsBytes();
};

namespace
{

// A code of -1 covers a program that did not start, timed out or crashed, so it can never match an
// expected 0 or 2.
struct Result {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Result runProgram(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display: an option that opened the window would fail to start instead of answering.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Set outright, so that an inherited value such as offscreen cannot let a window open without
    // a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NEMBREL_PROGRAM), arguments);
    Result result;
    if (!process.waitForFinished(120000))
        return result;
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out"); // contained in the output
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                               << QByteArray("Nembrel 1.55\n");
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0 << QByteArray("Nembrel 1.55\n");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << QByteArray("-0, --null");
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << QByteArray("-v, --version");
    QTest::newRow("-h lists itself") << QStringList{QStringLiteral("-h")} << 0 << QByteArray("-h, --help");
    // An empty expectation is contained in any output, so this row checks the exit code alone.
    QTest::newRow("unknown short option") << QStringList{QStringLiteral("-q")} << 2 << QByteArray();
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    const Result result = runProgram(arguments);
    QCOMPARE(result.code, code);
    QVERIFY2(result.out.contains(out), result.out.constData());
    if (code == 0)
        QCOMPARE(result.err, QByteArray());
    // The version rows must match in full; the help rows look for one fragment of a longer text.
    if (arguments.first() == QLatin1String("-v") || arguments.first() == QLatin1String("--version"))
        QCOMPARE(result.out, out);
}

void TestCommandLine::findPrintsBytes()
{
    TempTree tree;
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xff escape.
    const QByteArray path = QFile::encodeName(tree.path()) + "/a\xff"
                                                             "b.txt";
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // A decoy whose name holds U+FFFD, the character a lossy decoding of 0xFF gives. If the
    // program compared decoded names, both files could match.
    tree.write(QStringLiteral("a\uFFFDb.txt"));
    // The search text is the byte 0xFF, which a shell hands over (QProcess passes text as UTF-8).
    QProcess process;
    // With sh -c the argument after the script becomes $0, here the program, and the next one $1,
    // the folder. printf turns octal 377 into the byte 0xFF.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --find \"$(printf '\\377')\" -0 \"$1\""),
                   QStringLiteral(NEMBREL_PROGRAM), tree.path()});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray out = process.readAllStandardOutput();
    // The path must come back with its raw 0xFF byte, closed by a NUL. A single NUL in the output
    // means a single hit, so the decoy was not listed.
    QVERIFY2(out.endsWith("\t\t" + path + '\0'), out.constData());
    QCOMPARE(out.count('\0'), 1);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
