/*
 * Runs searches on a temporary tree twice, once through a WalkCache and once with a null cache,
 * and demands the same hits from both. A typical test writes a tree, lets the cache settle,
 * changes something on disk and then compares the two walks. The cache's counters, which tell
 * about its latest walk, show whether folders were read again or taken from memory. The null walk
 * does not touch them, so they can still be read after the comparison. RandomChanges makes long
 * repeatable runs of changes, while the helpers before it build the fixed tree that many tests
 * count on.
 */
#include "FolderRights.h"
#include "SearchTestHelpers.h"
#include "TempTree.h"

#include "search/WalkCache.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <functional>
#include <mutex>

// A search through the walk cache must give exactly what a fresh walk gives,
// whatever changed in between.
class TestWalkCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot ending in _data before the test of the same name and then runs the
    // test once for each row. The column names there must match the QFETCH names in the test.
    void changesGiveTheFreshWalksHits_data();
    void changesGiveTheFreshWalksHits();
    void unreadableFolderIsTriedAgain();
    void randomChangesGiveTheFreshWalksHits();
    void changesDuringAWalkShowInTheNext();
    void quietFoldersAreTakenWithoutLooking();
    void quietTreeGivesTheFreshWalksHits_data();
    void quietTreeGivesTheFreshWalksHits();
    void quietTreeOfManyFilesKeepsWalkOrder();
    void folderListFollowsTheTree();
    void hitsOutliveTheListingsTheyShare();
    void droppedHitsLetGoOfTheirOwnCountsOnly();
    void watchLimitLeavesTheRestCheckedByChangeTime();
    void cancelledWalkLeavesNothingStale();
    void otherFolderOrRecurseStartsAfresh();
    void otherWalkRulesStartAfresh();
    void sizesAreTheFreshWalksSizes_data();
    void sizesAreTheFreshWalksSizes();
    void entryLimitDropsTheCache();
    void entriesStayUnderFiftySixBytes();
};

