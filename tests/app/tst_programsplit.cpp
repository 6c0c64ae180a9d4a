// `nembrel` answers the command line without the window's libraries and hands
// everything else to the window program with the user's command line intact.
#include "TempTree.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestProgramSplit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandLineLoadsNoWindowLibrary_data();
    void commandLineLoadsNoWindowLibrary();
    void windowGetsCommandLine_data();
    void windowGetsCommandLine();
    void missingWindowProgramIsReported();
};

namespace
{

// Outcome of one child process. The -1 defaults stay when the program never starts, and code stays
// -1 as well when it does not end in time, so a comparison with an expected exit code such as 0, 2
// or 127 fails in these cases.
struct Run {
    qint64 pid = -1;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end, with at most 60 s for the start and 120 s for the rest. After an
// early return the QProcess destructor kills a child that still runs, so no test leaves one
// behind.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(60000))
        return result;
    // The id has to be taken now: QProcess reports 0 once the process has ended.
    result.pid = process.processId();
    if (!process.waitForFinished(120000))
        return result;
    // After a crash exitCode() means nothing, so a crash is folded into -1.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Starts from the full system environment, so library paths and the like still reach the child,
// and takes away just the two variables that lead to a display.
QProcessEnvironment headless()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// Copies a program to a path, executable.
bool install(const QString &from, const QString &to)
{
    // QFile::copy() refuses to overwrite, so an earlier copy goes first. The result is not looked
    // at, because usually there is nothing to remove.
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

void TestProgramSplit::commandLineLoadsNoWindowLibrary_data()
{
    QTest::addColumn<QStringList>("arguments"); // FOLDER stands for a folder that holds one file deeper down
    QTest::addColumn<int>("code");
    QTest::newRow("--find") << QStringList{QStringLiteral("--find"), QStringLiteral("x"),
                                           QStringLiteral("FOLDER")}
                            << 0;
    QTest::newRow("--find everything --recurse")
        << QStringList{QStringLiteral("--find"), QString(), QStringLiteral("--recurse"),
                       QStringLiteral("FOLDER")}
        << 0;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0;
    QTest::newRow("a mistake") << QStringList{QStringLiteral("--recurse")} << 2;
}

void TestProgramSplit::commandLineLoadsNoWindowLibrary()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    TempTree tree;
    tree.write(QStringLiteral("sub/xylophone.txt"));
    // The anchors limit the replacement to an argument that is exactly FOLDER; the search text "x"
    // and the empty argument pass through unchanged.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^FOLDER$")), tree.path());
    // The dynamic loader names every object it maps, whether the program needs it or opens it later.
    QProcessEnvironment environment = headless();
    // The loader writes this trace to standard error, which is why the libraries are read from
    // result.err below.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const Run result = run(QStringLiteral(NEMBREL_PROGRAM), arguments, environment);
    QCOMPARE(result.code, code);
    // A line with "file=/usr/lib/libQt6Core.so.6 [0];  generating link map" yields the path, and
    // section() cuts it down to "libQt6Core.so.6".
    static const QRegularExpression mapped(QStringLiteral("file=(\\S+) \\[\\d+\\];  generating link map"));
    QSet<QString> loaded;
    for (auto match = mapped.globalMatch(QString::fromLocal8Bit(result.err)); match.hasNext();)
        loaded.insert(match.next().captured(1).section(QLatin1Char('/'), -1));
    // Proves that the trace was written and understood. Without it an empty set would let the loop
    // below pass without having checked anything.
    QVERIFY2(loaded.contains(QStringLiteral("libQt6Core.so.6")), result.err.left(2000).constData());
    // The closing dot ends the name: "libGL.so.1" matches, while a longer name such as
    // "libGLX.so.0" does not.
    static const QRegularExpression window(QStringLiteral(
        "^lib(Qt6(Gui|Widgets|Svg|DBus|Network|XcbQpa)|gio-2\\.0|X11|xcb|EGL|GL|fontconfig|freetype)\\."));
    for (const QString &library : loaded)
        QVERIFY2(!window.match(library).hasMatch(), qPrintable(library + QStringLiteral(" was loaded")));
}

void TestProgramSplit::windowGetsCommandLine_data()
{
    QTest::addColumn<QString>("windowFolder"); // relative to the folder above bin/
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::newRow("beside, as in a build tree")
        << QStringLiteral("bin") << QStringList{QStringLiteral("/tmp/photos")} << 0;
    QTest::newRow("installed, in libexec/nembrel")
        << QStringLiteral("libexec/nembrel") << QStringList{QStringLiteral("/tmp/photos")} << 0;
    QTest::newRow("no arguments") << QStringLiteral("libexec/nembrel") << QStringList{} << 0;
    // The two spaces in a row would be split or merged if the command line went through a shell.
    QTest::newRow("exit code passes back")
        << QStringLiteral("bin") << QStringList{QStringLiteral("folder with  spaces")} << 3;
    // The empty argument, the lone dash, the tab and the non-ASCII letters must each arrive as an
    // argument of their own, unchanged.
    QTest::newRow("several arguments, text that is no option")
        << QStringLiteral("libexec/nembrel")
        << QStringList{QStringLiteral("ä ö"), QString(), QStringLiteral("-"), QStringLiteral("a\tb")} << 42;
}

void TestProgramSplit::windowGetsCommandLine()
{
    QFETCH(QString, windowFolder);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    TempTree tree;
    // The program is copied into the tree, so the window program can be placed relative to that
    // copy, once beside it and once under libexec.
    const QString program = tree.mkdir(QStringLiteral("bin")) + QStringLiteral("/nembrel");
    QVERIFY(install(QStringLiteral(NEMBREL_PROGRAM), program));
    QVERIFY(
        install(QStringLiteral(WINDOW_PROBE), tree.mkdir(windowFolder) + QStringLiteral("/nembrel-window")));
    const QString record = tree.file(QStringLiteral("record"));
    QProcessEnvironment environment = headless();
    environment.insert(QStringLiteral("NEMBREL_PROBE_OUT"), record);
    environment.insert(QStringLiteral("NEMBREL_PROBE_EXIT"), QString::number(code));
    const Run result = run(program, arguments, environment);
    QCOMPARE(result.code, code);
    QCOMPARE(result.err, QByteArray());
    // The record reads id, program, arguments, each ended by NUL, so the split leaves one empty
    // piece at the end: "12\0p\0a\0" gives "12", "p", "a" and "". Taking that piece off shows that
    // the last entry is complete, and the size check before it leaves an id to take next.
    QList<QByteArray> seen = TempTree::contents(record).split('\0');
    QVERIFY2(seen.size() >= 2 && seen.takeLast().isEmpty(), TempTree::contents(record).constData());
    // The same process: signals sent to the command reach the window.
    QCOMPARE(seen.takeFirst().toLongLong(), result.pid);
    // The window program has to see the path of the command as started in its argv[0], not its own
    // path.
    QList<QByteArray> expected{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        expected.append(argument.toUtf8());
    QCOMPARE(seen, expected);
}

void TestProgramSplit::missingWindowProgramIsReported()
{
    TempTree tree;
    const QString program = tree.mkdir(QStringLiteral("bin")) + QStringLiteral("/nembrel");
    QVERIFY(install(QStringLiteral(NEMBREL_PROGRAM), program));
    // Only the command is installed here, so the folder argument, which would otherwise open a
    // window, has nothing to go to.
    const Run result = run(program, {tree.path()}, headless());
    // 127 is also what a shell returns for a command it cannot find. The message has to spell out
    // the libexec path directly below the tree, with no "bin/.." in it.
    QCOMPARE(result.code, 127);
    QVERIFY2(result.err.contains(QFile::encodeName(tree.path()) + "/libexec/nembrel/nembrel-window"),
             result.err.constData());
}

QTEST_GUILESS_MAIN(TestProgramSplit)
#include "tst_programsplit.moc"
