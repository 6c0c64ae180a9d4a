/*
 * Tests the folder walk on real trees made in temporary folders, comparing the list of hits, the
 * counters and the flags it leaves behind with values worked out by hand or by a second, plain
 * walk. Most tests go through RunWalk or walkWith, which fill in a request and return the outcome;
 * those that need a hook, a cancel flag or the counters build the request and the control
 * themselves and call SearchFolder. The last two drive TSearchRunner, where results arrive by
 * signal and need a running event loop. Each test makes its own tree, but the mount table reader
 * and the descriptor limit belong to the whole process, so the tests that change them put them
 * back.
 */
#include "FolderRights.h"
#include "SearchTestHelpers.h"
#include "TempTree.h"

#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "search/FileTimes.h"
#include "search/TSearchRunner.h"
#include "search/WalkRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// QtTest runs each private slot as a test, except that a slot ending in _data runs first and fills
// the table its partner reads with QFETCH, once per row. A column name or type that differs
// between the two fails at run time, not when compiling. The class has no fields, so no result
// passes from one test to another.
class TestSearchFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matching_data();
    void matching();
    void marketplaceFilter_data();
    void marketplaceFilter();
    void walkRules_data();
    void walkRules();
    void itemDataFolderAsSearchFolder();
    void enteredFolders_data();
    void enteredFolders();
    void virtualFileSystemsAreLeftOut_data();
    void virtualFileSystemsAreLeftOut();
    void oneFileSystemLeavesOutMounts();
    void searchFolderPathIsTidied();
    void agreesWithAReferenceWalk_data();
    void agreesWithAReferenceWalk();
    void walkOrderIsFolderThenSubfolders();
    void helperThreadsGiveTheSameList();
    void nonUtf8NameIsListed();
    void searchTextMatchesBytes_data();
    void searchTextMatchesBytes();
    void deepTreeIsFoundInFull();
    void fewDescriptorsStillFindEverything();
    void vanishedFileIsLeftOut();
    void unreadableFolderIsSkipped();
    void unreadableSearchFolder_data();
    void unreadableSearchFolder();
    void associatedDataFlags();
    void timeModes();
    void archiveHit();
    void cancelledWalkListsNothing();
    void progressCounts();
    void runnerDeliversOnlyTheNewestSearch();
    void runnerCancelDeliversNothing();
};

