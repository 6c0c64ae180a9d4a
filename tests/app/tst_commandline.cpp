/*
 * Runs the built program as a child process on small temporary trees and checks its exit code, its
 * records and its messages. Most tests go through runProgram(), which controls the environment and
 * gathers the result; those that need a shell, a mount or fewer rights start a QProcess of their
 * own. Each test builds its own tree, so none depends on what another left behind. The checks rely
 * on a record ending with its path after a last tab, and on the exit codes 0 for success, 1 when
 * folders could not be read and 2 for wrong arguments.
 */
#include "TempTree.h"
#include "WordsCases.h"

#include "base/PathHelpers.h"
#include "search/SearchFolder.h"
#include "search/WalkCacheFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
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
    // QTest finds these slots by name and runs them in the order declared. One that ends in _data
    // fills the table for the slot without that ending, which then runs once for each row.
    void answers_data();
    void answers();
    void findPrintsBytes();
    void findWords_data();
    void findWords();
    void findWordsWithNotes();
    void cachedFindPassesOverAnUnsafeCacheFile_data();
    void cachedFindPassesOverAnUnsafeCacheFile();
    void walkRules_data();
    void walkRules();
    void oneFileSystemLeavesOutAMount();
    void unreadFoldersAreNamed();
};

namespace
{

struct Result {
    // Stays -1 when the program could not be started, ran out of time or crashed. No test expects
    // -1, so each of these shows up as a wrong code.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program directly, not through a shell, so blanks, quotes and stars in an argument
// arrive unchanged. With an empty cacheHome the program keeps the cache folder of the surrounding
// environment.
Result runProgram(const QStringList &arguments, const QString &cacheHome = QString(), int timeoutMs = 120000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!cacheHome.isEmpty())
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    // No display: an option that opened the window would fail to start instead of answering.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Replaces a platform inherited from the test run: with "offscreen", for example, a window
    // could open without a display and the mistake would go unnoticed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NEMBREL_PROGRAM), arguments);
    Result result;
    // Also false at once when the program could not be started.
    if (!process.waitForFinished(timeoutMs))
        return result; // and the process is killed
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The printed paths of the output's records, below the folder, sorted.
QStringList printedBelow(const QByteArray &out, const QString &folder)
{
    QStringList paths;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        // The path is the last field of a record. Without a tab lastIndexOf() gives -1, and the
        // whole line is taken.
        const QString path = QString::fromUtf8(line.mid(line.lastIndexOf('\t') + 1));
        // A path outside the folder is kept whole, so that it fails the comparison instead of
        // passing as a relative one.
        paths.append(path.startsWith(folder + QLatin1Char('/')) ? path.mid(folder.size() + 1) : path);
    }
    // Sorted by character code, capitals before small letters: "Backups/..." comes before "a
    // x.txt". Expected lists must be written in this order.
    paths.sort();
    return paths;
}

// Six files whose names all contain "x", so a search for "x" finds each one the walk reaches and
// only the walk's rules decide the result. Backups/old stands both at the top and below keep, to
// tell a rule tied to the searched folder from one that holds at any depth.
void writeRulesTree(TempTree &tree)
{
    for (const char *name : {"a x.txt", ".hidden/x1.txt", "node_modules/x2.txt", "keep/x3.txt",
                             "Backups/old/x4.txt", "keep/Backups/old/x5.txt"})
        tree.write(QString::fromLatin1(name));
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
    // An empty text is contained in any output, so this row checks the exit code alone.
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
    // For the version the output must be exactly this line, not merely contain it.
    if (arguments.first() == QLatin1String("-v") || arguments.first() == QLatin1String("--version"))
        QCOMPARE(result.out, out);
}

// A file name that is not valid UTF-8 must be found by its raw byte and printed byte for byte.
void TestCommandLine::findPrintsBytes()
{
    TempTree tree;
    // The literal is split because "b" is a hex digit: written in one piece, "\xffb" would be read
    // as a single escape.
    const QByteArray path = QFile::encodeName(tree.path()) + "/a\xff"
                                                             "b.txt";
    // Made with the system call, as the name is raw bytes and a QString holds no lone byte 0xFF.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // A decoy: U+FFFD is what the byte 0xFF turns into when decoded as UTF-8, so a search on
    // decoded text would find this file too.
    tree.write(QStringLiteral("a\uFFFDb.txt"));
    // The search text is the byte 0xFF, which a shell hands over (QProcess passes text as UTF-8).
    QProcess process;
    // In the script $0 is the program and $1 the tree, and octal 377 is 0xFF. exec puts the
    // program in the shell's place, so the exit code read below is the program's own.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --find \"$(printf '\\377')\" -0 \"$1\""),
                   QStringLiteral(NEMBREL_PROGRAM), tree.path()});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray out = process.readAllStandardOutput();
    // With -0 the record ends in a zero byte and the path is not escaped. The field before the
    // path is empty, hence two tabs.
    QVERIFY2(out.endsWith("\t\t" + path + '\0'), out.constData());
    // One zero byte means one record: the decoy was not listed.
    QCOMPARE(out.count('\0'), 1);
}

