#include "NoHang.h"
#include "OtherUser.h"
#include "SearchTestHelpers.h"
#include "TempTree.h"

#include "search/TSearchRunner.h"
#include "search/WalkCache.h"
#include "search/WalkCacheFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// The walk cache kept between runs: read back, it answers the first search
// exactly as a fresh walk would; a file that is not sound, or not of this
// folder, setting or user, is never used.
class TestWalkCacheFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptCacheAnswersTheFirstSearch();
    // Qt Test pairs this with the slot of the same name less "_data" and runs that slot once per
    // row.
    void unsoundFileIsNotUsed_data();
    void unsoundFileIsNotUsed();
    void noFlippedByteGetsPastTheChecks();
    void fileIsForItsOwnerOnly();
    void runnerKeepsTheCacheAcrossRuns();
};

namespace
{

// Kept well under the 100 ms waits below, so that a wait outlasts it and the next walk may rely on
// the listings.
constexpr qint64 kTestSlack = 50'000'000;

// With a null cache the walk has nothing to reuse, which makes its outcome the yardstick for the
// cached ones.
SearchOutcome walk(WalkCache *cache, const QString &folder, bool recurse = true)
{
    return RunCachedWalk(cache, folder, QString(), recurse);
}

// Folders nest three deep and one holds a ___itemdata___ folder, so the file must carry nested
// entries as well as a data folder.
void writeTree(TempTree &tree)
{
    for (const char *name : {"top.txt", "a/alpha.pdf", "a/b/beta.txt", "a/b/c/deep.pdf", "a/b/c/deeper.txt",
                             "e/echo.txt", "e/f/foxtrot.doc", "a/b/c/___itemdata___/deeper.txt"})
        tree.write(QString::fromLatin1(name), "x");
}

// The same bytes name the cache file, identify the folder when decoding, and serve as the path
// given to ::stat.
QByteArray folderBytes(const QString &folder)
{
    return SearchFolderBytes(JoinPath(folder, QStringLiteral("*.*")));
}

// A settled cache of the tree, written to the directory; returns the file's bytes.
QByteArray keep(const TempTree &tree, const QString &directory)
{
    // The first walk fills the cache and the second, after the wait, settles it. The modified mark
    // is set by hand so that the save does not depend on whether the second walk changed anything.
    // An empty result means that the save or the reading back failed, so callers check for it
    // first.
    WalkCache cache;
    cache.setChangeTimeSlack(kTestSlack);
    walk(&cache, tree.path());
    QTest::qWait(100); // past the slack: the folders' listings are trusted
    walk(&cache, tree.path());
    cache.setModified(true);
    if (!SaveWalkCache(cache, directory))
        return QByteArray();
    QFile file(WalkCacheFilePath(directory, folderBytes(tree.path()), true));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes with a checksum that fits them again: only the checks behind it stand in the way.
QByteArray reseal(const QByteArray &bytes)
{
    // The MD5 sum is the last 16 bytes of the file. It is cut off and computed again over what
    // precedes it, so the input must hold at least 16 bytes.
    const QByteArray body = bytes.chopped(16);
    return body + QCryptographicHash::hash(body, QCryptographicHash::Md5);
}

// Overwrites sizeof(T) bytes in the machine's own byte order, so the type of the value must have
// the field's width: quint32 for version and user, qint64 for entries. The array is taken by
// value, which leaves the caller's good bytes unchanged for the next use.
template <typename T> QByteArray withField(QByteArray bytes, qsizetype offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

// Where the header's fields lie: after the 8-byte mark come version, user,
// Recurse (4 bytes each), device, inode and entries (8 bytes each).
constexpr qsizetype kVersionAt = 8;
constexpr qsizetype kUserAt = 12;
// 8 bytes of mark, three fields of 4 and two of 8: 8 + 12 + 16 = 36.
constexpr qsizetype kEntriesAt = 36;

// False also when fewer bytes were written than given, so a test cannot go on with a file cut
// short by accident.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

void TestWalkCacheFile::keptCacheAnswersTheFirstSearch()
{
    TempTree tree;
    TempTree home;
    writeTree(tree);
    QVERIFY(!keep(tree, home.path()).isEmpty());
    // Changed while the program was not running.
    tree.write(QStringLiteral("a/b/c/new.txt"));
    QVERIFY(QFile::remove(tree.file(QStringLiteral("e/echo.txt"))));
    // A folder moved to another parent: both parents' listings change while the moved folder keeps
    // its own files.
    QVERIFY(QDir().rename(tree.file(QStringLiteral("e/f")), tree.file(QStringLiteral("a/f moved"))));
    tree.write(QStringLiteral("a/b/c/___itemdata___/deep.txt"), "note");

    WalkCache cache;
    QVERIFY(LoadWalkCache(cache, home.path(), folderBytes(tree.path()), true));
    QVERIFY(!cache.isEmpty());
    const QStringList fromFile = DescribeHits(walk(&cache, tree.path()));
    QCOMPARE(fromFile, DescribeHits(walk(nullptr, tree.path())));
    QVERIFY(cache.foldersReused() > 0); // the unchanged folders came from the file
    // Read once: a second attempt leaves the cache as the walks made it.
    QVERIFY(!LoadWalkCache(cache, home.path(), folderBytes(tree.path()), true));
}

void TestWalkCacheFile::unsoundFileIsNotUsed_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty") << "empty";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("flipped byte") << "flipped";
    QTest::newRow("old version") << "version";
    QTest::newRow("other user") << "user";
    QTest::newRow("huge entry count") << "huge";
    QTest::newRow("other folder's file") << "folder";
    QTest::newRow("other Recurse setting's file") << "recurse";
    QTest::newRow("search folder replaced") << "replaced";
    // Only a plain file of the user's own is read, however sound its bytes.
    QTest::newRow("link to a sound file") << "link";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("sound file of another user") << "owner";
}

void TestWalkCacheFile::unsoundFileIsNotUsed()
{
    QFETCH(QString, damage);
    TempTree tree;
    TempTree home;
    writeTree(tree);
    const QByteArray good = keep(tree, home.path());
    QVERIFY(!good.isEmpty());
    const QString path = WalkCacheFilePath(home.path(), folderBytes(tree.path()), true);
    const QString linkedTo = home.file(QStringLiteral("elsewhere/kept.walkcache"));
    home.mkdir(QStringLiteral("elsewhere"));
    bool otherOwner = false;
    const std::map<QString, std::function<void()>> damages = {
        {"empty", [&] { QVERIFY(writeFile(path, QByteArray())); }},
        {"truncated", [&] { QVERIFY(writeFile(path, good.left(good.size() * 2 / 3))); }},
        {"flipped",
         [&] {
             QByteArray bytes = good;
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
             QVERIFY(writeFile(path, bytes));
         }},
        {"version", [&] { QVERIFY(writeFile(path, reseal(withField(good, kVersionAt, quint32(0))))); }},
        {"user",
         [&] { QVERIFY(writeFile(path, reseal(withField(good, kUserAt, quint32(::getuid() + 1))))); }},
        {"huge", [&] { QVERIFY(writeFile(path, reseal(withField(good, kEntriesAt, qint64(1) << 60)))); }},
        {"folder",
         [&] {
             // The tree's file under the name of its subfolder's.
             QVERIFY(writeFile(
                 WalkCacheFilePath(home.path(), folderBytes(tree.file(QStringLiteral("a"))), true), good));
         }},
        {"recurse",
         [&] { QVERIFY(writeFile(WalkCacheFilePath(home.path(), folderBytes(tree.path()), false), good)); }},
        {"replaced",
         [&] {
             QVERIFY(QDir().rename(tree.path(), tree.path() + QStringLiteral(".old")));
             QVERIFY(QDir().mkpath(tree.path()));
             tree.write(QStringLiteral("other.txt"));
         }},
        {"link",
         [&] {
             QVERIFY(QFile::rename(path, linkedTo));
             QVERIFY(QFile::link(linkedTo, path));
         }},
        {"fifo",
         [&] {
             QVERIFY(QFile::remove(path));
             QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
        {"owner", [&] { otherOwner = GiveToAnotherUser(path); }},
    };
    damages.at(damage)();
    if (QTest::currentTestFailed())
        return;
    if (damage == QLatin1String("owner") && !otherOwner)
        QSKIP("Only root can make a file another user's");
    struct stat linkedBefore = {};
    QVERIFY(damage != QLatin1String("link") ||
            ::stat(QFile::encodeName(linkedTo).constData(), &linkedBefore) == 0);
    const QString folder = damage == QLatin1String("folder") ? tree.file(QStringLiteral("a")) : tree.path();
    const bool recurse = damage != QLatin1String("recurse");
    WalkCache cache;
    bool loaded = true;
    // A pipe is refused at once: the test frees a reader that waits on it, and fails.
    QVERIFY(FinishesWithin(
        20000, path, [&] { loaded = LoadWalkCache(cache, home.path(), folderBytes(folder), recurse); }));
    QVERIFY(!loaded);
    QVERIFY(cache.isEmpty());
    // The next write replaces it with a sound one.
    QCOMPARE(DescribeHits(walk(&cache, folder, recurse)), DescribeHits(walk(nullptr, folder, recurse)));
    QVERIFY(SaveWalkCache(cache, home.path()));
    WalkCache again;
    QVERIFY(LoadWalkCache(again, home.path(), folderBytes(folder), recurse));
    QCOMPARE(DescribeHits(walk(&again, folder, recurse)), DescribeHits(walk(nullptr, folder, recurse)));
    // The link and the pipe were replaced by the write, not written through.
    const QFileInfo written(path);
    QVERIFY(written.isFile() && !written.isSymLink());
    if (damage == QLatin1String("link")) {
        struct stat linkedAfter = {};
        QVERIFY(::stat(QFile::encodeName(linkedTo).constData(), &linkedAfter) == 0);
        QCOMPARE(linkedAfter.st_ino, linkedBefore.st_ino);
        QCOMPARE(TempTree::contents(linkedTo), good);
    }
    if (damage == QLatin1String("replaced"))
        QDir(tree.path() + QStringLiteral(".old")).removeRecursively();
}

void TestWalkCacheFile::noFlippedByteGetsPastTheChecks()
{
    TempTree tree;
    TempTree home;
    writeTree(tree);
    const QByteArray good = keep(tree, home.path());
    QVERIFY(!good.isEmpty());
    struct stat st;
    // The folder's real device and inode go to the decoder, so that a refusal comes from the
    // changed byte and not from a mismatch of identity.
    QVERIFY(::stat(folderBytes(tree.path()).constData(), &st) == 0);
    const QByteArray folder = folderBytes(tree.path());
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray bytes = good;
        // XOR with a value other than zero changes the byte whatever it was, so each round tests a
        // real difference. In the last 16 positions the byte belongs to the checksum, and
        // resealing gives back the good file.
        bytes[i] = char(bytes[i] ^ 0x41);
        WalkCache cache;
        // The checksum catches every flip...
        QVERIFY2(!DecodeWalkCache(bytes, folder, true, quint64(st.st_dev), quint64(st.st_ino), cache),
                 qPrintable(QString::number(i)));
        // ...and behind it the reader takes any bytes without harm, and a walk any tree it took.
        if (DecodeWalkCache(reseal(bytes), folder, true, quint64(st.st_dev), quint64(st.st_ino), cache))
            walk(&cache, tree.path());
    }
}

void TestWalkCacheFile::fileIsForItsOwnerOnly()
{
    TempTree tree;
    TempTree home;
    writeTree(tree);
    // With no mask, the modes found below are those the saving code asked for; a usual mask could
    // hide one that is too wide.
    const mode_t oldMask = ::umask(0);
    const QString directory = home.file(QStringLiteral("cache/Nembrel"));
    // This save has to make the directory, parent included. The next one finds it already there,
    // with mode 0755.
    const bool saved = !keep(tree, directory).isEmpty();
    // A folder of ours left open to others is closed.
    QVERIFY(::chmod(QFile::encodeName(directory).constData(), 0755) == 0);
    const bool savedAgain = !keep(tree, directory).isEmpty();
    ::umask(oldMask);
    QVERIFY(saved && savedAgain);
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(directory).constData(), &st) == 0);
    // The mask 07777 drops the file type bits from st_mode and leaves the permissions with the
    // set-id and sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    QVERIFY(
        ::stat(QFile::encodeName(WalkCacheFilePath(directory, folderBytes(tree.path()), true)).constData(),
               &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left
}

void TestWalkCacheFile::runnerKeepsTheCacheAcrossRuns()
{
    TempTree tree;
    TempTree home;
    writeTree(tree);
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    // Starts a search and waits up to 20 seconds for its signal, whose second argument carries the
    // outcome. A timeout gives an empty list, which is why the first search is checked for hits.
    const auto search = [&](TSearchRunner &runner) {
        QSignalSpy finished(&runner, &TSearchRunner::finished);
        runner.start(request, MarketplaceFilter::All, true);
        if (!finished.wait(20000))
            return QStringList();
        return DescribeHits(*finished.at(0).at(1).value<std::shared_ptr<SearchOutcome>>());
    };
    {
        // The inner block destroys this runner before the file is looked for and before the next
        // runner starts, as the end of a program run would.
        TSearchRunner runner;
        runner.setCacheDirectory(home.path());
        runner.walkCache().setChangeTimeSlack(kTestSlack);
        QVERIFY(!search(runner).isEmpty());
        QVERIFY(runner.walkCache().foldersListed() > 0);
        QTest::qWait(100);
        search(runner);
    } // written as it goes
    QVERIFY(QFile::exists(WalkCacheFilePath(home.path(), folderBytes(tree.path()), true)));
    // A change between the runs: the next runner must find this file and still reuse folders that
    // did not change.
    tree.write(QStringLiteral("e/f/late.txt"));
    TSearchRunner next;
    next.setCacheDirectory(home.path());
    const QStringList first = search(next);
    QCOMPARE(first, DescribeHits(walk(nullptr, tree.path())));
    QVERIFY(next.walkCache().foldersReused() > 0);

    // Without a cache directory the hits are the same but no folder is reused, which shows that
    // the reuse above came from the file.
    TSearchRunner forgetful;
    forgetful.setCacheDirectory(QString());
    QCOMPARE(search(forgetful), first);
    QCOMPARE(forgetful.walkCache().foldersReused(), 0);
}

QTEST_GUILESS_MAIN(TestWalkCacheFile)
#include "tst_walkcachefile.moc"