namespace
{

// Most names are here for one rule: "banana" holds "ana" twice, "Bali trip.jpg" holds "ali "
// inside a word, "É.txt" has a letter outside ASCII. The whole list is also the expected result
// for an empty text, so a new name must be checked against the rows of both matching_data and
// marketplaceFilter_data.
const QStringList kFlatNames = {
    QStringLiteral("Bali trip.jpg"),
    QStringLiteral("Bali.jpg"),
    QStringLiteral("REPORT.PDF"),
    QStringLiteral("É.txt"),
    QStringLiteral("banana"),
    QStringLiteral("ebay invoice.pdf"),
    QStringLiteral("aliexpress order.txt"),
    QStringLiteral(".hidden.txt"),
    QStringLiteral("amazon.txt"),
};

// Sets the time without writing, so that nothing flushed later moves it again.
void setModified(const QString &path, const QDateTime &when)
{
    // ReadWrite opens the file without emptying it, and setFileTime works only on an open file. A
    // failing QVERIFY leaves just this helper: the test is marked as failed, but its caller runs
    // on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

void writeFlatTree(TempTree &tree)
{
    for (const QString &name : kFlatNames)
        tree.write(name, "x");
}

// Creates a file whose name is given as bytes, relative to an open folder.
bool createAt(int folderFd, const QByteArray &name)
{
    // The name goes to the system as it is, so bytes that are not valid UTF-8 can be used, and the
    // length of the path down to the folder does not matter. Without O_EXCL, a file that is
    // already there counts as success.
    const int fd = ::openat(folderFd, name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Which of two subfolders the folder's listing gives first.
QByteArray listedFirst(int folderFd, const char *a, const char *b)
{
    // Opening "." gives a descriptor with a read position of its own, so reading the list does not
    // move folderFd. The DIR takes that descriptor over and closedir closes it, while folderFd
    // stays the caller's. If the open fails, fdopendir gets -1 and returns null, and the result is
    // empty.
    DIR *dir = ::fdopendir(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QByteArray first;
    while (const dirent *entry = dir ? ::readdir(dir) : nullptr)
        if (qstrcmp(entry->d_name, a) == 0 || qstrcmp(entry->d_name, b) == 0) {
            // The bytes are copied here because d_name belongs to the DIR and is gone after
            // closedir.
            first = entry->d_name;
            break;
        }
    if (dir)
        ::closedir(dir);
    return first;
}

// A chain of folders of the given depth below root, built relative to
// descriptors (its paths are far longer than PATH_MAX). Each level holds a file
// "f<level>.txt". Plain, the chain is "d/d/d/…". Wide, each level has the
// subfolders "d" and "e", and the chain goes on in the one listed first, so a
// one-thread walk comes back to every level for the other. False on failure.
bool buildChain(const QString &root, int depth, bool wide)
{
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // At the start of each pass fd is the folder of the level before, beginning with root. A plain
    // chain of depth 3 becomes d/f1.txt, d/d/f2.txt and d/d/d/f3.txt. Root gets no file, nor does
    // the subfolder the chain does not go on in, so there are as many files as levels.
    for (int level = 1; fd >= 0 && level <= depth; ++level) {
        if (::mkdirat(fd, "d", 0755) != 0 || (wide && ::mkdirat(fd, "e", 0755) != 0)) {
            ::close(fd);
            return false;
        }
        const QByteArray next = wide ? listedFirst(fd, "d", "e") : QByteArray("d");
        // If neither subfolder was listed, next is empty and nextFd becomes -1. That ends the loop
        // by its own condition, and the check after it turns this into false.
        const int nextFd =
            next.isEmpty() ? -1 : ::openat(fd, next.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        // The upper level is closed before the lower one takes its place, so the chain needs only
        // a few descriptors at a time, whatever its depth.
        fd = nextFd;
        if (fd >= 0 && !createAt(fd, "f" + QByteArray::number(level) + ".txt")) {
            ::close(fd);
            return false;
        }
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Removes a tree whatever its depth (Qt's removal works by paths, which a deep tree outgrows).
void removeTree(const QString &folder)
{
    // execute waits until rm has ended, so the tree has been dealt with when this returns. The
    // exit status is not passed on, so a caller cannot tell whether everything went.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), folder});
}

} // namespace

void TestSearchFolder::matching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QStringList all = kFlatNames;
    // Lists are compared element by element, so the order counts. Sorting by QString's order puts
    // ".hidden.txt" first and "É.txt" last.
    std::sort(all.begin(), all.end());
    QTest::newRow("empty text lists everything") << QString() << all;
    // The blank is part of the text: "Bali.jpg" has a full stop after "ali" and "aliexpress
    // order.txt" has an "e", so only "Bali trip.jpg" is left.
    QTest::newRow("trailing blank counts")
        << QStringLiteral("ali ") << QStringList{QStringLiteral("Bali trip.jpg")};
    QTest::newRow("leading blank counts")
        << QStringLiteral(" trip") << QStringList{QStringLiteral("Bali trip.jpg")};
    QTest::newRow("ascii case ignored")
        << QStringLiteral("report") << QStringList{QStringLiteral("REPORT.PDF")};
    // Only ASCII letters are folded, so "é" does not find "É.txt", while the next row finds it
    // with the very same letter.
    QTest::newRow("accented case kept") << QStringLiteral("é") << QStringList{};
    QTest::newRow("accented exact") << QStringLiteral("É") << QStringList{QStringLiteral("É.txt")};
    // "ana" begins in "banana" at the second and at the fourth letter, yet the file must be listed
    // once.
    QTest::newRow("one hit per file") << QStringLiteral("ana") << QStringList{QStringLiteral("banana")};
    QTest::newRow("hidden file listed")
        << QStringLiteral(".hid") << QStringList{QStringLiteral(".hidden.txt")};
    // The star is an ordinary character here. Taken as a wildcard, "b*a" would match "banana".
    QTest::newRow("no wildcards") << QStringLiteral("b*a") << QStringList{};
    QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
}

void TestSearchFolder::matching()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TempTree tree;
    writeFlatTree(tree);
    const SearchOutcome outcome = RunWalk(tree.path(), text, false);
    QCOMPARE(RelativeHits(outcome, tree.path()), expected);
    QVERIFY(!outcome.cancelled);
    QVERIFY(outcome.error.isEmpty());
}

void TestSearchFolder::marketplaceFilter_data()
{
    // The filter goes through the table as an int and is cast back in the test, so the enum needs
    // no meta type of its own.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("expected");
    // "Bali trip" holds "ALI " inside a word only: no marketplace item.
    QTest::newRow("both") << int(MarketplaceFilter::Both)
                          << QStringList{QStringLiteral("aliexpress order.txt"), QStringLiteral("ebay invoice.pdf")};
    QTest::newRow("ebay") << int(MarketplaceFilter::Ebay) << QStringList{QStringLiteral("ebay invoice.pdf")};
    QTest::newRow("ali") << int(MarketplaceFilter::Ali) << QStringList{QStringLiteral("aliexpress order.txt")};
}

void TestSearchFolder::marketplaceFilter()
{
    QFETCH(int, filter);
    QFETCH(QStringList, expected);
    TempTree tree;
    writeFlatTree(tree);
    // The text is empty and so matches every name, which leaves the filter alone to decide what is
    // listed.
    QCOMPARE(RelativeHits(RunWalk(tree.path(), QString(), false, MarketplaceFilter(filter)), tree.path()),
             expected);
}

void TestSearchFolder::walkRules_data()
{
    QTest::addColumn<bool>("recurse");
    QTest::addColumn<QStringList>("expected");
    // "filelink.txt" is listed because its target is a file. If links to folders were followed,
    // "sublink/b.txt" would show up as well.
    QTest::newRow("recurse") << true
                             << QStringList{QStringLiteral("a.txt"), QStringLiteral("filelink.txt"),
                                            QStringLiteral("sub/b.txt"), QStringLiteral("sub/deeper/f.txt")};
    QTest::newRow("recurse off") << false
                                 << QStringList{QStringLiteral("a.txt"), QStringLiteral("filelink.txt")};
}

// Item data folders in any case, dot folders, links to folders (a loop among
// them), dangling links and pipes are neither walked nor listed.
void TestSearchFolder::walkRules()
{
    QFETCH(bool, recurse);
    QFETCH(QStringList, expected);
    TempTree tree;
    tree.write(QStringLiteral("a.txt"));
    tree.write(QStringLiteral("sub/b.txt"));
    tree.write(QStringLiteral("sub/deeper/f.txt"));
    tree.write(QStringLiteral(".dotdir/c.txt"));
    tree.write(QStringLiteral("___itemdata___/d.txt"));
    tree.write(QStringLiteral("sub/___ItemData___/e.txt"));
    tree.write(QStringLiteral("sub/deeper/___ITEMDATA___/g.txt"));
    // This link leads back to the top of the tree, so a walk that followed it would find
    // loop/a.txt, loop/loop/a.txt and so on.
    QVERIFY(QFile::link(tree.path(), tree.file(QStringLiteral("loop"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("sub")), tree.file(QStringLiteral("sublink"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("a.txt")), tree.file(QStringLiteral("filelink.txt"))));
    // Nothing in the tree is called "missing", so this link has no target. The name would match
    // the empty text; what keeps it out is that there is no file behind it.
    QVERIFY(QFile::link(tree.file(QStringLiteral("missing")), tree.file(QStringLiteral("dangling.txt"))));
    // Only its type keeps the pipe out of the list, as its name looks like that of any text file.
    // A walk that opened it to read could also block, since a pipe waits for a writer.
    QCOMPARE(mkfifo(QFile::encodeName(tree.file(QStringLiteral("pipe.txt"))).constData(), 0600), 0);
    QCOMPARE(RelativeHits(RunWalk(tree.path(), QString(), recurse), tree.path()), expected);
}

namespace
{

// Runs one recursive walk on the calling thread's time and returns its outcome. The rules callback
// comes last, just before the walk, so it may change any field, the defaults set here included. It
// is not kept after the return, so lambdas that capture by reference are fine.
SearchOutcome walkWith(const QString &folder, const std::function<void(SearchRequest &)> &rules,
                       int threads = 2)
{
    SearchRequest request;
    request.patternPath = JoinPath(folder, QStringLiteral("*.*"));
    request.recurse = true;
    request.threads = threads;
    rules(request);
    SearchControl control;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    return outcome;
}

// A mount table of the system's with some folders of the test's added, of the given types.
QByteArray mountTableWith(const QList<QPair<QString, QByteArray>> &mounts)
{
    // Appending to the real table keeps the mounts the temporary folder itself lies on. If the
    // file cannot be opened, the table consists of the added lines alone.
    QFile system(QStringLiteral("/proc/self/mountinfo"));
    QByteArray table = system.open(QIODevice::ReadOnly) ? system.readAll() : QByteArray();
    int id = 9000;
    for (const auto &[path, type] : mounts) {
        // Mount points are given with links resolved, so the path has to be canonical to be
        // comparable. canonicalFilePath is empty for a path that does not exist, so the folder
        // must be made before this is called.
        QByteArray point = QFile::encodeName(QFileInfo(path).canonicalFilePath());
        // Blanks separate the fields of a line, so a blank inside a path is written as \040:
        // "mounted here" becomes "mounted\040here". Left as it is, it would shift the fields after
        // it.
        point.replace(" ", "\\040");
        // The type stands after the lone "-", followed by source and options. The id counts up
        // from 9000, so the added lines differ from one another.
        table += QByteArray::number(id++) + " 1 0:999 / " + point + " rw - " + type + " none rw\n";
    }
    return table;
}

} // namespace

void TestSearchFolder::enteredFolders_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("exclude");
    QTest::addColumn<QStringList>("expected");
    // Kept in sorted order, as the rows only take entries away and the rest is compared in order.
    // It has to hold the same paths as the files written in enteredFolders.
    const QStringList everything{QStringLiteral(".config/y.txt"),
                                 QStringLiteral(".git/x.txt"),
                                 QStringLiteral("Backups/new/d.txt"),
                                 QStringLiteral("Backups/old/c.txt"),
                                 QStringLiteral("a.txt"),
                                 QStringLiteral("node_modules/z.txt"),
                                 QStringLiteral("old.bak/b.txt"),
                                 QStringLiteral("src/Backups/old/e.txt"),
                                 QStringLiteral("src/node_modules/w.txt"),
                                 QStringLiteral("src/s.txt")};
    // Drops the paths that begin with one of the given strings. The comparison is by characters
    // from the start of the path, so "." takes out both .config and .git, while "node_modules"
    // leaves src/node_modules/w.txt in; rows that mean both must name both.
    auto without = [&](const QStringList &gone) {
        QStringList kept;
        for (const QString &path : everything)
            if (!std::any_of(gone.begin(), gone.end(), [&](const QString &g) { return path.startsWith(g); }))
                kept.append(path);
        return kept;
    };
    QTest::newRow("dot folders left out") << false << QStringList() << without({QStringLiteral(".")});
    QTest::newRow("hidden folders") << true << QStringList() << everything;
    QTest::newRow("a name, at any depth")
        << false << QStringList{QStringLiteral("node_modules")}
        << without({QStringLiteral("."), QStringLiteral("node_modules"), QStringLiteral("src/node_modules")});
    QTest::newRow("a dot name with hidden folders")
        << true << QStringList{QStringLiteral(".git")} << without({QStringLiteral(".git")});
    QTest::newRow("a pattern") << false << QStringList{QStringLiteral("*.bak")}
                               << without({QStringLiteral("."), QStringLiteral("old.bak")});
    // An entry with a slash inside counts from the search folder, not at any depth: Backups/old
    // goes, but src/Backups/old/e.txt stays.
    QTest::newRow("a path below the search folder")
        << false << QStringList{QStringLiteral("Backups/old")}
        << without({QStringLiteral("."), QStringLiteral("Backups/old")});
    // The slashes at both ends change nothing. The star stands for one folder name below src, so
    // src/Backups and src/node_modules go, while src itself is still entered and src/s.txt listed.
    QTest::newRow("a path with a closing slash and a pattern")
        << false << QStringList{QStringLiteral("/src/*/")}
        << without({QStringLiteral("."), QStringLiteral("src/Backups"), QStringLiteral("src/node_modules")});
    // The blanks around " old.bak " are cut off before comparing, and the empty entry leaves out
    // nothing. Excluding "src" takes everything below it along.
    QTest::newRow("several, blanks ignored")
        << false << QStringList{QStringLiteral(" old.bak "), QString(), QStringLiteral("src")}
        << without({QStringLiteral("."), QStringLiteral("old.bak"), QStringLiteral("src")});
}

// The folders a walk enters, by its rules; the left-out ones are not listed (so not watched) either.
void TestSearchFolder::enteredFolders()
{
    QFETCH(bool, hidden);
    QFETCH(QStringList, exclude);
    QFETCH(QStringList, expected);
    TempTree tree;
    for (const QString &path : {QStringLiteral("a.txt"), QStringLiteral(".git/x.txt"),
                                QStringLiteral(".config/y.txt"), QStringLiteral("node_modules/z.txt"),
                                QStringLiteral("src/s.txt"), QStringLiteral("src/node_modules/w.txt"),
                                QStringLiteral("old.bak/b.txt"), QStringLiteral("Backups/old/c.txt"),
                                QStringLiteral("Backups/new/d.txt"), QStringLiteral("src/Backups/old/e.txt")})
        tree.write(path);
    const SearchOutcome outcome = walkWith(tree.path(), [&](SearchRequest &request) {
        request.hiddenFolders = hidden;
        request.excludeFolders = exclude;
    });
    QCOMPARE(RelativeHits(outcome, tree.path()), expected);
    // A folder passes if some expected file lies below it, so a left-out folder that was still
    // recorded would fail, even though none of its files were listed. The search folder itself
    // leaves an empty remainder, which any path begins with.
    for (const QString &folder : outcome.folders) {
        const QString relative = folder.mid(AddTrailingSeparator(tree.path()).size());
        QVERIFY2(std::any_of(expected.begin(), expected.end(),
                             [&](const QString &hit) { return hit.startsWith(relative); }),
                 qPrintable(folder));
    }
}

void TestSearchFolder::virtualFileSystemsAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("entered");
    // The type serves as the name of the row too, so a failure shows which file system it
    // concerns. These hold what the kernel presents as files rather than stored ones; the two rows
    // after the loop are types with ordinary files and must be entered.
    for (const char *type :
         {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "debugfs", "tracefs", "securityfs",
          "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc", "efivarfs"})
        QTest::newRow(type) << QByteArray(type) << false;
    QTest::newRow("tmpfs") << QByteArray("tmpfs") << true;
    QTest::newRow("ext4") << QByteArray("ext4") << true;
}

// Mount points are taken from the mount table, which the test replaces: a folder of
// the tree is listed there as mounted with the file system type of the row.
void TestSearchFolder::virtualFileSystemsAreLeftOut()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, entered);
    TempTree tree;
    tree.write(QStringLiteral("a.txt"));
    tree.write(QStringLiteral("mounted here/inside.txt"));
    tree.write(QStringLiteral("mounted here/sub/deeper.txt"));
    // The guard is made before the table is replaced and runs however the function is left, also
    // when a QCOMPARE returns early. Otherwise the table of this row would still be in force for
    // the tests that follow.
    const auto restore = qScopeGuard([] { WalkRules::setMountTable({}); });
    const QByteArray table = mountTableWith({{tree.file(QStringLiteral("mounted here")), type}});
    // The lambda holds its own copy of the table, because the reader is stored and called later,
    // during the walks.
    WalkRules::setMountTable([table] { return table; });
    const QStringList all{QStringLiteral("a.txt"), QStringLiteral("mounted here/inside.txt"),
                          QStringLiteral("mounted here/sub/deeper.txt")};
    // The folder is really an ordinary one on the same file system as the rest, so the walk can
    // know its type only from the table. For "proc" just a.txt is left; for "tmpfs" all three
    // files are found.
    QCOMPARE(RelativeHits(walkWith(tree.path(), [](SearchRequest &) {}), tree.path()),
             entered ? all : QStringList{QStringLiteral("a.txt")});
    // A search folder on such a file system is searched, below it as well.
    const QString inside = tree.file(QStringLiteral("mounted here"));
    QCOMPARE(RelativeHits(walkWith(inside, [](SearchRequest &) {}), inside),
             (QStringList{QStringLiteral("inside.txt"), QStringLiteral("sub/deeper.txt")}));
    // ... and so is a folder below one.
    const QString sub = tree.file(QStringLiteral("mounted here/sub"));
    QCOMPARE(RelativeHits(walkWith(sub, [](SearchRequest &) {}), sub),
             QStringList{QStringLiteral("deeper.txt")});
}

// A tmpfs mounted in a mount namespace of a child's own: the child walks and tells
// by its exit status what it found.
void TestSearchFolder::oneFileSystemLeavesOutMounts()
{
    if (geteuid() != 0)
        QSKIP("mounting a file system needs root");
    TempTree tree;
    tree.write(QStringLiteral("a.txt"));
    tree.write(QStringLiteral("plain/b.txt"));
    // The empty folder is made before the fork, so it exists in the parent's view too. The parent
    // goes on seeing it empty, whatever the child mounts on it.
    const QString mountPoint = tree.mkdir(QStringLiteral("mnt"));
    const QString folder = tree.path();
    const pid_t child = fork();
    QVERIFY(child >= 0);
    // Every way out of this block is _exit, which skips destructors and exit handlers. With a
    // plain return, the child would go on as a second test run and would also destroy its copy of
    // tree while the parent still uses the folder.
    if (child == 0) {
        // Where mounts are shared, a new namespace alone would still pass the tmpfs on to the
        // parent's. Marking everything from "/" down as private stops that, and so it has to come
        // before the mount below. The mount then vanishes with the child, and nobody has to
        // unmount it.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(10);
        if (mount("none", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, nullptr) != 0)
            _exit(11);
        QFile file(mountPoint + QStringLiteral("/c.txt"));
        if (!file.open(QIODevice::WriteOnly))
            _exit(12);
        file.close();
        const QStringList all{QStringLiteral("a.txt"), QStringLiteral("mnt/c.txt"),
                              QStringLiteral("plain/b.txt")};
        const QStringList same{QStringLiteral("a.txt"), QStringLiteral("plain/b.txt")};
        // Without the rule the walk crosses into the tmpfs and finds c.txt. This has to hold
        // first, or the next walk, which expects c.txt to be absent, would prove nothing.
        if (RelativeHits(walkWith(
                             folder, [](SearchRequest &) {}, 1),
                         folder) != all)
            _exit(20);
        if (RelativeHits(walkWith(
                             folder, [](SearchRequest &r) { r.oneFileSystem = true; }, 1),
                         folder) != same)
            _exit(21);
        // From inside the mount, its own file system is the one stayed on.
        if (RelativeHits(walkWith(
                             mountPoint, [](SearchRequest &r) { r.oneFileSystem = true; }, 1),
                         mountPoint) != QStringList{QStringLiteral("c.txt")})
            _exit(22);
        _exit(0);
    }
    int status = 0;
    // Waiting also collects the child, so none is left behind. A child killed by a signal has no
    // exit status, which is why WIFEXITED is checked before the status is read.
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    // 10 and 11 mean that the system refused the namespace or the mount, as it may do inside a
    // container even for root, so the test is skipped. Other codes are failures and name the step:
    // 12 creating the file, 20 the plain walk, 21 the walk kept to one file system, 22 the walk
    // from inside the mount.
    if (code == 10 || code == 11)
        QSKIP("no mount namespace of its own can be made here");
    QCOMPARE(code, 0);
}

// Doubled separators and "." parts are not part of the paths the hits carry; links stay as they are.
void TestSearchFolder::searchFolderPathIsTidied()
{
    TempTree tree;
    tree.write(QStringLiteral("sub/x.txt"));
    QVERIFY(QFile::link(tree.file(QStringLiteral("sub")), tree.file(QStringLiteral("link"))));
    const QString messy = tree.path() + QStringLiteral("//./link/.//");
    const SearchOutcome outcome = walkWith(messy, [](SearchRequest &) {});
    QCOMPARE(outcome.hits.size(), size_t(1));
    // The search folder may itself be a link and is then followed, unlike links met on the way
    // down. The hit keeps the name "link" and does not switch to the target's "sub".
    QCOMPARE(HitPath(outcome.hits.front()), tree.path() + QStringLiteral("/link/x.txt"));
    // ".." stays, because cutting "c/.." would lead to another folder if c were a link. A closing
    // slash is kept as a single one.
    QCOMPARE(TidyFolderPath("a//b/./c/../d/"), QByteArray("a/b/c/../d/"));
    // Something has to remain to name the folder: "./" becomes "." instead of nothing, and "//"
    // below keeps the slash of the root.
    QCOMPARE(TidyFolderPath("./"), QByteArray("."));
    QCOMPARE(TidyFolderPath("//"), QByteArray("/"));
}

void TestSearchFolder::itemDataFolderAsSearchFolder()
{
    TempTree tree;
    tree.write(QStringLiteral("___ItemData___/note.txt"));
    tree.write(QStringLiteral("___ItemData___/sub/x.txt"));
    // The rule covers the starting folder too, even though it was asked for by name. The second
    // call makes sure that a closing slash does not hide the name from the comparison.
    QVERIFY(RunWalk(tree.file(QStringLiteral("___ItemData___")), QString(), true).hits.empty());
    QVERIFY(RunWalk(tree.file(QStringLiteral("___ItemData___/")), QString(), true).hits.empty());
}

// The same rules written plainly with QDir: files (links to files included,
// dangling links, pipes and devices excluded), hidden ones too; subfolders that
// are not links, do not begin with a full stop and are not item data folders.
static void referenceWalk(const QString &folder, const QString &upperText, bool recurse, QStringList &hits)
{
    // Appends to hits as it goes down, the files of a folder before those of its subfolders, in
    // QDir's order; the caller sorts. upperText must already have gone through AsciiUpper, since
    // only the file names are folded here.
    const QDir dir(folder);
    // Without QDir::System, QDir leaves out pipes, devices and links without a target, while a
    // link to a file counts as a file. That is what makes this filter match the rules of the walk.
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden))
        if (AsciiUpper(file.fileName()).contains(upperText))
            hits.append(file.filePath());
    if (!recurse)
        return;
    // QDir::Dirs includes links to folders, so these are sorted out by hand; "x/y/back" would
    // otherwise lead round without end. NoDotAndDotDot is needed for the same reason, as Hidden
    // would bring in "." and "..".
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!sub.isSymLink() && !sub.fileName().startsWith(QLatin1Char('.')) &&
            AsciiUpper(sub.fileName()) != QLatin1String("___ITEMDATA___"))
            referenceWalk(sub.filePath(), upperText, recurse, hits);
}

void TestSearchFolder::agreesWithAReferenceWalk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("recurse");
    // Eight texts, each flat and recursive, give 16 rows. Every text occurs in a name at the top
    // of the tree, so the flat rows have hits as well; a new text must do so too, or the check for
    // an empty reference list fails.
    for (const QString &text :
         {QString(), QStringLiteral("a"), QStringLiteral("ali "), QStringLiteral("é"), QStringLiteral("É"),
          QStringLiteral(".txt"), QStringLiteral(" "), QStringLiteral("日本")})
        for (bool recurse : {false, true})
            QTest::addRow("'%s' %s", qPrintable(text), recurse ? "recurse" : "flat") << text << recurse;
}

