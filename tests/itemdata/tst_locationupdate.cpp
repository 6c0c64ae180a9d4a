#include "FolderRights.h"
#include "TempTree.h"
#include "itemdata/LocationUpdate.h"

#include <QFileInfo>
#include <QStringConverter>
#include <QtTest>

namespace
{
const QStringList kOld{"None", "Garage", "Shed"};
const QStringList kNew{"None", "Carport", "Barn"};

QByteArray utf16le(const QString &text)
{
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(text);
}
} // namespace

class TestLocationUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rewriteByPosition_data();
    void rewriteByPosition();
    void untouchedNotesKeepTheirTimes();
    void encodingAndMarkKept_data();
    void encodingAndMarkKept();
    void twoExaminedOneModified();
    void scanSkipsDotFoldersAndTakesEveryTxt();
    void unwritableNoteStopsTheRun();
    void inputChecks_data();
    void inputChecks();
    void backupName_data();
    void backupName();
    void listReplacedAndKept();
    void existingBackupNameRefused();
    void defaults();
};

void TestLocationUpdate::rewriteByPosition_data()
{
    QTest::addColumn<QStringList>("oldList");
    QTest::addColumn<QStringList>("newList");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("changed");

    QTest::newRow("entry 1 renamed, case ignored") << kOld << kNew << QByteArray("boots\r\nLoc:garage\r\n")
                                                   << QByteArray("boots\r\nLoc:Carport\r\n") << true;
    QTest::newRow("location not in the old list") << kOld << kNew << QByteArray("boots\r\nLoc:Attic\r\n")
                                                  << QByteArray("boots\r\nLoc:Attic\r\n") << false;
    QTest::newRow("blanks around the stored name")
        << kOld << kNew << QByteArray("Loc:  SHED \r\n") << QByteArray("Loc:Barn\r\n") << true;
    QTest::newRow("new list shorter than the old")
        << kOld << QStringList{"None", "Carport"} << QByteArray("Loc:Shed\r\n") << QByteArray("Loc:Shed\r\n")
        << false;
    QTest::newRow("new name trimmed, written as in the list")
        << kOld << QStringList{"None", "  car PORT  ", "Barn"} << QByteArray("Loc:Garage")
        << QByteArray("Loc:car PORT\r\n") << true;
    QTest::newRow("first matching old entry decides")
        << QStringList{"Garage", "garage"} << QStringList{"First", "Second"} << QByteArray("Loc:GARAGE\r\n")
        << QByteArray("Loc:First\r\n") << true;
    QTest::newRow("lower-case prefix is note text")
        << kOld << kNew << QByteArray("loc:Garage\r\n") << QByteArray("loc:Garage\r\n") << false;
    QTest::newRow("location line not the last line") << kOld << kNew << QByteArray("Loc:Garage\r\nmore\r\n")
                                                     << QByteArray("Loc:Garage\r\nmore\r\n") << false;
    QTest::newRow("empty file") << kOld << kNew << QByteArray() << QByteArray() << false;
    QTest::newRow("no location line")
        << kOld << kNew << QByteArray("just a note\n") << QByteArray("just a note\n") << false;
}

void TestLocationUpdate::rewriteByPosition()
{
    QFETCH(QStringList, oldList);
    QFETCH(QStringList, newList);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, changed);
    TempTree tree;
    const QString note = tree.write(QStringLiteral("note.txt"), before);
    QString error;
    const TNoteRewrite result = RewriteNoteLocation(note, oldList, newList, &error);
    QCOMPARE(result, changed ? TNoteRewrite::Changed : TNoteRewrite::Unchanged);
    QCOMPARE(TempTree::contents(note), after);
    QVERIFY(error.isEmpty());
}

void TestLocationUpdate::untouchedNotesKeepTheirTimes()
{
    TempTree tree;
    const QDateTime past = QDateTime::currentDateTime().addDays(-30);
    const QString plain = tree.write(QStringLiteral("a.txt"), "a note without a location\r\n", past);
    const QString other = tree.write(QStringLiteral("b.txt"), "x\r\nLoc:Attic\r\n", past);
    const TLocationUpdateResult r = UpdateLocationsInFolder(tree.path(), kOld, kNew);
    QCOMPARE(r.examined, 2);
    QCOMPARE(r.modified, 0);
    QCOMPARE(QFileInfo(plain).lastModified(), past);
    QCOMPARE(QFileInfo(other).lastModified(), past);
}