namespace
{

// Fine enough for every local file system's clock, short enough to wait out in a test.
constexpr qint64 kTestSlack = 50'000'000;

// Walks until the cache trusts every folder: the tree's change times then lie
// clearly before the listing, so the next walk can take unchanged folders as they are.
bool settle(WalkCache &cache, const QString &folder, bool recurse)
{
    // One call makes one walk. QTRY_VERIFY around the call repeats it until no folder is left to
    // recheck, which takes several walks when the tree was written a moment ago.
    RunCachedWalk(&cache, folder, QString(), recurse, true);
    return cache.foldersToRecheck() == 0;
}

// QVERIFY in here returns from this function only, not from the test that called it. Callers that
// must stop after a failure ask QTest::currentTestFailed().
void setModified(const QString &path, const QDateTime &when)
{
    // ReadWrite keeps the content, where WriteOnly alone would truncate the file. The file has to
    // be open for setFileTime to work.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// The counts in the tests rest on this tree: nine files outside the data folder, and eight walked
// folders, namely the search folder, a, a/b, a/b/c, a/b/c/d, e, e/f and g. The two files in
// ___itemdata___ belong to deeper.txt and count neither as files nor as a folder of the walk.
// Adding a name here means adjusting those numbers.
void writeTree(TempTree &tree)
{
    for (const char *name : {"top.txt", "a/alpha.pdf", "a/b/beta.txt", "a/b/c/deep.pdf", "a/b/c/deeper.txt",
                             "a/b/c/d/deepest.jpg", "e/echo.txt", "e/f/foxtrot.doc", "g/golf.txt",
                             "a/b/c/___itemdata___/deeper.txt", "a/b/c/___itemdata___/deeper.jpg"})
        tree.write(QString::fromLatin1(name), "x");
}

} // namespace

void TestWalkCache::changesGiveTheFreshWalksHits_data()
{
    // The change column is a key into the map of actions in the test, and std::map::at throws on a
    // key it does not hold. A new row therefore needs an action of the same name.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("byCreationTime");
    QTest::addColumn<QString>("text");
    // Tells whether the change alters the entries of a walked folder itself. A file added to or
    // removed from an existing ___itemdata___ changes only that data folder, and a touched file or
    // link target changes no folder at all, so these rows expect no listing.
    QTest::addColumn<bool>("relistsAFolder");
    QTest::newRow("file created deep") << "create" << true << "" << true;
    QTest::newRow("file deleted deep") << "delete" << true << "" << true;
    QTest::newRow("file renamed deep") << "rename" << true << "e" << true;
    QTest::newRow("file replaced under its name") << "replace" << true << "" << true;
    QTest::newRow("folder moved in") << "move in" << true << "" << true;
    QTest::newRow("folder moved out") << "move out" << false << "" << true;
    QTest::newRow("folder moved within") << "move within" << true << "o" << true;
    QTest::newRow("data folder gains a note") << "note" << true << "deep" << false;
    QTest::newRow("data folder loses a picture") << "no picture" << false << "" << false;
    // Only the modified time changes here, so the row searches by modified time: the test also
    // demands that the hits differ from those before the change.
    QTest::newRow("modified time touched") << "touch" << false << "" << false;
    QTest::newRow("link's target removed") << "target gone" << true << "" << false;
    QTest::newRow("link's target touched") << "target touched" << false << "link" << false;
}

void TestWalkCache::changesGiveTheFreshWalksHits()
{
    QFETCH(QString, change);
    QFETCH(bool, byCreationTime);
    QFETCH(QString, text);
    QFETCH(bool, relistsAFolder);
    TempTree tree;
    TempTree outside;
    writeTree(tree);
    outside.write(QStringLiteral("moved/inside/hotel.txt"), "x");
    // A link deep down leads out of the tree: its folder does not notice what happens to the target.
    outside.write(QStringLiteral("target.txt"), "x");
    // The link lies in a/b/c/d but its target lies in the other temporary tree. Removing or
    // touching the target leaves a/b/c/d as it was, so a cache that looked at folders alone would
    // miss it.
    QVERIFY(QFile::link(outside.file(QStringLiteral("target.txt")),
                        tree.file(QStringLiteral("a/b/c/d/link.txt"))));
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    // Without settling first, folders could be listed again merely because they are young, and the
    // check of foldersListed() at the end would say nothing about the change.
    QTRY_VERIFY(settle(cache, tree.path(), true));
    // Taken with the same text and time setting as the walks after the change, so a difference can
    // only come from the change.
    const QStringList before = DescribeHits(RunCachedWalk(&cache, tree.path(), text, true, byCreationTime));

    const std::map<QString, std::function<void()>> changes = {
        {"create", [&] { tree.write(QStringLiteral("a/b/c/d/new.txt")); }},
        {"delete", [&] { QVERIFY(QFile::remove(tree.file(QStringLiteral("a/b/c/d/deepest.jpg")))); }},
        {"rename",
         [&] {
             QVERIFY(QFile::rename(tree.file(QStringLiteral("a/b/c/deep.pdf")),
                                   tree.file(QStringLiteral("a/b/c/renamed.pdf"))));
         }},
        {"replace",
         [&] {
             // The new file is written beside the old one and then moved over it, so the folder
             // ends up with the same names but another file behind beta.txt. The call is ::rename
             // because QFile::rename refuses a target that exists.
             tree.write(QStringLiteral("a/b/replacement.tmp"), "new");
             QVERIFY(::rename(QFile::encodeName(tree.file(QStringLiteral("a/b/replacement.tmp"))).constData(),
                              QFile::encodeName(tree.file(QStringLiteral("a/b/beta.txt"))).constData()) == 0);
         }},
        {"move in",
         [&] {
             QVERIFY(QDir().rename(outside.file(QStringLiteral("moved")),
                                   tree.file(QStringLiteral("e/f/moved"))));
         }},
        {"move out",
         [&] {
             QVERIFY(QDir().rename(tree.file(QStringLiteral("a/b")), outside.file(QStringLiteral("b"))));
         }},
        {"move within",
         [&] {
             QVERIFY(QDir().rename(tree.file(QStringLiteral("e/f")), tree.file(QStringLiteral("a/b/c/d/f"))));
         }},
        {"note", [&] { tree.write(QStringLiteral("a/b/c/___itemdata___/deep.txt"), "note"); }},
        {"no picture",
         [&] { QVERIFY(QFile::remove(tree.file(QStringLiteral("a/b/c/___itemdata___/deeper.jpg")))); }},
        {"target gone", [&] { QVERIFY(QFile::remove(outside.file(QStringLiteral("target.txt")))); }},
        {"target touched",
         [&] {
             setModified(outside.file(QStringLiteral("target.txt")),
                         QDateTime(QDate(2002, 3, 4), QTime(5, 6)));
         }},
        {"touch",
         [&] {
             setModified(tree.file(QStringLiteral("a/b/c/d/deepest.jpg")),
                         QDateTime(QDate(2001, 2, 3), QTime(4, 5)));
         }},
    };
    // The QVERIFY lines in the actions return from the lambda only, hence the check for a failure
    // right after the call.
    changes.at(change)();
    if (QTest::currentTestFailed())
        return;

    const QStringList cached = DescribeHits(RunCachedWalk(&cache, tree.path(), text, true, byCreationTime));
    const QStringList fresh = DescribeHits(RunCachedWalk(nullptr, tree.path(), text, true, byCreationTime));
    QCOMPARE(cached, fresh);
    // Guards against a row that proves nothing: if the change did not show, a cache that never
    // looked again would pass the comparison too.
    QVERIFY2(cached != before, "the change shows in the hits");
    // Unchanged folders came from the cache; only the changed ones were listed again.
    QVERIFY(cache.foldersReused() > 0);
    // The counters still belong to the cached walk, since the fresh walk in between was given no
    // cache. For a file created in a/b/c/d at least one folder is listed, for a touched file none.
    QCOMPARE(cache.foldersListed() > 0, relistsAFolder);
}

void TestWalkCache::unreadableFolderIsTriedAgain()
{
    TempTree tree;
    writeTree(tree);
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    // Taken from a fresh walk while everything can be read; the last comparison wants exactly
    // these hits back.
    const QStringList readable = DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), true, true));
    {
        // The object lives until the end of this block, and the rights must be back by then for
        // the last comparison to hold.
        const UnreadableFolder closed(tree.file(QStringLiteral("a/b")));
        // A superuser, for one, reads folders whatever their rights say. The walks would then find
        // nothing unreadable and the count below would fail for no reason of the cache.
        if (!closed.isEnforced())
            QSKIP("the folder can still be read: these rights cannot be dropped here");
        // The second attempt is the one that matters: a cache that had stored the failed folder as
        // an empty one would give the right hits but report no unreadable folder.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const SearchOutcome cached = RunCachedWalk(&cache, tree.path(), QString(), true, true);
            QCOMPARE(DescribeHits(cached),
                     DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), true, true)));
            // Only a/b counts. The walk cannot get into it, so a/b/c and a/b/c/d are never reached
            // and add nothing.
            QCOMPARE(cached.unreadableFolders, 1);
        }
    }
    // Readable again: everything below it is back.
    QCOMPARE(DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, true)), readable);
}

