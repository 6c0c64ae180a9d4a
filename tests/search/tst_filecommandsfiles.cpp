/*
 * Checks the helpers behind the file commands one at a time, without running a search. The tag and
 * image rules are pure functions of a name and are driven by tables. Renames and time changes work
 * on real files in a temporary tree, where each test also looks at what must stay untouched: the
 * target of a refused rename, or the times that were not asked for. Times are read back through
 * statx directly, so that the setter is not judged by its own reader alone.
 */
#include "TempTree.h"

#include "base/SafeRename.h"
#include "search/FileTimeSetting.h"
#include "search/InfoTag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

// The file-level pieces of the commands on a listed file: the "[Info]" tag
// rules, the rename that never replaces a file, and reading and setting times.
class TestFileCommandFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void infoTag_data();
    void infoTag();
    void editableImages_data();
    void editableImages();
    void renameMovesTheFile();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void renameOfMissingFileFails();
    void setTime_data();
    void setTime();
    void creationTimeCannotBeSet();
    void readTimesByMode();
    void setTimeOnMissingFileFails();
};

namespace
{

// Nanoseconds since the epoch. btime means something just when hasBirth is set; otherwise it stays
// 0.
struct Times {
    qint64 atime = 0, mtime = 0, btime = 0;
    bool hasBirth = false;
};

Times timesOf(const QString &path)
{
    struct statx st;
    Times t;
    // On failure the zeroed Times is returned, so a missing file looks like one dated to the
    // epoch.
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME | STATX_MTIME | STATX_ATIME,
              &st) != 0)
        return t;
    auto ns = [](const struct statx_timestamp &ts) { return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec; };
    t.atime = ns(st.stx_atime);
    t.mtime = ns(st.stx_mtime);
    // Not each file system records a birth time. The returned mask, not the one asked for, tells
    // whether stx_btime was filled in.
    t.hasBirth = st.stx_mask & STATX_BTIME;
    t.btime = t.hasBirth ? ns(st.stx_btime) : 0;
    return t;
}

} // namespace

void TestFileCommandFiles::infoTag_data()
{
    // tagged and contains differ on purpose: the first needs the tag right before the extension,
    // the second accepts it anywhere in the name. An empty marked or unmarked means that there is
    // no such name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tagged");   // the remove item shows
    QTest::addColumn<bool>("contains"); // marking is refused
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("unmarked");
    QTest::newRow("plain") << "Manual.pdf" << false << false << "Manual [Info].pdf"
                           << "";
    // The last dot starts the extension, so the tag goes between "archive.tar" and ".gz".
    QTest::newRow("two extensions") << "archive.tar.gz" << false << false << "archive.tar [Info].gz"
                                    << "";
    // Without a dot there is no place for the tag, so no marked name is given.
    QTest::newRow("no extension") << "README" << false << false << ""
                                  << "";
    QTest::newRow("tagged") << "Manual [Info].pdf" << true << true << "Manual [Info] [Info].pdf"
                            << "Manual.pdf";
    QTest::newRow("tagged lower case") << "manual [info].pdf" << true << true << "manual [info] [Info].pdf"
                                       << "manual.pdf";
    QTest::newRow("tag not at extension")
        << "Manual [Info] v2.pdf" << false << true << "Manual [Info] v2 [Info].pdf"
        << "";
    // The blank belongs to the tag: "[Info]" directly after "Manual" counts as contained but
    // cannot be removed.
    QTest::newRow("tag without blank") << "Manual[Info].pdf" << false << true << "Manual[Info] [Info].pdf"
                                       << "";
    // The first " [Info]" is followed by a blank and not by the extension, so the name is not
    // tagged, although a second tag does stand before ".pdf".
    QTest::newRow("first tag decides")
        << "a [Info] [Info].pdf" << false << true << "a [Info] [Info] [Info].pdf"
        << "";
    QTest::newRow("tag before inner dot")
        << "Manual [Info].tar.gz" << false << true << "Manual [Info].tar [Info].gz"
        << "";
    QTest::newRow("tag with no extension") << "Manual [Info]" << false << true << ""
                                           << "";
    // The leading dot counts as the start of an extension, which leaves an empty base name and
    // puts the tag at the very front.
    QTest::newRow("hidden file") << ".profile" << false << false << " [Info].profile"
                                 << "";
    QTest::newRow("only the tag") << " [Info].pdf" << true << true << " [Info] [Info].pdf"
                                  << ".pdf";
    // The tag is found in either case, while the rest of the name, its non-ASCII capital included,
    // comes back unchanged.
    QTest::newRow("non-ascii capitals stay")
        << "ÉTUDE [INFO].txt" << true << true << "ÉTUDE [INFO] [Info].txt"
        << "ÉTUDE.txt";
    QTest::newRow("empty") << "" << false << false << ""
                           << "";
}