void TestSearchFolder::agreesWithAReferenceWalk()
{
    QFETCH(QString, text);
    QFETCH(bool, recurse);
    TempTree tree;
    const QStringList names = {
        QStringLiteral("Bali trip.jpg"), QStringLiteral("bali.JPG"),      QStringLiteral("café.txt"),
        QStringLiteral("CAFÉ.TXT"),      QStringLiteral(".hidden a.txt"), QStringLiteral("日本語 a.txt"),
        QStringLiteral("  spaced  "),    QStringLiteral("a.b.c"),         QStringLiteral("no-ext")};
    const QStringList folders = {QString(),
                                 QStringLiteral("sub a/"),
                                 QStringLiteral("sub a/deep é/"),
                                 QStringLiteral(".dot/"),
                                 QStringLiteral("___itemdata___/"),
                                 QStringLiteral("x/___ItemData___/"),
                                 QStringLiteral("x/y/")};
    // Nine names in seven folders make 63 files, many of which must not be listed. The same names
    // stand in walked and in skipped folders, so a wrongly entered folder shows up in the result.
    for (const QString &folder : folders)
        for (const QString &name : names)
            tree.write(folder + name);
    // The link points to x from inside x/y, so following it would go round in a loop. The link to
    // a file below is expected under its own name, "x/link a.txt".
    QVERIFY(QFile::link(tree.file(QStringLiteral("x")), tree.file(QStringLiteral("x/y/back"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("no-ext")), tree.file(QStringLiteral("x/link a.txt"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("none")), tree.file(QStringLiteral("x/dangling a.txt"))));
    QCOMPARE(mkfifo(QFile::encodeName(tree.file(QStringLiteral("sub a/fifo a.txt"))).constData(), 0600), 0);

    QStringList expected;
    referenceWalk(tree.path(), AsciiUpper(text), recurse, expected);
    // Cuts off the tree's path and the slash after it, to get the relative form RelativeHits
    // returns. This relies on tree.path() having no slash at its end.
    for (QString &path : expected)
        path = path.mid(tree.path().size() + 1);
    std::sort(expected.begin(), expected.end());
    // Two empty lists would agree without showing anything, so the reference must have found at
    // least one file.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(RelativeHits(RunWalk(tree.path(), text, recurse), tree.path()), expected);
}

void TestSearchFolder::walkOrderIsFolderThenSubfolders()
{
    TempTree tree;
    // Each pass adds three files, 15 in all: five at the top and a pair of "mid" and "low" in each
    // of the five branches.
    for (int i = 0; i < 5; ++i) {
        tree.write(QStringLiteral("top%1.txt").arg(i));
        tree.write(QStringLiteral("s%1/mid.txt").arg(i));
        tree.write(QStringLiteral("s%1/t/low.txt").arg(i));
    }
    const SearchOutcome outcome = RunWalk(tree.path(), QString(), true);
    QCOMPARE(outcome.hits.size(), size_t(15));
    for (size_t i = 0; i < 5; ++i)
        QVERIFY2(outcome.hits[i].filename().startsWith(QLatin1String("top")),
                 qPrintable(outcome.hits[i].filename()));
    // Depth-first: every folder's "low" directly follows its "mid".
    for (size_t i = 5; i < 15; i += 2) {
        QCOMPARE(outcome.hits[i].filename(), QStringLiteral("mid.txt"));
        QCOMPARE(outcome.hits[i + 1].filename(), QStringLiteral("low.txt"));
        // filepath ends in a slash, so adding "t/" to ".../s0/" gives ".../s0/t/". This ties each
        // "low" to the "mid" of its own branch.
        QCOMPARE(outcome.hits[i + 1].filepath(), outcome.hits[i].filepath() + QStringLiteral("t/"));
    }
}

void TestSearchFolder::helperThreadsGiveTheSameList()
{
    TempTree tree;
    // Each of the 20 folders gets g0 with files 0, 2 and 4 and g1 with files 1 and 3, which makes
    // 100 files in 40 folders for the threads to share.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 5; ++j)
            tree.write(QStringLiteral("f%1/g%2/file%3.txt").arg(i).arg(j % 2).arg(j));
    const SearchOutcome one =
        RunWalk(tree.path(), QStringLiteral("file"), true, MarketplaceFilter::All, true, 1);
    const SearchOutcome three =
        RunWalk(tree.path(), QStringLiteral("file"), true, MarketplaceFilter::All, true, 3);
    QCOMPARE(one.hits.size(), size_t(100));
    QCOMPARE(three.hits.size(), one.hits.size());
    // Compared place by place, so several threads must yield the order of one thread and not just
    // the same set. The file names repeat from folder to folder, hence the whole path is compared.
    for (size_t i = 0; i < one.hits.size(); ++i)
        QCOMPARE(JoinPath(three.hits[i].filepath(), three.hits[i].filename()),
                 JoinPath(one.hits[i].filepath(), one.hits[i].filename()));
}

void TestSearchFolder::nonUtf8NameIsListed()
{
    TempTree tree;
    // The bytes ff and fe do not occur in valid UTF-8. The path is put together as bytes and
    // opened directly, since a QString could not be relied on to carry them through.
    const QByteArray raw = QFile::encodeName(tree.path()) + "/bad\xff\xfe name.txt";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const SearchOutcome outcome = RunWalk(tree.path(), QStringLiteral("name"), false);
    QCOMPARE(outcome.hits.size(), size_t(1));
    // The name for display has the replacement character where the bytes cannot be decoded, with
    // the readable rest unchanged.
    QVERIFY(outcome.hits[0].filename().contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(outcome.hits[0].filename().endsWith(QLatin1String(" name.txt")));
    QVERIFY(outcome.hits[0].datetime().isValid());
}

void TestSearchFolder::searchTextMatchesBytes_data()
{
    QTest::addColumn<QByteArray>("text"); // as the file system's bytes, before upper-casing
    QTest::addColumn<QList<QByteArray>>("expected");
    // The literal is split because "c" is also a hex digit: written in one piece, "\xfccher" would
    // take the "c" into the escape.
    const QByteArray latin = "B\xfc"
                             "cher.txt"; // Latin-1, not valid UTF-8
    const QByteArray replacement = "B\xef\xbf\xbd"
                                   "cher.txt"; // U+FFFD in UTF-8
    // When shown, both names can look the same, with a replacement character after the "B". Each
    // of these rows must still find only one of them, which works only if the bytes are compared
    // and not the text shown.
    QTest::newRow("invalid byte") << QByteArray("\xfc") << QList<QByteArray>{latin};
    QTest::newRow("invalid byte after letters") << QByteArray("b\xfc") << QList<QByteArray>{latin};
    QTest::newRow("replacement character") << QByteArray("\xef\xbf\xbd") << QList<QByteArray>{replacement};
    QTest::newRow("common part") << QByteArray("cher") << QList<QByteArray>{latin, replacement};
}

void TestSearchFolder::searchTextMatchesBytes()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, expected);
    TempTree tree;
    const int fd = ::open(QFile::encodeName(tree.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    QVERIFY(createAt(fd, "B\xfc"
                         "cher.txt"));
    QVERIFY(createAt(fd, "B\xef\xbf\xbd"
                         "cher.txt"));
    ::close(fd);
    const SearchOutcome outcome = RunWalk(tree.path(), FsDecode(text), false);
    QList<QByteArray> names;
    // HitPathBytes gives the path as the file system has it, and the part after the tree's path
    // and its slash is the name to compare. The listing order is up to the file system, so both
    // lists are sorted below.
    for (const tfileinfotype &hit : outcome.hits)
        names.append(HitPathBytes(hit).mid(QFile::encodeName(tree.path()).size() + 1));
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(names, expected);
    // Each hit's path without loss reaches the very file.
    for (const tfileinfotype &hit : outcome.hits) {
        QVERIFY(FsExists(HitPath(hit)));
        // Turning the path into a QString and back must yield the same bytes, or a file with such
        // a name could be listed but not opened.
        QCOMPARE(FsEncode(HitPath(hit)), HitPathBytes(hit));
    }
}

void TestSearchFolder::deepTreeIsFoundInFull()
{
    TempTree tree;
    // Each level adds the two characters "d/", so the deepest folder lies 6000 characters below
    // the tree, while PATH_MAX on Linux is 4096.
    const int depth = 3000;
    const bool built = buildChain(tree.path(), depth, false);
    // Set before built is checked, so a chain that was only half made is removed as well. It is
    // declared after tree and therefore runs before tree is destroyed.
    const auto clean = qScopeGuard([&] { removeTree(tree.path()); });
    QVERIFY(built);
    const SearchOutcome outcome = RunWalk(tree.path(), QStringLiteral(".txt"), true);
    QVERIFY(outcome.error.isEmpty());
    QCOMPARE(outcome.unreadableFolders, qint64(0));
    QCOMPARE(outcome.hits.size(), size_t(depth));
    // The deepest hit lies far past the longest path the system accepts.
    const auto deepest =
        std::find_if(outcome.hits.begin(), outcome.hits.end(), [&](const tfileinfotype &hit) {
            return hit.filename() == QStringLiteral("f%1.txt").arg(depth);
        });
    QVERIFY(deepest != outcome.hits.end());
    // The tree's path, one slash and 3000 times "d/" make its length plus 6001. The full path is
    // kept, though no single system call would accept it.
    QCOMPARE(deepest->filepath().size(), tree.path().size() + 1 + 2 * depth);
    QVERIFY(deepest->datetime().isValid());
}

void TestSearchFolder::fewDescriptorsStillFindEverything()
{
    // Every level has a second subfolder to come back to, so each level
    // wants its descriptor kept; with few to spare, folders are reopened.
    TempTree tree;
    // 300 levels are well over the 128 descriptors allowed below, so one cannot be held open for
    // each level.
    const int depth = 300;
    const bool built = buildChain(tree.path(), depth, true);
    const auto clean = qScopeGuard([&] { removeTree(tree.path()); });
    QVERIFY(built);
    struct rlimit saved;
    QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
    struct rlimit scarce = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    scarce.rlim_cur = 128;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &scarce) == 0);
    const SearchOutcome outcome = RunWalk(tree.path(), QString(), true, MarketplaceFilter::All, true, 1);
    // The limit is restored before the checks, as a failing one returns at once and would leave
    // the scarce limit to all later tests.
    setrlimit(RLIMIT_NOFILE, &saved);
    QCOMPARE(outcome.unreadableFolders, qint64(0));
    // One file per level: the subfolder the chain did not go on in is empty and adds no hit.
    QCOMPARE(outcome.hits.size(), size_t(depth));
}

void TestSearchFolder::vanishedFileIsLeftOut()
{
    TempTree tree;
    tree.write(QStringLiteral("stays.txt"));
    const QString gone = tree.write(QStringLiteral("goes.txt"));
    tree.write(QStringLiteral("sub/stays too.txt"));
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    SearchControl control;
    QStringList listed;
    // The hook is called with each name as it is listed, before the file's details are read.
    // Deleting the file right here makes the gap between the two certain instead of a matter of
    // timing.
    control.onListed = [&](const QByteArray &, const char *name) {
        listed.append(QString::fromUtf8(name));
        if (qstrcmp(name, "goes.txt") == 0)
            QFile::remove(gone);
    };
    request.threads = 1; // the hook runs on the walking thread; one keeps `listed` unshared
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    QVERIFY(listed.contains(QStringLiteral("goes.txt"))); // it was listed, then vanished
    QCOMPARE(RelativeHits(outcome, tree.path()),
             (QStringList{QStringLiteral("stays.txt"), QStringLiteral("sub/stays too.txt")}));
    for (const tfileinfotype &hit : outcome.hits)
        QVERIFY(hit.datetime().isValid());
}

void TestSearchFolder::unreadableFolderIsSkipped()
{
    TempTree tree;
    tree.write(QStringLiteral("closed/hidden.txt"));
    tree.write(QStringLiteral("open/closed too/hidden.txt"));
    tree.write(QStringLiteral("open/seen.txt"));
    // Declared outside the block so that the result outlives it. Both UnreadableFolder objects are
    // gone before the checks, which may return early, and before the tree itself goes.
    SearchOutcome outcome;
    {
        const UnreadableFolder closed(tree.file(QStringLiteral("closed")));
        const UnreadableFolder closedToo(tree.file(QStringLiteral("open/closed too")));
        // Root, for one, reads folders whatever their rights say. The walk would then find the
        // hidden files, so the test is skipped instead of failing.
        if (!closed.isEnforced() || !closedToo.isEnforced())
            QSKIP("the folder can still be read: these rights cannot be dropped here");
        outcome = RunWalk(tree.path(), QString(), true);
    }
    QCOMPARE(RelativeHits(outcome, tree.path()), QStringList{QStringLiteral("open/seen.txt")});
    QVERIFY(outcome.error.isEmpty());
    // Only the two closed folders count. "open" was walked, although one of its subfolders could
    // not be.
    QCOMPARE(outcome.unreadableFolders, qint64(2));
    QByteArrayList named = outcome.unreadablePaths;
    std::sort(named.begin(), named.end());
    // The paths are given as bytes, in full and with a closing slash. Their order is not part of
    // what is checked, so they are sorted first.
    QCOMPARE(named, (QByteArrayList{QFile::encodeName(tree.file(QStringLiteral("closed/"))),
                                    QFile::encodeName(tree.file(QStringLiteral("open/closed too/")))}));
    // This flag is about the search folder itself; folders further down show only in the count and
    // the paths.
    QVERIFY(!outcome.folderUnreadable);
}

void TestSearchFolder::unreadableSearchFolder_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("unreadable") << true;
    // A folder that is gone must give the same outcome as one that cannot be read: the flag is set
    // and there are no hits.
    QTest::newRow("vanished") << false;
}