namespace
{

// A tree of a dozen folders and sixty files, and every kind of change to it,
// picked at random.
class RandomChanges
{
public:
    // The seed fixes the whole sequence, so a failure reported after a certain change comes back
    // on the next run. Each folder goes below one drawn from those made so far, which gives
    // nesting of varying depth.
    RandomChanges(TempTree &tree, quint32 seed) : m_tree(tree), m_random(seed)
    {
        for (int i = 0; i < 12; ++i) {
            // Folder names end in a slash and are relative to the tree, with the empty string for
            // the tree itself. A file's name is thus its folder followed by the file name, with
            // nothing to insert between them.
            const QString folder =
                m_folders.at(m_random.bounded(m_folders.size())) + QStringLiteral("dir%1/").arg(i);
            tree.mkdir(folder);
            m_folders.append(folder);
        }
        for (int i = 0; i < 60; ++i) {
            const QString file =
                m_folders.at(m_random.bounded(m_folders.size())) + QStringLiteral("file %1.txt").arg(i);
            tree.write(file);
            m_files.append(file);
        }
    }

    // Makes one change; returns its kind.
    int apply()
    {
        // Changes the disk and the two lists together, so the lists keep naming what is there. The
        // kind comes back even when nothing was done, for example when no file is left or a folder
        // would move into itself.
        TempTree &tree = m_tree;
        QRandomGenerator &random = m_random;
        QStringList &folders = m_folders;
        QStringList &files = m_files;
        const int kind = random.bounded(9);
        const QString folder = folders.at(random.bounded(folders.size()));
        // Empty when no file is left, since bounded() needs a range above zero. Each case that
        // uses the file tests for this first.
        const QString file = files.isEmpty() ? QString() : files.at(random.bounded(files.size()));
        switch (kind) {
        case 0: // a new file
            files.append(folder + QStringLiteral("new %1.pdf").arg(m_next++));
            tree.write(files.last());
            break;
        case 1: // a file deleted
            // The name leaves the list only once the file is gone from the disk, so a failed
            // removal keeps both in step.
            if (!file.isEmpty() && QFile::remove(tree.file(file)))
                files.removeOne(file);
            break;
        case 2: // a file renamed, maybe into another folder
            if (!file.isEmpty()) {
                // The number from m_next makes the target a new name, so the rename cannot hit an
                // existing file and indexOf cannot find the wrong entry.
                const QString target = folder + QStringLiteral("renamed %1.txt").arg(m_next++);
                if (QFile::rename(tree.file(file), tree.file(target)))
                    files[files.indexOf(file)] = target;
            }
            break;
        case 3: // a new folder
            folders.append(folder + QStringLiteral("sub%1/").arg(m_next++));
            tree.mkdir(folders.last());
            break;
        case 4: { // a folder moved, with all it holds, outside its own subtree
            const QString moved = folders.at(random.bounded(folders.size()));
            // The search folder itself cannot move, and no folder can move into itself or below
            // itself. The slash at the end makes the prefix test exact: "dir1/" is a prefix of
            // "dir1/sub1000/" but not of "dir10/".
            if (moved.isEmpty() || folder.startsWith(moved))
                break;
            const QString target = folder + QStringLiteral("moved%1/").arg(m_next++);
            if (!QDir().rename(tree.file(moved), tree.file(target)))
                break;
            // Everything below the moved folder gets its new prefix. Moving "dir0/" into "dir1/"
            // as "moved1000/" turns "dir0/file 3.txt" into "dir1/moved1000/file 3.txt": the first
            // five characters go and the target takes their place. The moved folder's own entry
            // becomes the target alone.
            for (QString &f : folders)
                if (f.startsWith(moved))
                    f = target + f.mid(moved.size());
            for (QString &f : files)
                if (f.startsWith(moved))
                    f = target + f.mid(moved.size());
            break;
        }
        case 5: // a modified time set
            // The bound is exclusive, so the times run from 1970 to September 2001, clearly apart
            // from those of files written during the test.
            if (!file.isEmpty())
                setModified(tree.file(file), QDateTime::fromSecsSinceEpoch(random.bounded(1000000000)));
            break;
        case 6: // a note for an item
            // The name is built from the item's base name, so the file belongs to an existing
            // item. The first note in a folder also creates ___itemdata___, which changes the
            // item's folder too; later ones change the data folder alone.
            if (!file.isEmpty())
                tree.write(FolderOf(file) + QStringLiteral("___itemdata___/") + BaseNameOf(FileNameOf(file)) +
                           (random.bounded(2) ? QStringLiteral(".txt") : QStringLiteral(".jpg")));
            break;
        case 7: // a data folder emptied
            // The data folder goes with its contents. Many folders have none, so the result is not
            // checked.
            QDir(tree.file(folder + QStringLiteral("___itemdata___"))).removeRecursively();
            break;
        case 8: // a file replaced under its own name
            if (!file.isEmpty()) {
                // Written in the search folder and moved from there over the file, so both the
                // search folder and the file's folder change. The lists stay as they are because
                // the path does not change.
                tree.write(QStringLiteral("replacement"), "new");
                ::rename(QFile::encodeName(tree.file(QStringLiteral("replacement"))).constData(),
                         QFile::encodeName(tree.file(file)).constData());
            }
            break;
        }
        return kind;
    }

private:
    TempTree &m_tree;
    QRandomGenerator m_random;
    // Starts with the tree itself, so there is always a folder to draw, even for the first one
    // made.
    QStringList m_folders{QString()};
    QStringList m_files;
    // One counter serves all kinds of change, so no two made names share a number. Starting at
    // 1000 keeps them clear of the numbers the constructor gives out.
    int m_next = 1000;
};

} // namespace