void TestFileCommandFiles::infoTag()
{
    QFETCH(QString, name);
    QFETCH(bool, tagged);
    QFETCH(bool, contains);
    QFETCH(QString, marked);
    QFETCH(QString, unmarked);
    QCOMPARE(HasInfoTagBeforeExtension(name), tagged);
    QCOMPARE(ContainsInfoText(name), contains);
    // InfoTaggedName adds a second tag to a name that already has one, as the "tagged" row
    // expects. Refusing that is up to a caller that asks ContainsInfoText first.
    QCOMPARE(InfoTaggedName(name), marked);
    QCOMPARE(InfoUntaggedName(name), unmarked);
}

void TestFileCommandFiles::editableImages_data()
{
    // The ending decides, in either case. A name that is just "png" has no extension, and
    // "photo.jpg.txt" ends in another one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editable");
    QTest::newRow("jpg") << "photo.jpg" << true;
    QTest::newRow("JPEG") << "photo.JPEG" << true;
    QTest::newRow("PNG") << "photo.PNG" << true;
    QTest::newRow("gif") << "photo.gif" << false;
    QTest::newRow("jpg inside the name") << "photo.jpg.txt" << false;
    QTest::newRow("no extension") << "png" << false;
    QTest::newRow("jpe") << "photo.jpe" << false;
}

void TestFileCommandFiles::editableImages()
{
    QFETCH(QString, name);
    QFETCH(bool, editable);
    QCOMPARE(IsEditableImageName(name), editable);
}

void TestFileCommandFiles::renameMovesTheFile()
{
    TempTree tree;
    const QString from = tree.write(QStringLiteral("old.txt"), "old");
    const QString to = tree.file(QStringLiteral("new name.txt"));
    QVERIFY(RenameFileNoReplace(from, to));
    QVERIFY(!QFileInfo::exists(from));
    QCOMPARE(TempTree::contents(to), QByteArray("old"));
    // A change of case only is a different name here and succeeds.
    const QString upper = tree.file(QStringLiteral("NEW NAME.txt"));
    // Starts from the file the first rename produced, so the order of the two renames matters.
    QVERIFY(RenameFileNoReplace(to, upper));
    QCOMPARE(TempTree::contents(upper), QByteArray("old"));
}

void TestFileCommandFiles::renameNeverReplaces_data()
{
    QTest::addColumn<bool>("targetIsFolder");
    QTest::newRow("onto a file") << false;
    QTest::newRow("onto a folder") << true;
}

void TestFileCommandFiles::renameNeverReplaces()
{
    QFETCH(bool, targetIsFolder);
    TempTree tree;
    const QString from = tree.write(QStringLiteral("a.txt"), "first");
    const QString to =
        targetIsFolder ? tree.mkdir(QStringLiteral("b.txt")) : tree.write(QStringLiteral("b.txt"), "second");
    // A plain rename(2) would silently replace an existing file, so the contents on both sides are
    // checked as well as the return value.
    QVERIFY(!RenameFileNoReplace(from, to));
    QCOMPARE(TempTree::contents(from), QByteArray("first"));
    if (targetIsFolder)
        QVERIFY(QFileInfo(to).isDir());
    else
        QCOMPARE(TempTree::contents(to), QByteArray("second"));
    // The same name is no rename either.
    QVERIFY(!RenameFileNoReplace(from, from));
    QCOMPARE(TempTree::contents(from), QByteArray("first"));
}

void TestFileCommandFiles::renameOfMissingFileFails()
{
    TempTree tree;
    QVERIFY(
        !RenameFileNoReplace(tree.file(QStringLiteral("gone.txt")), tree.file(QStringLiteral("new.txt"))));
    // A failed rename must not leave an empty file behind under the new name.
    QVERIFY(!QFileInfo::exists(tree.file(QStringLiteral("new.txt"))));
    QVERIFY(!RenameFileNoReplace(QString(), tree.file(QStringLiteral("new.txt"))));
}