void TestSearchFolder::unreadableSearchFolder()
{
    QFETCH(bool, exists);
    TempTree tree;
    tree.write(QStringLiteral("folder/hidden.txt"));
    const QString folder = tree.file(QStringLiteral("folder"));
    if (!exists)
        QVERIFY(QDir(folder).removeRecursively());
    SearchOutcome outcome;
    {
        // A pointer, because only the "unreadable" row needs the object, and it has to live until
        // the end of the block, past the walk.
        std::unique_ptr<UnreadableFolder> closed;
        if (exists) {
            closed = std::make_unique<UnreadableFolder>(folder);
            if (!closed->isEnforced())
                QSKIP("the folder can still be read: these rights cannot be dropped here");
        }
        outcome = RunWalk(folder, QString(), true);
    }
    QVERIFY(outcome.folderUnreadable);
    QVERIFY(outcome.hits.empty());
    // The search folder is reported by folderUnreadable alone and is not counted among the
    // unreadable subfolders.
    QCOMPARE(outcome.unreadableFolders, qint64(0));
}

void TestSearchFolder::associatedDataFlags()
{
    TempTree tree;
    tree.write(QStringLiteral("note.doc"));
    tree.write(QStringLiteral("___itemdata___/note.txt"));
    tree.write(QStringLiteral("pic.png"));
    tree.write(QStringLiteral("___itemdata___/pic.jpg"));
    tree.write(QStringLiteral("plain.txt"));
    tree.write(QStringLiteral("sub/other.txt"));
    tree.write(QStringLiteral("sub/___itemdata___/other.jpg"));
    const SearchOutcome outcome = RunWalk(tree.path(), QString(), true);
    // The hits are note.doc, pic.png, plain.txt and sub/other.txt. The three files in the item
    // data folders are not hits themselves but decide the flags of the others.
    QCOMPARE(outcome.hits.size(), size_t(4));
    for (const tfileinfotype &hit : outcome.hits) {
        // The walk leaves hastext unset for all of them, even for note.doc, which has a text file
        // of the same name in the item data folder.
        QVERIFY(!hit.hastext);
        if (hit.filename() == QLatin1String("note.doc"))
            QVERIFY(hit.hasdata && !hit.hasimage);
        else if (hit.filename() == QLatin1String("plain.txt"))
            QVERIFY(!hit.hasdata && !hit.hasimage);
        else
            QVERIFY2(hit.hasdata && hit.hasimage, qPrintable(hit.filename()));
    }
}