void TestWalkCache::randomChangesGiveTheFreshWalksHits()
{
    TempTree tree;
    RandomChanges changes(tree, 20261214);
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));

    // "FILE 2" also tests that capitals make no difference, as the files are named "file 2.txt"
    // and the like. Three texts and two time settings give all six combinations in every six
    // changes.
    const QStringList texts{QString(), QStringLiteral("1"), QStringLiteral("FILE 2")};
    qint64 reused = 0;
    for (int change = 0; change < 1000; ++change) {
        // The walk follows each change at once, with no wait for the folder's change time to grow
        // old. A folder may thus change again very soon after it was listed, which is where a
        // cache going by times is most easily misled.
        const int kind = changes.apply();
        if (QTest::currentTestFailed())
            return;
        const QString text = texts.at(change % texts.size());
        const bool byCreationTime = change % 2 == 0;
        const QStringList cached =
            DescribeHits(RunCachedWalk(&cache, tree.path(), text, true, byCreationTime));
        // The counter starts anew with each walk, so it is added up here. Without a reuse anywhere
        // in the run, the cache would have matched only by listing everything again.
        reused += cache.foldersReused();
        const QStringList fresh =
            DescribeHits(RunCachedWalk(nullptr, tree.path(), text, true, byCreationTime));
        if (cached != fresh)
            QFAIL(qPrintable(QStringLiteral("after change %1 (kind %2)").arg(change).arg(kind)));
    }
    QVERIFY(reused > 0);
}

void TestWalkCache::changesDuringAWalkShowInTheNext()
{
    TempTree tree;
    RandomChanges changes(tree, 20261215);
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    QRandomGenerator random(7);
    std::mutex changing;
    qint64 vouched = 0;
    for (int round = 0; round < 150; ++round) {
        // Changes land while the walk is under way, between the folders it takes.
        SearchRequest request;
        // The walk is started through SearchFolder and not through RunCachedWalk, because the test
        // needs its own SearchControl to hook into the listing.
        request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
        request.recurse = true;
        SearchControl control;
        int made = 0;
        control.onListed = [&](const QByteArray &, const char *) {
            // The lock guards the generator, the count and the lists in RandomChanges, none of
            // which can bear two threads at once.
            std::lock_guard lock(changing);
            // At most three changes a round, each call having one chance in four, so they fall at
            // different points of the walk from round to round.
            if (made < 3 && random.bounded(4) == 0) {
                changes.apply();
                ++made;
            }
        };
        SearchOutcome during;
        // The hits of this walk are not compared: they may hold some folders from before a change
        // and others from after it. What counts is that the cache it leaves behind does not hide
        // the change from the next walk.
        SearchFolder(request, control, during, &cache);
        if (QTest::currentTestFailed())
            return;
        const bool byCreationTime = round % 2 == 0;
        const QStringList cached =
            DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, byCreationTime));
        vouched += cache.foldersVouched();
        const QStringList fresh =
            DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), true, byCreationTime));
        if (cached != fresh)
            QFAIL(qPrintable(QStringLiteral("after round %1").arg(round)));
    }
    // At least some folders must have been taken on the word of their watches, or the run would
    // have tested the change times alone.
    QVERIFY(vouched > 0);
}

