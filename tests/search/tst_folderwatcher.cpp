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
    void stoppedWatcherIsQuiet();
    void startNeedsAFolder();
};

void TestFolderWatcher::changesAreFoldedIntoOneNotice()
{
    TempTree tree;
    TFolderWatcher watcher;
    QSignalSpy spy(&watcher, &TFolderWatcher::OnChanged);
    watcher.setDirectory(tree.path() + QLatin1Char('/'));
    watcher.Start();
    QVERIFY(watcher.isStarted());
    QCOMPARE(watcher.delay(), 100);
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
    QVERIFY(QDir(tree.path()).rename(QStringLiteral("sub"), QStringLiteral("renamed")));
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
    watcher.setDirectory(tree.file(QStringLiteral("missing")));
    watcher.Start();
    QVERIFY(!watcher.isStarted());
    watcher.Stop();
}

QTEST_GUILESS_MAIN(TestFolderWatcher)
#include "tst_folderwatcher.moc"