void TestLocationUpdate::encodingAndMarkKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("UTF-16 with mark") << utf16le(QStringLiteral("caf\u00e9\r\nLoc:Garage\r\n"))
                                      << utf16le(QStringLiteral("caf\u00e9\r\nLoc:Carport\r\n"));
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                   "caf\xC3\xA9\r\nLoc:Shed\r\n")
                                     << QByteArray("\xEF\xBB\xBF"
                                                   "caf\xC3\xA9\r\nLoc:Barn\r\n");
    QTest::newRow("eight-bit bytes without a mark")
        << QByteArray("caf\xE9\r\nLoc:Shed\r\n") << QByteArray("caf\xE9\r\nLoc:Barn\r\n");
}

void TestLocationUpdate::encodingAndMarkKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TempTree tree;
    const QString note = tree.write(QStringLiteral("___itemdata___/photo.txt"), before);
    QCOMPARE(RewriteNoteLocation(note, kOld, kNew), TNoteRewrite::Changed);
    QCOMPARE(TempTree::contents(note), after);
}

void TestLocationUpdate::twoExaminedOneModified()
{
    TempTree tree;
    const QString garage =
        tree.write(QStringLiteral("___itemdata___/boots.txt"), "old boots\r\nLoc:garage\r\n");
    const QString attic = tree.write(QStringLiteral("___itemdata___/lamp.txt"), "Loc:Attic\r\n");
    const TLocationUpdateResult r =
        UpdateLocationsInFolder(tree.file(QStringLiteral("___itemdata___")), kOld, kNew);
    QVERIFY(r.completed());
    QCOMPARE(r.examined, 2);
    QCOMPARE(r.modified, 1);
    QVERIFY(TempTree::contents(garage).endsWith("Loc:Carport\r\n"));
    QCOMPARE(TempTree::contents(attic), QByteArray("Loc:Attic\r\n"));
}

void TestLocationUpdate::scanSkipsDotFoldersAndTakesEveryTxt()
{
    TempTree tree;
    const QByteArray garage("Loc:Garage\r\n");
    const QString top = tree.write(QStringLiteral("top.txt"), garage);
    const QString upper = tree.write(QStringLiteral("sub/deeper/UPPER.TXT"), garage);
    const QString hiddenFile = tree.write(QStringLiteral("sub/.hidden.txt"), garage);
    const QString inDotFolder = tree.write(QStringLiteral(".config/___itemdata___/secret.txt"), garage);
    const QString inDotFolderDeep = tree.write(QStringLiteral("sub/.cache/x.txt"), garage);
    const QString picture = tree.write(QStringLiteral("sub/photo.jpg"), garage);
    const QString notText = tree.write(QStringLiteral("sub/notes.txt.bak"), garage);
    // A link to a folder is not walked, so a loop cannot trap the scan.
    QVERIFY(QFile::link(tree.path(), tree.file(QStringLiteral("sub/loop"))));

    const TLocationUpdateResult r = UpdateLocationsInFolder(tree.path(), kOld, kNew);
    QVERIFY(r.completed());
    QCOMPARE(r.examined, 3);
    QCOMPARE(r.modified, 3);
    for (const QString &changed : {top, upper, hiddenFile})
        QCOMPARE(TempTree::contents(changed), QByteArray("Loc:Carport\r\n"));
    for (const QString &untouched : {inDotFolder, inDotFolderDeep, picture, notText})
        QCOMPARE(TempTree::contents(untouched), garage);
}

void TestLocationUpdate::unwritableNoteStopsTheRun()
{
    TempTree tree;
    const QString first = tree.write(QStringLiteral("a.txt"), "Loc:Garage\r\n");
    const QString locked = tree.write(QStringLiteral("locked/b.txt"), "Loc:Garage\r\n");
    QString error;
    TLocationUpdateResult r;
    {
        ReadOnlyFolder readOnly(tree.file(QStringLiteral("locked")));
        if (!readOnly.isEnforced())
            QSKIP("This account can write into read-only folders");
        r = UpdateLocationsInFolder(tree.path(), kOld, kNew);
    }
    QVERIFY(!r.completed());
    QCOMPARE(r.failedFile, locked);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(r.examined, 2);
    QCOMPARE(r.modified, 1);
    QCOMPARE(TempTree::contents(first), QByteArray("Loc:Carport\r\n"));
    QCOMPARE(TempTree::contents(locked), QByteArray("Loc:Garage\r\n"));
}