void TestWalkCache::quietFoldersAreTakenWithoutLooking()
{
    TempTree tree;
    writeTree(tree);
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    RunCachedWalk(&cache, tree.path(), QString(), true, true);
    // The search folder and its seven subfolders.
    QCOMPARE(cache.foldersVouched(), 8);
    QCOMPARE(cache.foldersListed(), 0);

    tree.write(QStringLiteral("a/b/c/d/new.txt"));
    const QStringList cached = DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, true));
    QCOMPARE(cached, DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), true, true)));
    // Only a/b/c/d got a new entry. One folder listed and seven vouched for make up the eight, so
    // the folders above the changed one are not read again.
    QCOMPARE(cache.foldersListed(), 1);
    QCOMPARE(cache.foldersVouched(), 7);

    // Without notices every folder is checked by its change time, as before.
    cache.setWatching(false);
    // With watching off, the cache has to settle again by change times before its reuse can be
    // counted.
    QTRY_VERIFY(settle(cache, tree.path(), true));
    RunCachedWalk(&cache, tree.path(), QString(), true, true);
    QCOMPARE(cache.foldersVouched(), 0);
    // foldersReused() counts each folder taken from the cache, whether a watch vouched for it or
    // its change time was checked. That is why it stays at eight while foldersVouched() falls to
    // zero.
    QCOMPARE(cache.foldersReused(), 8);
}

void TestWalkCache::quietTreeGivesTheFreshWalksHits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byCreationTime");
    QTest::addColumn<bool>("notes");
    QTest::addColumn<MarketplaceFilter>("filter");
    QTest::newRow("everything") << "" << true << false << MarketplaceFilter::All;
    QTest::newRow("everything by modified time") << "" << false << false << MarketplaceFilter::All;
    QTest::newRow("a name part") << "e" << true << false << MarketplaceFilter::All;
    QTest::newRow("a name part in capitals, by modified time")
        << "DEEP" << false << false << MarketplaceFilter::All;
    QTest::newRow("nothing") << "zz" << true << false << MarketplaceFilter::All;
    QTest::newRow("names and notes") << "deep" << true << true << MarketplaceFilter::All;
    // The word stands only inside the note for deep.pdf, so this row finds a hit only if the
    // search in memory reads note texts as the walk does.
    QTest::newRow("a text only a note holds") << "hinge" << true << true << MarketplaceFilter::All;
    QTest::newRow("Ebay items only") << "" << true << false << MarketplaceFilter::Ebay;
    QTest::newRow("marketplace items with a text") << "a" << true << false << MarketplaceFilter::Both;
}

void TestWalkCache::quietTreeGivesTheFreshWalksHits()
{
    // A tree whose every folder is watched and quiet is searched in memory: that search must give
    // what a walk of the disk gives, hit for hit and in the same order, and list the same folders.
    QFETCH(QString, text);
    QFETCH(bool, byCreationTime);
    QFETCH(bool, notes);
    QFETCH(MarketplaceFilter, filter);
    TempTree tree;
    writeTree(tree);
    tree.write(QStringLiteral("a/b/c/___itemdata___/deep.txt"), "a loose hinge\r\nLoc:Garage\r\n");
    tree.write(QStringLiteral("e/lamp [Ebay].txt"));
    tree.write(QStringLiteral("g/chair [Ali].txt"));
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    const SearchOutcome quiet = RunCachedWalk(&cache, tree.path(), text, true, byCreationTime, notes, filter);
    // Eight vouched and none listed show that the answer came from memory; otherwise the
    // comparison below would set two walks of the disk side by side.
    QCOMPARE(cache.foldersVouched(), 8);
    QCOMPARE(cache.foldersListed(), 0);
    const SearchOutcome fresh =
        RunCachedWalk(nullptr, tree.path(), text, true, byCreationTime, notes, filter);
    QCOMPARE(DescribeHits(quiet), DescribeHits(fresh));
    QCOMPARE(quiet.folders, fresh.folders);
    QCOMPARE(quiet.folders.size(), 8);
    // Each row but "zz" must find something, so two empty lists cannot pass for agreement.
    QCOMPARE(quiet.hits.empty(), text == QLatin1String("zz"));
    for (size_t i = 0; i < quiet.hits.size(); ++i)
        QCOMPARE(quiet.hits[i].location(), fresh.hits[i].location());
    for (size_t i = 0; i < quiet.hits.size(); ++i)
        QCOMPARE(quiet.hits[i].noteline(), fresh.hits[i].noteline());
}

void TestWalkCache::quietTreeOfManyFilesKeepsWalkOrder()
{
    // Enough files for the search in memory to split the tree into stretches, which both
    // threads take in turn: the hits still come in walk order.
    TempTree tree;
    // Spreads the files over 21 folders, three times seven, and marks every eleventh one. File 22,
    // for example, becomes "1/1/file 22 [Ebay].txt".
    for (int i = 0; i < 9000; ++i)
        tree.write(
            QStringLiteral("%1/%2/file %3%4.txt").arg(i % 3).arg(i % 7).arg(i).arg(i % 11 ? "" : " [Ebay]"));
    // Adds folders that hold only other folders, such as "1/deep" and "1/deep/2" on the way to
    // "1/deep/2/er/file 7.txt". None of these files is marked, so the count for the filter below
    // is not affected.
    for (int i = 0; i < 30; ++i)
        tree.write(QStringLiteral("%1/deep/%2/er/file %3.txt").arg(i % 3).arg(i % 5).arg(i));
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    for (const char *text : {"", "1", "file 8"}) {
        const SearchOutcome quiet = RunCachedWalk(&cache, tree.path(), QString::fromLatin1(text), true);
        QCOMPARE(cache.foldersListed(), 0);
        // With nothing listed, equal counts mean that each folder taken from the cache was vouched
        // for by its watch.
        QCOMPARE(cache.foldersVouched(), cache.foldersReused());
        const SearchOutcome fresh = RunCachedWalk(nullptr, tree.path(), QString::fromLatin1(text), true);
        QCOMPARE(DescribeHits(quiet), DescribeHits(fresh));
        QCOMPARE(quiet.folders, fresh.folders);
    }
    // Files found by name and then kept out by the filter leave no gaps between the stretches.
    const SearchOutcome filtered = RunCachedWalk(&cache, tree.path(), QStringLiteral("file"), true, true,
                                                 false, MarketplaceFilter::Ebay);
    // The marked numbers are 0, 11, 22 and so on up to 8998: 9000 / 11 gives 818, and one more for
    // zero makes 819.
    QCOMPARE(filtered.hits.size(), size_t(9000 / 11 + 1));
    QCOMPARE(DescribeHits(filtered), DescribeHits(RunCachedWalk(nullptr, tree.path(), QStringLiteral("file"),
                                                                true, true, false, MarketplaceFilter::Ebay)));
}