// A query added to the shared table is asked here as well.
void TestCommandLine::findWords_data()
{
    WordsCases::addRows();
}

// Each row gets a new tree and one run. --modified makes the date: terms and the first printed
// field use the modification time, the only one makeTree() sets to known values.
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
    // A wrong query must print no records at all, only its message, and end with code 2.
    if (!error.isEmpty()) {
        QCOMPARE(result.code, 2);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, error.toUtf8() + '\n');
        return;
    }
    QCOMPARE(result.code, 0);
    // Keyed by the last part of the path, as the hits are. fresh.txt has an invalid time here and
    // a name not in the tree gives one too; both skip the time check below, and the unknown name
    // then fails the comparison of the sets.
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
    // Belongs to invoice.pdf, which has the same name up to the extension. "march" stands only in
    // the note text and "Shelf" only in the Loc: line, so a hit shows which of them was read.
    tree.write(QStringLiteral("___itemdata___/invoice.txt"), "paid in march\r\nLoc:Shelf\r\n");
    tree.write(QStringLiteral("invoice march.odt"));
    // Has "invoice" but no "march" and no note, so it must stay out of each result.
    tree.write(QStringLiteral("old invoice.txt"));
    const auto namesOf = [](const QByteArray &out) {
        QStringList names;
        for (const QByteArray &line : out.split('\n'))
            if (!line.isEmpty())
                names.append(QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1)));
        names.sort();
        return names;
    };
    // One hit has both words in its name. The other, invoice.pdf, takes "invoice" from its name
    // and "march" from its note: the words of a query may be met in different places.
    Result result = runProgram({QStringLiteral("--find"), QStringLiteral("invoice march"),
                                QStringLiteral("--words"), QStringLiteral("--notes"), tree.path()});
    QCOMPARE(result.code, 0);
    QCOMPARE(namesOf(result.out), (QStringList{"invoice march.odt", "invoice.pdf"}));
    // "shelf" is met by the location, whatever its case, while ext: still looks at the file
    // itself.
    result = runProgram({QStringLiteral("--find"), QStringLiteral("shelf ext:pdf"), QStringLiteral("--words"),
                         QStringLiteral("--notes"), tree.path()});
    QCOMPARE(namesOf(result.out), QStringList{"invoice.pdf"});
    // Without --notes the note plays no part.
    result = runProgram(
        {QStringLiteral("--find"), QStringLiteral("invoice march"), QStringLiteral("--words"), tree.path()});
    QCOMPARE(namesOf(result.out), QStringList{"invoice march.odt"});
}