void TestLocationUpdate::inputChecks_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("oldFile");
    QTest::addColumn<QString>("newFile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    // Names relative to the fixture; "@" stands for its path.
    QTest::newRow("no folder") << "@/nowhere"
                               << "@/old.txt"
                               << "@/new.txt"
                               << "The entry for \"Folder containing data .txt files\" is not a folder"
                               << "\"@/nowhere\"";
    QTest::newRow("folder is a file") << "@/old.txt"
                                      << "@/old.txt"
                                      << "@/new.txt"
                                      << "The entry for \"Folder containing data .txt files\" is not a folder"
                                      << "\"@/old.txt\"";
    QTest::newRow("old list missing") << "@"
                                      << "@/gone.txt"
                                      << "@/new.txt"
                                      << "Input file of locations is not found"
                                      << "@/gone.txt";
    QTest::newRow("old list not .txt") << "@"
                                       << "@/old.lst"
                                       << "@/new.txt"
                                       << "Input file does not have an extension of \".TXT\""
                                       << "@/old.lst";
    QTest::newRow("old list empty") << "@"
                                    << "@/empty.txt"
                                    << "@/new.txt"
                                    << "Input file of locations is empty"
                                    << "@/empty.txt";
    QTest::newRow("new list missing") << "@"
                                      << "@/old.txt"
                                      << "@/gone.txt"
                                      << "File for new locations is not found"
                                      << "@/gone.txt";
    QTest::newRow("new list not .txt")
        << "@"
        << "@/old.txt"
        << "@/new.lst"
        << "File containing new locations does not have an extension of \".TXT\""
        << "@/new.lst";
    QTest::newRow("same file in other letter case")
        << "@"
        << "@/old.txt"
        << "@/OLD.TXT"
        << "The new locations file cannot be the same file as the old one."
        << "";
    QTest::newRow("same file twice") << "@"
                                     << "@/old.txt"
                                     << "@/old.txt"
                                     << "The new locations file cannot be the same file as the old one."
                                     << "";
    QTest::newRow("new list empty") << "@"
                                    << "@/old.txt"
                                    << "@/empty.txt"
                                    << "File for new locations is empty"
                                    << "@/empty.txt";
    QTest::newRow("upper-case extensions accepted") << "@"
                                                    << "@/OLD2.TXT"
                                                    << "@/new.txt"
                                                    << ""
                                                    << "";
}

void TestLocationUpdate::inputChecks()
{
    QFETCH(QString, folder);
    QFETCH(QString, oldFile);
    QFETCH(QString, newFile);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    TempTree tree;
    tree.write(QStringLiteral("old.txt"), "None\r\nGarage\r\n");
    tree.write(QStringLiteral("OLD.TXT"), "None\r\nGarage\r\n");
    tree.write(QStringLiteral("OLD2.TXT"), "None\r\nGarage\r\n");
    tree.write(QStringLiteral("old.lst"), "None\r\n");
    tree.write(QStringLiteral("new.txt"), "None\r\nCarport\r\n");
    tree.write(QStringLiteral("new.lst"), "None\r\n");
    tree.write(QStringLiteral("empty.txt"), "");
    auto at = [&tree](QString s) { return s.replace(QLatin1Char('@'), tree.path()); };
    const TLocationUpdateInputs in = CheckLocationUpdateInputs(
        QStringLiteral("Folder containing data .txt files"), at(folder), at(oldFile), at(newFile));
    QCOMPARE(in.message, message);
    QCOMPARE(in.detail, at(detail));
    if (message.isEmpty()) {
        QCOMPARE(in.oldList, (QStringList{"None", "Garage"}));
        QCOMPARE(in.newList, (QStringList{"None", "Carport"}));
    }
}