void TestWalkCache::folderListFollowsTheTree()
{
    // A quiet tree hands over the folder list it kept; a folder added or removed shows in it.
    TempTree tree;
    writeTree(tree);
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QStringList folders;
    const auto quietWalkListsTheFreshFolders = [&] {
        // A change just made has to be taken in first; only then can the next walk be expected to
        // list nothing.
        QTRY_VERIFY(settle(cache, tree.path(), true));
        const SearchOutcome quiet = RunCachedWalk(&cache, tree.path(), QString(), true);
        QCOMPARE(cache.foldersListed(), 0);
        QCOMPARE(quiet.folders, RunCachedWalk(nullptr, tree.path(), QString(), true).folders);
        folders = quiet.folders;
    };
    quietWalkListsTheFreshFolders();
    const QStringList first = folders;
    quietWalkListsTheFreshFolders();
    QCOMPARE(folders, first);
    // The same list, not a copy: the window's watcher sees at once that nothing changed.
    QVERIFY(folders.constData() == first.constData());
    // The file brings a folder with it, so the list grows from eight to nine. Removing a/b/c/d,
    // which has no subfolders, brings it back to eight.
    tree.write(QStringLiteral("e/f/new folder/n.txt"));
    quietWalkListsTheFreshFolders();
    QCOMPARE(folders.size(), first.size() + 1);
    QVERIFY(folders.contains(tree.file(QStringLiteral("e/f/new folder/"))));
    QVERIFY(QDir(tree.file(QStringLiteral("a/b/c/d"))).removeRecursively());
    quietWalkListsTheFreshFolders();
    QCOMPARE(folders.size(), first.size());
}

void TestWalkCache::hitsOutliveTheListingsTheyShare()
{
    // Hits read their names from the folder listings the cache keeps; a listing the cache replaces
    // or drops must stay readable for the hits still shown.
    TempTree tree;
    writeTree(tree);
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    const SearchOutcome kept = RunCachedWalk(&cache, tree.path(), QString(), true, true);
    const QStringList before = DescribeHits(kept);
    QVERIFY(before.join(QLatin1Char('\n')).contains(QStringLiteral("deeper.txt")));
    // The two changes hit different folders, a/b/c and the search folder, so the cache replaces
    // both listings while the kept hits still point to the old ones.
    QVERIFY(QFile::rename(tree.file(QStringLiteral("a/b/c/deeper.txt")),
                          tree.file(QStringLiteral("a/b/c/other.txt"))));
    QVERIFY(QFile::remove(tree.file(QStringLiteral("top.txt"))));
    const QStringList after = DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, true));
    QVERIFY(after.join(QLatin1Char('\n')).contains(QStringLiteral("other.txt")));
    // Now the cache lets go of the remaining listings as well, and the kept hits alone must keep
    // the names alive.
    cache.clear();
    QCOMPARE(DescribeHits(kept), before);
}

void TestWalkCache::droppedHitsLetGoOfTheirOwnCountsOnly()
{
    // A list let go of at once drops one count per hit on the records its hits share, no more
    // (the sanitizer build reports a record freed while still in use, or never freed).
    TempTree tree;
    writeTree(tree);
    WalkCache cache;
    SearchOutcome kept = RunCachedWalk(&cache, tree.path(), QString(), true, true);
    const QStringList before = DescribeHits(kept);
    // The copied hits share their records with those in kept, so each record now has counts from
    // both lists.
    fileinfolist copy = kept.hits;
    copy.push_back(tfileinfotype()); // a hit of no folder among them
    // Puts a hit of the first folder at the end, behind the one without a folder. Hits sharing a
    // record then do not all lie side by side, and each must still drop exactly one count.
    copy.push_back(kept.hits.front());
    DropHits(copy);
    QVERIFY(copy.empty());
    // After this the hits in kept hold the records without help from the cache. One count too many
    // dropped above would show in the description that follows.
    cache.clear();
    QCOMPARE(DescribeHits(kept), before);
    DropHits(kept.hits);
    QVERIFY(kept.hits.empty());
}