void TestSearchFolder::timeModes()
{
    TempTree tree;
    // Whole seconds, so the comparison does not depend on how finely the file system stores times.
    const QDateTime older(QDate(2019, 3, 4), QTime(5, 6, 7));
    const QDateTime newer(QDate(2021, 8, 9), QTime(10, 11, 12));
    setModified(tree.write(QStringLiteral("old.txt"), "x"), older);
    setModified(tree.write(QStringLiteral("new.txt"), "x"), newer);
    // The last argument chooses the time the hits carry: false for the last change, true for the
    // creation.
    const SearchOutcome modified = RunWalk(tree.path(), QString(), false, MarketplaceFilter::All, false);
    QCOMPARE(modified.hits.size(), size_t(2));
    for (const tfileinfotype &hit : modified.hits)
        QCOMPARE(hit.datetime(), hit.filename() == QLatin1String("old.txt") ? older : newer);

    const SearchOutcome created = RunWalk(tree.path(), QString(), false, MarketplaceFilter::All, true);
    // A test cannot choose a file's creation time, so the expected value comes from
    // GetFileCreationTime for the same path.
    for (const tfileinfotype &hit : created.hits)
        QCOMPARE(hit.datetime(), GetFileCreationTime(JoinPath(hit.filepath(), hit.filename())));
    QVERIFY_THROWS_EXCEPTION(NembrelError, GetFileCreationTime(tree.file(QStringLiteral("missing"))));
}