void TestCommandLine::walkRules_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    // What a walk without options reaches: five of the six files, in the order printedBelow()
    // sorts them.
    const QStringList plain{QStringLiteral("Backups/old/x4.txt"), QStringLiteral("a x.txt"),
                            QStringLiteral("keep/Backups/old/x5.txt"), QStringLiteral("keep/x3.txt"),
                            QStringLiteral("node_modules/x2.txt")};
    QTest::newRow("dot folders left out") << QStringList() << plain;
    // The dot sorts before letters, so the extra path goes in front.
    QTest::newRow("--hidden") << QStringList{QStringLiteral("--hidden")}
                              << QStringList{QStringLiteral(".hidden/x1.txt")} + plain;
    // The option may be repeated. A pattern with a slash counts from the searched folder:
    // Backups/old goes, while keep/Backups/old stays.
    QTest::newRow("--exclude twice") << QStringList{QStringLiteral("--exclude"),
                                                    QStringLiteral("node_modules"),
                                                    QStringLiteral("--exclude"),
                                                    QStringLiteral("Backups/old")}
                                     << QStringList{QStringLiteral("a x.txt"),
                                                    QStringLiteral("keep/Backups/old/x5.txt"),
                                                    QStringLiteral("keep/x3.txt")};
    // "*e*" matches the folders .hidden, node_modules and keep, and all below them goes too,
    // including keep/Backups. "Backups" and "old" have no "e", so x4.txt remains even though
    // --hidden opens the dot folder.
    QTest::newRow("--exclude=pattern with --hidden")
        << QStringList{QStringLiteral("--exclude=*e*"), QStringLiteral("--hidden")}
        << QStringList{QStringLiteral("Backups/old/x4.txt"), QStringLiteral("a x.txt")};
}

void TestCommandLine::walkRules()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    TempTree tree;
    writeRulesTree(tree);
    // A doubled separator and a "./" part in the folder given are not printed.
    const Result result =
        runProgram(QStringList{QStringLiteral("--find"), QStringLiteral("x"), QStringLiteral("--recurse"),
                               tree.path() + QStringLiteral("//./")} +
                   options);
    QCOMPARE(result.code, 0);
    QCOMPARE(result.err, QByteArray());
    QVERIFY2(!result.out.contains("//") && !result.out.contains("/./"), result.out.constData());
    // Compared as lists, so a file printed twice would fail.
    QCOMPARE(printedBelow(result.out, tree.path()), expected);
}

// A tmpfs mounted in a mount namespace of the program's own (the unshare command).
void TestCommandLine::oneFileSystemLeavesOutAMount()
{
    if (geteuid() != 0)
        QSKIP("mounting a file system needs root");
    TempTree tree;
    writeRulesTree(tree);
    tree.mkdir(QStringLiteral("mnt"));
    // Each call has a mount namespace of its own, private so that the mount does not reach the
    // rest of the system, and gone when the program ends. The script mounts over mnt, creates
    // x6.txt there and shifts the tree's path away, so that "$@" holds just the program's
    // arguments. A failed mount ends with 99.
    const auto run = [&](const QStringList &options) {
        QProcess process;
        process.start(
            QStringLiteral("unshare"),
            QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                        QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QStringLiteral("mount -t tmpfs none \"$1/mnt\" || exit 99; : > \"$1/mnt/x6.txt\"; "
                                       "shift; exec \"$0\" \"$@\""),
                        QStringLiteral(NEMBREL_PROGRAM), tree.path(), QStringLiteral("--find"),
                        QStringLiteral("x"), QStringLiteral("--recurse")} +
                options + QStringList{tree.path()});
        process.waitForFinished(120000);
        return std::make_pair(process.exitCode(), process.readAllStandardOutput());
    };
    // The run without the option is the control, and its failure shows that the mount could not be
    // set up.
    const auto [plainCode, plainOut] = run({});
    if (plainCode != 0)
        QSKIP("no mount namespace of its own can be made here");
    // The mounted file must be found here, or its absence below would prove nothing.
    QVERIFY2(printedBelow(plainOut, tree.path()).contains(QStringLiteral("mnt/x6.txt")),
             plainOut.constData());
    for (const QString &option : {QStringLiteral("-x"), QStringLiteral("--one-file-system")}) {
        const auto [code, out] = run({option});
        QCOMPARE(code, 0);
        QVERIFY2(!printedBelow(out, tree.path()).contains(QStringLiteral("mnt/x6.txt")), out.constData());
        // Exactly one record fewer, six down to five: the rest of the tree is still searched.
        QCOMPARE(printedBelow(out, tree.path()).size(), printedBelow(plainOut, tree.path()).size() - 1);
    }
}