void TestWalkCache::watchLimitLeavesTheRestCheckedByChangeTime()
{
    TempTree tree;
    writeTree(tree);
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    // Set before the first walk, so that no more than three folders ever get a watch.
    cache.watches().setLimit(3);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    const SearchOutcome quiet = RunCachedWalk(&cache, tree.path(), QString(), true, true);
    QVERIFY(quiet.watchLimitReached);
    // Three watches: the search folder and the first folders below it.
    QVERIFY(cache.foldersVouched() > 0);
    QVERIFY(cache.foldersVouched() <= 3);
    // All eight folders come from the cache, at most three through watches and the rest after a
    // check of their change times. Running out of watches costs checks, not listings.
    QCOMPARE(cache.foldersReused(), 8);
    // A change in every folder shows, watched or not.
    for (const char *folder : {"", "a/", "a/b/", "a/b/c/", "a/b/c/d/", "e/", "e/f/", "g/"})
        tree.write(QString::fromLatin1(folder) + QStringLiteral("late.txt"));
    QCOMPARE(DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, true)),
             DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), true, true)));
    QCOMPARE(cache.foldersListed(), 8);

    WalkCache roomy;
    // The same tree under the default limit must not report it as reached, so the flag is not
    // simply always set.
    QVERIFY(!RunCachedWalk(&roomy, tree.path(), QString(), true, true).watchLimitReached);
}

void TestWalkCache::cancelledWalkLeavesNothingStale()
{
    TempTree tree;
    writeTree(tree);
    for (int i = 0; i < 50; ++i)
        tree.write(QStringLiteral("a/b/many/m%1.txt").arg(i));
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    SearchControl control;
    int listed = 0;
    // Stops the walk at the twentieth call, in the middle of the tree. The fifty files added above
    // make sure there is enough to walk for it to get that far.
    control.onListed = [&](const QByteArray &, const char *) {
        if (++listed == 20)
            control.escapesearch = true;
    };
    SearchOutcome cancelled;
    SearchFolder(request, control, cancelled, &cache);
    QVERIFY(cancelled.cancelled);
    // The new file lies in a folder that the cancelled walk may or may not have reached. Whatever
    // part of the tree the cache kept, the next walk must find it.
    tree.write(QStringLiteral("a/b/many/late.txt"));
    QCOMPARE(DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, true)),
             DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), true, true)));
}

void TestWalkCache::otherFolderOrRecurseStartsAfresh()
{
    TempTree tree;
    writeTree(tree);
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    // Each step differs from the one before in folder, in recursion or in both: after the settled
    // recursive walk come the tree and then a without subfolders, then the tree and a with them.
    for (const bool recurse : {false, true}) {
        QCOMPARE(DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), recurse, true)),
                 DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), recurse, true)));
        QCOMPARE(
            DescribeHits(RunCachedWalk(&cache, tree.file(QStringLiteral("a")), QString(), recurse, true)),
            DescribeHits(RunCachedWalk(nullptr, tree.file(QStringLiteral("a")), QString(), recurse, true)));
    }
    // The search folder replaced by another folder of the same name.
    QVERIFY(QDir().rename(tree.file(QStringLiteral("a")), tree.file(QStringLiteral("old a"))));
    tree.write(QStringLiteral("a/other.txt"));
    QCOMPARE(DescribeHits(RunCachedWalk(&cache, tree.file(QStringLiteral("a")), QString(), true, true)),
             DescribeHits(RunCachedWalk(nullptr, tree.file(QStringLiteral("a")), QString(), true, true)));
    // The path is the same as in the walk before, but another folder stands there now. Nothing
    // listed under the old one may be reused, so the path alone cannot identify the search folder.
    QCOMPARE(cache.foldersReused(), 0);
}

// A tree gathered under one set of rules of what the walk enters never answers a
// search under another: each gives what a fresh walk under its rules gives.
void TestWalkCache::otherWalkRulesStartAfresh()
{
    TempTree tree;
    writeTree(tree);
    // One hidden folder lies directly in the search folder and one further down, so the rule for
    // hidden folders matters at both depths.
    tree.write(QStringLiteral(".config/dot.txt"));
    tree.write(QStringLiteral("a/.git/head.txt"));
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    const std::vector<std::function<void(SearchRequest &)>> rules{
        [](SearchRequest &r) { r.hiddenFolders = true; },
        [](SearchRequest &r) { r.excludeFolders = {QStringLiteral("b")}; },
        [](SearchRequest &r) { r.excludeFolders = {QStringLiteral("a/b/c")}; },
        [](SearchRequest &r) {
            r.excludeFolders = {QStringLiteral("a/b/c")};
            r.hiddenFolders = true;
        },
        [](SearchRequest &) {},
        [](SearchRequest &r) { r.hiddenFolders = true; },
    };
    // The second round begins with the rule that ended the first, hidden folders included, so the
    // same rules also come twice in a row. Going round again shows that a return to earlier rules
    // brings up no old tree.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < rules.size(); ++i) {
            const QStringList cached = DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, true,
                                                                  false, MarketplaceFilter::All, rules[i]));
            const QStringList fresh = DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), true, true,
                                                                 false, MarketplaceFilter::All, rules[i]));
            QVERIFY2(cached == fresh, qPrintable(QStringLiteral("rules %1 round %2").arg(i).arg(round)));
        }
    QVERIFY(!cache.rules().isEmpty());
}