void TestSearchFolder::archiveHit()
{
    TempTree tree;
    tree.write(QStringLiteral("sub/Ebay archive 2010-2018.pdf"));
    // The line is 49 + 4 + 67 = 120 characters long, with "SHOE" at offset 49. That leaves enough
    // on both sides for the excerpt to be cut at both ends.
    const QByteArray line3 = QByteArray(49, 'x') + "SHOE" + QByteArray(67, 'y');
    tree.write(QStringLiteral("sub/Ebay archive 2010-2018 [Info].TXT"),
               "first\r\nsecond\r\n" + line3 + "\r\n");
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    // The text is already in upper case, since the request goes straight to SearchFolder. It does
    // not occur in the name of the PDF, so the hit can come only from the [Info].TXT beside it.
    request.searchtext = QStringLiteral("SHOE");
    request.recurse = true;
    request.developerMode = true;
    request.searchingEbayArchive = true;
    SearchControl control;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    QCOMPARE(outcome.hits.size(), size_t(1));
    QCOMPARE(outcome.hits[0].filename(), QStringLiteral("Ebay archive 2010-2018.pdf"));
    QVERIFY(outcome.archiveHit);
    QVERIFY(outcome.archiveIndexRead);
    // The excerpt begins 10 characters before the match, at 49 - 10 = 39, and is 60 long: ten "x",
    // "SHOE" and 46 "y". Dots on both sides show that the line goes on.
    QCOMPARE(outcome.savedsearchresult,
             QStringLiteral("...") + QString::fromLatin1(line3.mid(39, 60)) + QStringLiteral("..."));

    // The same request without developer mode must neither list the PDF nor read the index. The
    // fresh outcome keeps results of the first walk from passing for new ones.
    request.developerMode = false;
    SearchOutcome normal;
    SearchFolder(request, control, normal);
    QVERIFY(normal.hits.empty());
    QVERIFY(!normal.archiveIndexRead);
}

