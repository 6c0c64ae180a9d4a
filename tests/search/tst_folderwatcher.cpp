/*
 * Drives a folder watcher over real temporary folders and counts its OnChanged signals with a
 * QSignalSpy. Each test sets up the watcher, starts it, then changes the disk or checks its state.
 * Notices arrive through the event loop, which runs only inside the spy's wait() or qWait(), so
 * changes made between two waits can still be folded together. A quiet result means that no signal
 * came within the 500 ms waited.
 */
#include "TempTree.h"

#include "search/TFolderWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TestFolderWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesAreFoldedIntoOneNotice();
    void subfolderContentsAreNotWatched();
    void renamingASubfolderIsSeen();
    void givenSubfoldersAreWatched_data();
    void givenSubfoldersAreWatched();
    void restartWithTheSameSubfoldersKeepsWatching();
    void stoppedWatcherIsQuiet();
    void startNeedsAFolder();
};

void TestFolderWatcher::changesAreFoldedIntoOneNotice()
{
    // The tree is declared before the watcher, so at the end of the test the watcher is destroyed
    // first, while its folder still stands.
    TempTree tree;
    TFolderWatcher watcher;
    QSignalSpy spy(&watcher, &TFolderWatcher::OnChanged);
    // The path has a trailing slash here and none in some other tests; both forms must start the
    // watcher.
    watcher.setDirectory(tree.path() + QLatin1Char('/'));
    watcher.Start();
    QVERIFY(watcher.isStarted());
    QCOMPARE(watcher.delay(), 100);
    // The five files are written in one go, before wait() runs the event loop, so one signal must
    // cover them together.
    for (int i = 0; i < 5; ++i)
        tree.write(QStringLiteral("new%1.txt").arg(i));
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
    // A change after the notice was delivered gives a new notice.
    QVERIFY(QFile::remove(tree.file(QStringLiteral("new0.txt"))));
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 2);
}

void TestFolderWatcher::subfolderContentsAreNotWatched()
{
    TempTree tree;
    // Made before Start(), so that creating the folder is not itself a change that gets reported.
    tree.mkdir(QStringLiteral("sub"));
    TFolderWatcher watcher;
    QSignalSpy spy(&watcher, &TFolderWatcher::OnChanged);
    watcher.setDirectory(tree.path());
    watcher.Start();
    tree.write(QStringLiteral("sub/inner.txt"));
    QVERIFY(!spy.wait(500));
}

void TestFolderWatcher::renamingASubfolderIsSeen()
{
    TempTree tree;
    tree.mkdir(QStringLiteral("sub"));
    TFolderWatcher watcher;
    QSignalSpy spy(&watcher, &TFolderWatcher::OnChanged);
    watcher.setDirectory(tree.path());
    watcher.Start();
    // A rename alters an entry of the watched folder itself, unlike a write inside the subfolder,
    // so it must be noticed without watching the subfolder.
    QVERIFY(QDir(tree.path()).rename(QStringLiteral("sub"), QStringLiteral("renamed")));
    QVERIFY(spy.wait());
}

void TestFolderWatcher::givenSubfoldersAreWatched_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<bool>("seen");
    QTest::newRow("no limit, deepest") << -1 << "a/b/new.txt" << true;
    QTest::newRow("room for all, deepest") << 2 << "a/b/new.txt" << true;
    QTest::newRow("room for one, top") << 1 << "a/new.txt" << true;
    QTest::newRow("room for one, deepest") << 1 << "a/b/new.txt" << false;
    // Folder c exists on disk but is missing from the list handed over, and the limit of 0 leaves
    // no subfolder watched.
    QTest::newRow("not given") << 0 << "c/new.txt" << false;
}