void TestWalkCache::sizesAreTheFreshWalksSizes_data()
{
    QTest::addColumn<bool>("watching");
    QTest::newRow("by change times") << false;
    QTest::newRow("by watches") << true;
}

// A file written in place leaves its folder's change time where it was: the sizes
// the Size column shows are those of a fresh walk all the same.
void TestWalkCache::sizesAreTheFreshWalksSizes()
{
    QFETCH(bool, watching);
    TempTree tree;
    writeTree(tree);
    WalkCache cache;
    cache.setWatching(watching);
    cache.setChangeTimeSlack(kTestSlack);
    QTRY_VERIFY(settle(cache, tree.path(), true));
    // The cache settled without being asked for sizes, so the first walk with them must supply
    // sizes its tree was not gathered for.
    const auto withSizes = [](SearchRequest &request) { request.wantSizes = true; };
    const auto walk = [&](WalkCache *with) {
        return DescribeHits(RunCachedWalk(with, tree.path(), QString(), true, true, false,
                                          MarketplaceFilter::All, withSizes));
    };
    QCOMPARE(walk(&cache), walk(nullptr));
    QFile file(tree.file(QStringLiteral("a/b/beta.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text has 18 characters against the single "x" before, so an old size cannot match by
    // chance.
    QCOMPARE(file.write("longer than it was"), 18);
    // QFile buffers what is written, so the new size is certain to be on the disk only after
    // closing.
    file.close();
    const QStringList fresh = walk(nullptr);
    // Makes sure the fresh walk really reports the new size, which stands at the end of the line,
    // before the cached walk is held to it.
    QVERIFY(std::any_of(fresh.begin(), fresh.end(), [](const QString &line) {
        return line.contains(QStringLiteral("beta.txt")) && line.endsWith(QStringLiteral("|18"));
    }));
    QCOMPARE(walk(&cache), fresh);
    // Without the column, no hit carries a size, from the cache or not.
    for (const QString &line : DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, true)))
        QVERIFY2(line.startsWith(QStringLiteral("unreadable")) || line.endsWith(QStringLiteral("|-1")),
                 qPrintable(line));
}

void TestWalkCache::entryLimitDropsTheCache()
{
    TempTree tree;
    writeTree(tree);
    // The tree needs 17 entries, so a limit of five is passed during the first walk.
    WalkCache cache(5);
    QCOMPARE(cache.entryLimit(), 5);
    QCOMPARE(WalkCache().entryLimit(), WalkCache::defaultEntryLimit());
    QVERIFY(WalkCache::defaultEntryLimit() <= 20000000);
    QVERIFY(WalkCache::defaultEntryLimit() > 2000000); // any machine with more than a gigabyte
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(DescribeHits(RunCachedWalk(&cache, tree.path(), QString(), true, true)),
                 DescribeHits(RunCachedWalk(nullptr, tree.path(), QString(), true, true)));
        QVERIFY(cache.isEmpty());
        QCOMPARE(cache.entryCount(), 0);
        // Once found too big, the same tree is walked without gathering it again.
        // The first walk stopped gathering at the limit, well before the tree's eight folders.
        QCOMPARE(cache.foldersListed() > 0, i == 0);
        QVERIFY(cache.foldersListed() < 8);
    }
    // A higher limit must make the cache try the tree again, although it was found too big before.
    cache.setEntryLimit(1000);
    RunCachedWalk(&cache, tree.path(), QString(), true, true);
    QVERIFY(!cache.isEmpty());
    // Every file and every walked folder, the search folder included.
    QCOMPARE(cache.entryCount(), 9 + 8);
}

void TestWalkCache::entriesStayUnderFiftySixBytes()
{
    TempTree tree;
    for (int folder = 0; folder < 20; ++folder)
        for (int i = 0; i < 100; ++i)
            tree.write(
                QStringLiteral("folder %1/invoice scan %2 %3.pdf").arg(folder).arg(i).arg(folder * 1000 + i));
    WalkCache cache;
    RunCachedWalk(&cache, tree.path(), QString(), true, true);
    // Twenty folders of a hundred files each, the folders themselves and the search folder: 2021
    // entries.
    QCOMPARE(cache.entryCount(), 2000 + 20 + 1);
    // Averages all the cache holds, names and folders included, over the entries. With 2021
    // entries the bound of 56 allows 113176 bytes in total. Longer names or fewer files per folder
    // in this tree would raise the figure without any change to the cache.
    const double perEntry = double(cache.bytesUsed()) / double(cache.entryCount());
    qInfo("sizeof(WalkCacheEntry) %zu, sizeof(tfileinfotype) %zu, cache bytes per entry %.1f",
          sizeof(WalkCacheEntry), sizeof(tfileinfotype), perEntry);
    QVERIFY2(perEntry < 56, qPrintable(QString::number(perEntry)));
}

// Gives the test a QCoreApplication without a GUI, so it runs without a display. The moc output is
// included after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestWalkCache)
#include "tst_walkcache.moc"