void TestSearchFolder::cancelledWalkListsNothing()
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"));
    tree.write(QStringLiteral("sub/b.txt"));
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    SearchControl control;
    // Set before the walk begins, so the test does not depend on how fast the walk is.
    control.escapesearch = true;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    QVERIFY(outcome.cancelled);
    QVERIFY(outcome.hits.empty());
    // Not even the search folder is counted, which shows that the flag is looked at before any
    // folder is examined.
    QCOMPARE(control.foldersExamined.load(), 0);
}

void TestSearchFolder::progressCounts()
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"));
    tree.write(QStringLiteral("sub/b.txt"));
    tree.write(QStringLiteral("sub/c.txt"));
    tree.write(QStringLiteral(".dot/x.txt"));
    tree.write(QStringLiteral("___itemdata___/y.txt"));
    QCOMPARE(mkfifo(QFile::encodeName(tree.file(QStringLiteral("pipe"))).constData(), 0600), 0);
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.searchtext = QStringLiteral("B");
    request.recurse = true;
    SearchControl control;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    QCOMPARE(outcome.hits.size(), size_t(1));
    // The two are the tree's top and sub. The dot folder and the item data folder are left out
    // before they are counted.
    QCOMPARE(control.foldersExamined.load(), 2);
    // a.txt, b.txt and c.txt count whether or not they match, so this is more than the single hit.
    // The pipe is not counted.
    QCOMPARE(control.filesExamined.load(), 3);
}