void TestLocationUpdate::backupName_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 1, 5), QTime(15, 7, 9)) << "_20240105 3_7_9 pm";
    QTest::newRow("midnight") << QDateTime(QDate(2024, 12, 31), QTime(0, 0, 5)) << "_20241231 12_0_5 am";
    QTest::newRow("noon") << QDateTime(QDate(2025, 6, 1), QTime(12, 30, 0)) << "_20250601 12_30_0 pm";
    QTest::newRow("morning") << QDateTime(QDate(2025, 10, 10), QTime(9, 45, 59)) << "_20251010 9_45_59 am";
}

void TestLocationUpdate::backupName()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, suffix);
    QCOMPARE(LocationBackupName(QStringLiteral("/x/locations.txt"), when),
             QStringLiteral("/x/locations.txt") + suffix);
}

void TestLocationUpdate::listReplacedAndKept()
{
    TempTree tree;
    const QString oldFile =
        tree.write(QStringLiteral("settings/locations.txt"), "None\r\nGarage\r\nShed\r\n");
    const QString newFile = tree.write(QStringLiteral("elsewhere/moved.txt"), "None\r\nCarport\r\nBarn\r\n");
    const QDateTime when(QDate(2024, 1, 5), QTime(15, 7, 9));
    QCOMPARE(ReplaceLocationList(oldFile, newFile, when), TListReplacement::Replaced);
    QCOMPARE(TempTree::contents(oldFile), QByteArray("None\r\nCarport\r\nBarn\r\n"));
    QCOMPARE(TempTree::contents(tree.file(QStringLiteral("settings/locations.txt_20240105 3_7_9 pm"))),
             QByteArray("None\r\nGarage\r\nShed\r\n"));
    QCOMPARE(TempTree::contents(newFile), QByteArray("None\r\nCarport\r\nBarn\r\n"));
    QCOMPARE(QDir(tree.file(QStringLiteral("settings"))).entryList(QDir::Files).size(), 2);
}

void TestLocationUpdate::existingBackupNameRefused()
{
    TempTree tree;
    const QString oldFile = tree.write(QStringLiteral("locations.txt"), "None\r\nGarage\r\n");
    const QString newFile = tree.write(QStringLiteral("new.txt"), "None\r\nCarport\r\n");
    const QDateTime when(QDate(2024, 1, 5), QTime(15, 7, 9));
    const QString backup = tree.write(QStringLiteral("locations.txt_20240105 3_7_9 pm"), "earlier backup");
    QCOMPARE(ReplaceLocationList(oldFile, newFile, when), TListReplacement::BackupFailed);
    QCOMPARE(TempTree::contents(oldFile), QByteArray("None\r\nGarage\r\n"));
    QCOMPARE(TempTree::contents(backup), QByteArray("earlier backup"));
}

void TestLocationUpdate::defaults()
{
    TempTree tree;
    const QString settings = tree.mkdir(QStringLiteral("Brackwin/Nembrel"));
    QCOMPARE(LocationUpdateDefaults(settings).oldFile, QString());
    QCOMPARE(LocationUpdateDefaults(settings).folder, QString());

    const QString list = tree.write(QStringLiteral("Brackwin/Nembrel/locations.txt"), "None\r\n");
    const QString items = tree.mkdir(QStringLiteral("items"));
    tree.write(QStringLiteral("Brackwin/Nembrel/Nembrel.ini"),
               "[Settings]\r\nFolder=" + items.toUtf8() + "\r\n");
    QCOMPARE(LocationUpdateDefaults(settings).oldFile, list);
    QCOMPARE(LocationUpdateDefaults(settings).folder, items);

    const QString data = tree.mkdir(QStringLiteral("items/___itemdata___"));
    QCOMPARE(LocationUpdateDefaults(settings).folder, data);

    QVERIFY(QFile::rename(tree.file(QStringLiteral("Brackwin/Nembrel/Nembrel.ini")),
                          tree.file(QStringLiteral("Brackwin/Nembrel/nembrel.ini"))));
    QCOMPARE(LocationUpdateDefaults(settings).folder, data);
}

QTEST_GUILESS_MAIN(TestLocationUpdate)
#include "tst_locationupdate.moc"