void TestFileCommandFiles::setTime_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("last modified") << int(mdmodifiedtime);
    QTest::newRow("last accessed") << int(mdlastaccessedtime);
}

void TestFileCommandFiles::setTime()
{
    QFETCH(int, mode);
    TempTree tree;
    // The file starts with a date in 2019 and is set to one in 2020, so a modification time that
    // was wrongly kept or wrongly changed cannot pass unnoticed.
    const QString path =
        tree.write(QStringLiteral("f.txt"), "x", QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9)));
    const Times before = timesOf(path);
    const QDateTime when(QDate(2020, 3, 2), QTime(14, 30), Qt::LocalTime);
    QVERIFY(SetFileTimeOf(path, tchangetimemode(mode), when));
    const Times after = timesOf(path);
    // Milliseconds times 1,000,000 give nanoseconds, the unit of Times. The comparison is exact,
    // so stray digits below a millisecond would fail it.
    const qint64 wanted = when.toMSecsSinceEpoch() * 1000000;
    if (mode == mdmodifiedtime) {
        QCOMPARE(after.mtime, wanted);
        QCOMPARE(after.atime, before.atime);
    } else {
        QCOMPARE(after.atime, wanted);
        QCOMPARE(after.mtime, before.mtime);
    }
    // Where no birth time is recorded both sides are 0 and this holds trivially.
    QCOMPARE(after.btime, before.btime);
    QCOMPARE(ReadFileTimeOf(path, tchangetimemode(mode)), when);
}

void TestFileCommandFiles::creationTimeCannotBeSet()
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), "x");
    const Times before = timesOf(path);
    // Both modes without a settable time must report failure and leave all three times as they
    // were, rather than fall back to setting another one.
    QVERIFY(!SetFileTimeOf(path, mdcreationtime, QDateTime(QDate(2020, 3, 2), QTime(14, 30))));
    QVERIFY(!SetFileTimeOf(path, mdnone, QDateTime(QDate(2020, 3, 2), QTime(14, 30))));
    const Times after = timesOf(path);
    QCOMPARE(after.btime, before.btime);
    QCOMPARE(after.mtime, before.mtime);
    QCOMPARE(after.atime, before.atime);
}

void TestFileCommandFiles::readTimesByMode()
{
    TempTree tree;
    const QDateTime modified(QDate(2018, 1, 2), QTime(3, 4, 5));
    const QString path = tree.write(QStringLiteral("f.txt"), "x", modified);
    // Set after the modification time, so the next check also shows that changing the access time
    // left the other alone.
    QVERIFY(SetFileTimeOf(path, mdlastaccessedtime, QDateTime(QDate(2017, 6, 7), QTime(8, 9, 10))));
    QCOMPARE(ReadFileTimeOf(path, mdmodifiedtime), modified);
    QCOMPARE(ReadFileTimeOf(path, mdlastaccessedtime), QDateTime(QDate(2017, 6, 7), QTime(8, 9, 10)));
    const Times t = timesOf(path);
    const QDateTime created = ReadFileTimeOf(path, mdcreationtime);
    // The creation time falls back to the modification time where no birth time exists. The
    // division drops what is below a millisecond: 1,999,999 ns becomes 1 ms.
    QCOMPARE(created.toMSecsSinceEpoch(), (t.hasBirth ? t.btime : t.mtime) / 1000000);
    // QDateTime compares points in time, so equal values do not prove local time; the
    // specification needs its own check.
    QCOMPARE(created.timeSpec(), Qt::LocalTime);
    // An invalid date is the answer both for a mode without a time and for a missing file.
    QVERIFY(!ReadFileTimeOf(path, mdnone).isValid());
    QVERIFY(!ReadFileTimeOf(tree.file(QStringLiteral("gone")), mdmodifiedtime).isValid());
}

void TestFileCommandFiles::setTimeOnMissingFileFails()
{
    TempTree tree;
    const QString gone = tree.file(QStringLiteral("gone.txt"));
    QVERIFY(!SetFileTimeOf(gone, mdmodifiedtime, QDateTime::currentDateTime()));
    // Setting a time must not create the file, as opening it for writing could.
    QVERIFY(!QFileInfo::exists(gone));
}

QTEST_GUILESS_MAIN(TestFileCommandFiles)
#include "tst_filecommandsfiles.moc"