void TestSearchFolder::runnerDeliversOnlyTheNewestSearch()
{
    TempTree tree;
    // 200 files in 20 folders give the first search some work, so the second normally starts while
    // it is still under way. No pause between the two calls is needed.
    for (int i = 0; i < 200; ++i)
        tree.write(QStringLiteral("d%1/first%2.txt").arg(i % 20).arg(i));
    tree.write(QStringLiteral("second.txt"));
    TSearchRunner runner;
    QSignalSpy spy(&runner, &TSearchRunner::finished);
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    request.searchtext = QStringLiteral("FIRST");
    runner.start(request, MarketplaceFilter::All, true);
    request.searchtext = QStringLiteral("SECOND");
    const quint64 newest = runner.start(request, MarketplaceFilter::All, true);
    // Runs the event loop until finished is emitted or the wait times out. Without a running loop,
    // a signal queued from another thread would not arrive.
    QVERIFY(spy.wait());
    runner.waitForStopped();
    // After the threads have stopped, whatever they had queued is delivered here. Only then does a
    // count of 1 show that the first search sent nothing.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    // start returns a number for the search and the signal carries it as its first argument, so a
    // receiver can tell which search a result belongs to.
    QCOMPARE(spy.at(0).at(0).value<quint64>(), newest);
    const auto outcome = spy.at(0).at(1).value<std::shared_ptr<SearchOutcome>>();
    QCOMPARE(outcome->hits.size(), size_t(1));
    QCOMPARE(outcome->hits[0].filename(), QStringLiteral("second.txt"));
    QVERIFY(!runner.isRunning());
}

void TestSearchFolder::runnerCancelDeliversNothing()
{
    TempTree tree;
    for (int i = 0; i < 50; ++i)
        tree.write(QStringLiteral("d%1/f%2.txt").arg(i % 5).arg(i));
    TSearchRunner runner;
    QSignalSpy spy(&runner, &TSearchRunner::finished);
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    runner.start(request, MarketplaceFilter::All, true);
    QVERIFY(runner.isRunning());
    runner.cancel();
    // The runner must count as idle straight after cancel, before waitForStopped has been called,
    // so a caller need not wait for the threads.
    QVERIFY(!runner.isRunning());
    runner.waitForStopped();
    // As above, stopping first and then handling the queued events gives a late result its chance
    // to show up in the count.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
}

// The guiless form sets up a QCoreApplication, which is enough for the signals and lets the tests
// run without a display. The include after it is needed because the Q_OBJECT class is declared in
// a .cpp file.
QTEST_GUILESS_MAIN(TestSearchFolder)
#include "tst_searchfolder.moc"
