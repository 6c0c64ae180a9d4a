#include "TempTree.h"
#include "WordsCases.h"

#include "base/PathHelpers.h"
#include "search/SearchFolder.h"
#include "search/WalkCacheFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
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
    void findWords_data();
    void findWords();
    void findWordsWithNotes();
    void cachedFindPassesOverAnUnsafeCacheFile_data();
    void cachedFindPassesOverAnUnsafeCacheFile();
};

namespace
{

struct Result {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Result runProgram(const QStringList &arguments, const QString &cacheHome = QString(), int timeoutMs = 120000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!cacheHome.isEmpty())
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    // No display: an option that opened the window would fail to start instead of answering.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NEMBREL_PROGRAM), arguments);
    Result result;
    if (!process.waitForFinished(timeoutMs))
        return result; // and the process is killed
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
    if (arguments.first() == QLatin1String("-v") || arguments.first() == QLatin1String("--version"))
        QCOMPARE(result.out, out);
}

void TestCommandLine::findPrintsBytes()
{
    TempTree tree;
    const QByteArray path = QFile::encodeName(tree.path()) + "/a\xff"
                                                             "b.txt";
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    tree.write(QStringLiteral("a\uFFFDb.txt"));
    // The search text is the byte 0xFF, which a shell hands over (QProcess passes text as UTF-8).
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --find \"$(printf '\\377')\" -0 \"$1\""),
                   QStringLiteral(NEMBREL_PROGRAM), tree.path()});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(out.endsWith("\t\t" + path + '\0'), out.constData());
    QCOMPARE(out.count('\0'), 1);
}

void TestCommandLine::findWords_data()
{
    WordsCases::addRows();
}

void TestCommandLine::findWords()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    TempTree tree;
    WordsCases::makeTree(tree);
    const Result result =
        runProgram({QStringLiteral("--find"), query, QStringLiteral("--words"), QStringLiteral("--recurse"),
                    QStringLiteral("--modified"), tree.path()});
    if (!error.isEmpty()) {
        QCOMPARE(result.code, 2);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, error.toUtf8() + '\n');
        return;
    }
    QCOMPARE(result.code, 0);
    QHash<QString, QDateTime> modified;
    for (const WordsCases::FixtureFile &f : WordsCases::files())
        modified.insert(QString::fromUtf8(f.path).section(QLatin1Char('/'), -1), f.modified);
    QStringList names;
    for (const QByteArray &line : result.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QString name = QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1));
        names.append(name);
        // The time printed is the one the date: terms asked, read once for both.
        if (modified.value(name).isValid())
            QCOMPARE(QString::fromUtf8(line.left(line.indexOf('\t'))),
                     modified.value(name).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    }
    QCOMPARE(WordsCases::asSet(names), WordsCases::asSet(expected));
}

void TestCommandLine::findWordsWithNotes()
{
    // With --notes a plain term holds by the note or the location as well as by the name.
    TempTree tree;
    tree.write(QStringLiteral("invoice.pdf"));
    tree.write(QStringLiteral("___itemdata___/invoice.txt"), "paid in march\r\nLoc:Shelf\r\n");
    tree.write(QStringLiteral("invoice march.odt"));
    tree.write(QStringLiteral("old invoice.txt"));
    const auto namesOf = [](const QByteArray &out) {
        QStringList names;
        for (const QByteArray &line : out.split('\n'))
            if (!line.isEmpty())
                names.append(QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1)));
        names.sort();
        return names;
    };
    Result result = runProgram({QStringLiteral("--find"), QStringLiteral("invoice march"),
                                QStringLiteral("--words"), QStringLiteral("--notes"), tree.path()});
    QCOMPARE(result.code, 0);
    QCOMPARE(namesOf(result.out), (QStringList{"invoice march.odt", "invoice.pdf"}));
    result = runProgram({QStringLiteral("--find"), QStringLiteral("shelf ext:pdf"), QStringLiteral("--words"),
                         QStringLiteral("--notes"), tree.path()});
    QCOMPARE(namesOf(result.out), QStringList{"invoice.pdf"});
    // Without --notes the note plays no part.
    result = runProgram(
        {QStringLiteral("--find"), QStringLiteral("invoice march"), QStringLiteral("--words"), tree.path()});
    QCOMPARE(namesOf(result.out), QStringList{"invoice march.odt"});
}

void TestCommandLine::cachedFindPassesOverAnUnsafeCacheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("link") << "link";
    QTest::newRow("folder") << "folder";
}

void TestCommandLine::cachedFindPassesOverAnUnsafeCacheFile()
{
    QFETCH(QString, kind);
    TempTree tree;
    TempTree cacheHome;
    for (const char *name : {"top.txt", "a/alpha.txt", "a/b/beta.pdf"})
        tree.write(QString::fromLatin1(name), "x");
    const QString directory = cacheHome.mkdir(QStringLiteral("Nembrel"));
    const QString path =
        WalkCacheFilePath(directory, SearchFolderBytes(JoinPath(tree.path(), QStringLiteral("*.*"))), true);
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == "link")
        QVERIFY(QFile::link(tree.file(QStringLiteral("top.txt")), path));
    else
        QVERIFY(QDir().mkpath(path));
    const QStringList arguments{QStringLiteral("--find"), QStringLiteral("txt"), QStringLiteral("--recurse"),
                                tree.path()};
    const Result fresh = runProgram(arguments, cacheHome.path());
    QCOMPARE(fresh.code, 0);
    QCOMPARE(fresh.out.count('\n'), 2);
    // At once, with what a fresh walk finds: a pipe would otherwise keep it waiting for a writer.
    const Result cached =
        runProgram(arguments + QStringList{QStringLiteral("--cached")}, cacheHome.path(), 20000);
    QCOMPARE(cached.code, 0);
    QCOMPARE(cached.out, fresh.out);
    QCOMPARE(cached.err, QByteArray());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