// The rights that override file permissions are taken from the program (setpriv), so that
// the folders closed to it stay closed also when the tests run as root.
void TestCommandLine::unreadFoldersAreNamed()
{
    TempTree tree;
    writeRulesTree(tree);
    tree.write(QStringLiteral("closed/x7.txt"));
    // The line break in the folder's name tests that a message stays on one line.
    tree.write(QStringLiteral("keep/shut\nin/x8.txt"));
    const QString closed = tree.file(QStringLiteral("closed"));
    const QString shut = tree.file(QStringLiteral("keep/shut\nin"));
    QVERIFY(QFile::setPermissions(closed, {}));
    QVERIFY(QFile::setPermissions(shut, {}));
    // Declared after the tree, so it runs before the tree is destroyed, also when a check leaves
    // the test early. An ordinary user could not empty a folder that is still closed.
    const auto reopen = qScopeGuard([&] {
        for (const QString &folder : {closed, shut})
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    QProcess process;
    // Root's rights to pass over file permissions are capabilities. Taken out of the bounding set,
    // they are not regained when setpriv executes the program.
    process.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--bounding-set=-dac_override,-dac_read_search,-fowner"),
                   QStringLiteral(NEMBREL_PROGRAM), QStringLiteral("--find"), QStringLiteral("x"),
                   QStringLiteral("--recurse"), tree.path()});
    QVERIFY(process.waitForFinished(120000));
    const QByteArray err = process.readAllStandardError();
    // Success without a message means that nothing was refused, so there is nothing to test.
    if (process.exitCode() == 0 && err.isEmpty())
        QSKIP("the folders can still be read: these rights cannot be dropped here");
    // Code 1, although the records of the readable folders are still printed.
    QCOMPARE(process.exitCode(), 1);
    // One line a folder, its path escaped as the records' paths are; the rest is printed.
    QCOMPARE(err, QFile::encodeName(QStringLiteral("Cannot read folder: %1\nCannot read folder: %2\n")
                                        .arg(closed, tree.file(QStringLiteral("keep/shut\\nin")))));
    // The same five files as in a plain walk: x7.txt and x8.txt lie in the closed folders and
    // x1.txt in a dot folder.
    QCOMPARE(printedBelow(process.readAllStandardOutput(), tree.path()).size(), 5);
}

// Each row puts something other than a regular file where the program looks for its cache.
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
    // The folder inside XDG_CACHE_HOME in which the program keeps its cache files.
    const QString directory = cacheHome.mkdir(QStringLiteral("Nembrel"));
    // Worked out with the program's own functions. The arguments must fit the search run below;
    // otherwise the obstacle would lie under a name the program does not open, and the test would
    // pass without testing anything.
    const QString path =
        WalkCacheFilePath(directory, SearchFolderBytes(JoinPath(tree.path(), QStringLiteral("*.*"))), true);
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == "link")
        QVERIFY(QFile::link(tree.file(QStringLiteral("top.txt")), path));
    else
        QVERIFY(QDir().mkpath(path));
    // Shared by both runs, so that their outputs can be compared byte for byte.
    const QStringList arguments{QStringLiteral("--find"), QStringLiteral("txt"), QStringLiteral("--recurse"),
                                tree.path()};
    const Result fresh = runProgram(arguments, cacheHome.path());
    QCOMPARE(fresh.code, 0);
    // top.txt and a/alpha.txt; beta.pdf has no "txt" in its name.
    QCOMPARE(fresh.out.count('\n'), 2);
    // At once, with what a fresh walk finds: a pipe would otherwise keep it waiting for a writer.
    const Result cached =
        runProgram(arguments + QStringList{QStringLiteral("--cached")}, cacheHome.path(), 20000);
    // A run stuck on the pipe would be ended after 20 seconds and leave -1 here.
    QCOMPARE(cached.code, 0);
    QCOMPARE(cached.out, fresh.out);
    // The obstacle is passed over without a message.
    QCOMPARE(cached.err, QByteArray());
}

// Runs the tests under a QCoreApplication, so the test program needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