void TestFolderWatcher::givenSubfoldersAreWatched()
{
    QFETCH(int, limit);
    QFETCH(QString, changed);
    QFETCH(bool, seen);
    TempTree tree;
    tree.mkdir(QStringLiteral("a/b"));
    tree.mkdir(QStringLiteral("c"));
    TFolderWatcher watcher;
    QSignalSpy spy(&watcher, &TFolderWatcher::OnChanged);
    watcher.setDirectory(tree.path() + QLatin1Char('/'));
    // Top levels first, the folder itself among them as a walk gives it.
    watcher.setSubfolders(
        {tree.path() + QLatin1Char('/'), tree.file(QStringLiteral("a/")), tree.file(QStringLiteral("a/b/"))});
    watcher.setWatchLimit(limit);
    watcher.Start();
    QVERIFY(watcher.isStarted());
    // The folder itself is in the list but does not count, which leaves two subfolders. A limit of
    // 1 watches one and is reached; a limit of 2 watches both and is not reached.
    QCOMPARE(watcher.watchLimitReached(), limit >= 0 && limit < 2);
    QCOMPARE(watcher.watchedSubfolders(), limit < 0 ? 2 : qMin(limit, 2));
    tree.write(changed);
    // The long wait ends as soon as a notice comes; only the rows that expect silence use up their
    // whole time.
    QCOMPARE(spy.wait(seen ? 5000 : 500), seen);
    // A restart on the same folder with fewer subfolders stops watching the others.
    watcher.Stop();
    watcher.setSubfolders({});
    watcher.Start();
    QCOMPARE(watcher.watchedSubfolders(), 0);
    QVERIFY(!watcher.watchLimitReached());
    tree.write(QStringLiteral("a/b/later.txt"));
    QVERIFY(!spy.wait(500));
}

void TestFolderWatcher::restartWithTheSameSubfoldersKeepsWatching()
{
    TempTree tree;
    tree.mkdir(QStringLiteral("a/b"));
    TFolderWatcher watcher;
    QSignalSpy spy(&watcher, &TFolderWatcher::OnChanged);
    watcher.setDirectory(tree.path() + QLatin1Char('/'));
    const QStringList subfolders{tree.file(QStringLiteral("a/")), tree.file(QStringLiteral("a/b/"))};
    // Stop() comes first, so that the list is replaced while the watcher is not running and
    // Start() works from the new one.
    const auto restart = [&] {
        watcher.Stop();
        watcher.setSubfolders(subfolders);
        watcher.Start();
    };
    restart();
    restart(); // as after every search of the same tree
    QCOMPARE(watcher.watchedSubfolders(), 2);
    tree.write(QStringLiteral("a/b/first.txt"));
    QVERIFY(spy.wait());
    // A watched folder deleted and made again loses its watch; the same list again must watch it anew.
    QVERIFY(QDir(tree.file(QStringLiteral("a/b"))).removeRecursively());
    tree.mkdir(QStringLiteral("a/b"));
    QVERIFY(spy.wait());
    QTest::qWait(300); // every notice of the change is in
    restart();
    // wait() counts only signals that arrive while it runs, and the pause above let the older ones
    // through, so the notice below belongs to second.txt.
    spy.clear();
    tree.write(QStringLiteral("a/b/second.txt"));
    QVERIFY(spy.wait());
}

void TestFolderWatcher::stoppedWatcherIsQuiet()
{
    TempTree tree;
    TFolderWatcher watcher;
    QSignalSpy spy(&watcher, &TFolderWatcher::OnChanged);
    watcher.setDirectory(tree.path());
    watcher.Start();
    watcher.Start(); // already started: nothing changes
    watcher.Stop();
    QVERIFY(!watcher.isStarted());
    tree.write(QStringLiteral("after-stop.txt"));
    QVERIFY(!spy.wait(500));
}

void TestFolderWatcher::startNeedsAFolder()
{
    TempTree tree;
    TFolderWatcher watcher;
    watcher.Start();
    QVERIFY(!watcher.isStarted());
    // Having no folder set and having one that does not exist must end alike: Start() leaves the
    // watcher stopped, and a later Stop() has nothing to undo.
    watcher.setDirectory(tree.file(QStringLiteral("missing")));
    watcher.Start();
    QVERIFY(!watcher.isStarted());
    watcher.Stop();
}

QTEST_GUILESS_MAIN(TestFolderWatcher)
#include "tst_folderwatcher.moc"
