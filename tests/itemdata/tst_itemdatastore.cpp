/*
 * Exercises the functions that find, read, rename, delete, clean up, load and save the note (.txt)
 * and picture (.jpg) which an item keeps in the ___itemdata___ folder beside it. Apart from the
 * plain name checks, a test builds a fresh temporary tree, calls the function and compares the
 * result, the recorded prompts and the files left on disk. The load and save tests share one path:
 * LoadItemData fills a TItemData with contents and file stamps, the test edits it and sets a
 * changed flag, and the save compares the stamp with the disk before it writes. A save that needs
 * a decision returns an outcome instead of writing, and is called again with a consent.
 */
#include "itemdata/ItemDataStore.h"

#include "base/AtomicFile.h"
#include "base/FileSystemName.h"
#include "base/PathHelpers.h"

#include "FolderRights.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>

namespace
{

// Lists the plain files in the data folder, sorted by name with upper case before lower, so
// 'holiday.JPG' comes before 'holiday.bak'. Expected lists must follow that order.
QStringList dataFolderFiles(const TempTree &tree)
{
    // Hidden is needed because the data of a dot file such as '.profile' is itself hidden
    // ('.txt'). Files leaves out subfolders, so those need a check of their own.
    QStringList names = QDir(tree.file("___itemdata___")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return names;
}

// Encodes a one-colour picture in memory, so that a test can put a real JPEG on disk and later
// compare it byte for byte.
QByteArray jpegOf(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The unencoded counterpart of jpegOf, used as the picture set by the user. The tests give it a
// size other than that of the file on disk, so the size tells which picture was stored.
QImage pictureOf(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The item 'box.png' of a fresh tree, its data read.
struct LoadedItem {
    // Must stay the first member: the initialisers of the paths below use it, and members are
    // initialised in the order of their declaration.
    TempTree tree;
    QString item = tree.write("box.png", "x");
    QString note = tree.file("___itemdata___/box.txt");
    QString picture = tree.file("___itemdata___/box.jpg");
    // Still default-constructed here. A test first puts the files it wants into the tree and then
    // calls LoadItemData itself, because the stamps must describe those files.
    TItemData data;
};

} // namespace

// Lets the outcome kind be used as a test data column and fetched again with QFETCH. The macro has
// to stand at global scope, and before the first use of the type in a column.
Q_DECLARE_METATYPE(TItemDataOutcome::Kind)

class TestItemDataStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: the slot ending in _data runs first and fills the table, then
    // its partner runs once for each row. Renaming one of a pair without the other breaks the
    // link.
    void fileNames_data();
    void fileNames();
    void presence();
    void dataFolderInOtherCase();
    void readLocation_data();
    void readLocation();
    void readLocationNeedsItemAndNote();
    void renameMovesDataFiles();
    void renameNeverReplaces();
    void renameLeavesLongerBaseOfExistingItem();
    void deleteRemovesAllDataFiles();
    void deleteReportsFailures();
    void cleanUpCountsOnlyDeletedFiles();
    void renameIntoReadOnlyFolderKeepsData();
    void cleanUpAsksFirst();
    void cleanUp_data();
    void cleanUp();
    void dataFilesInOtherCase_data();
    void dataFilesInOtherCase();
    void namesAreTheirBytes();
    void loadItemData_data();
    void loadItemData();
    void loadWithoutDataFolder();
    void saveNote_data();
    void saveNote();
    void noteChangedOnDisk_data();
    void noteChangedOnDisk();
    void noteNotWritten_data();
    void noteNotWritten();
    void savePicture_data();
    void savePicture();
    void pictureChangedOnDisk_data();
    void pictureChangedOnDisk();
    void pictureNotWritten_data();
    void pictureNotWritten();
};

void TestItemDataStore::fileNames_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("image");

    QTest::newRow("plain") << "/data/photo.png"
                           << "/data/___itemdata___/photo.txt"
                           << "/data/___itemdata___/photo.jpg";
    QTest::newRow("no extension") << "/data/report"
                                  << "/data/___itemdata___/report.txt"
                                  << "/data/___itemdata___/report.jpg";
    // Just the part after the last dot is cut, so 'archive.tar.gz' has the base 'archive.tar'.
    QTest::newRow("last extension only") << "/data/archive.tar.gz"
                                         << "/data/___itemdata___/archive.tar.txt"
                                         << "/data/___itemdata___/archive.tar.jpg";
    // The leading dot counts as the start of an extension, which leaves an empty base: '.profile'
    // gives '.txt' and '.jpg'. Dot files in one folder therefore get the same data file names.
    QTest::newRow("leading dot only") << "/home/u/.profile"
                                      << "/home/u/___itemdata___/.txt"
                                      << "/home/u/___itemdata___/.jpg";
    QTest::newRow("trailing dot") << "/data/name."
                                  << "/data/___itemdata___/name.txt"
                                  << "/data/___itemdata___/name.jpg";
    // The search for a dot must stay within the file name. Cutting at the last dot of the whole
    // path would turn '/data.d/v1.2/readme' into '/data.d/v1'.
    QTest::newRow("dots in folder") << "/data.d/v1.2/readme"
                                    << "/data.d/v1.2/___itemdata___/readme.txt"
                                    << "/data.d/v1.2/___itemdata___/readme.jpg";
}

void TestItemDataStore::fileNames()
{
    QFETCH(QString, item);
    QFETCH(QString, note);
    QFETCH(QString, image);
    // The expected folder is taken from the expected note path, so the table needs no column for
    // it.
    QCOMPARE(GetItemDataFolder(item), QFileInfo(note).path());
    QCOMPARE(GetItemTextFileName(item), note);
    QCOMPARE(GetItemImageFileName(item), image);
}

void TestItemDataStore::presence()
{
    TempTree tree;
    tree.write("photo.png");
    tree.write("report");
    tree.write("___itemdata___/photo.txt", "note");
    tree.write("___itemdata___/report.jpg", "jpeg");
    // Both spellings of the folder, with and without a trailing slash, have to give the same
    // answers.
    for (const QString &folder : {tree.path(), tree.path() + "/"}) {
        QVERIFY(ItemHasData(folder, "photo.png"));
        // There is no PHOTO.gif in the tree. The answer depends on the base name alone, compared
        // without regard to case, and not on the extension or on the item being there.
        QVERIFY(ItemHasData(folder, "PHOTO.gif"));
        QVERIFY(!ItemHasImage(folder, "photo.png"));
        QVERIFY(ItemHasData(folder, "report"));
        QVERIFY(ItemHasImage(folder, "report"));
        QVERIFY(!ItemHasData(folder, "other.png"));
    }
    QVERIFY(ItemHasText(tree.file("photo.png")));
    // 'report' has a picture but no note, so it has data and yet no text.
    QVERIFY(!ItemHasText(tree.file("report")));
    // A folder where the note should be is not a note.
    tree.mkdir("___itemdata___/dir.txt");
    QVERIFY(!ItemHasText(tree.file("dir.png")));
    QVERIFY(!ItemHasData(tree.path(), "dir.png"));
}

// A data folder spelled in another case is found and used as it is. Names built for reading and
// renaming must carry the spelling on disk, or a case-sensitive file system would miss the files.
void TestItemDataStore::dataFolderInOtherCase()
{
    TempTree tree;
    const QString item = tree.write("box.pdf");
    tree.write("___ItemData___/box.txt", "Loc:Attic\r\n");
    QCOMPARE(GetItemDataFolder(item), tree.file("___ItemData___"));
    QCOMPARE(GetItemTextFileName(item), tree.file("___ItemData___/box.txt"));
    QVERIFY(ItemHasText(item));
    QString location;
    QVERIFY(ReadItemLocation(item, location));
    QCOMPARE(location, "Attic");
    // The item is renamed on disk first. RenameItemData then takes the old path and the new bare
    // name, and moves just the data files.
    QVERIFY(QFile::rename(item, tree.file("crate.pdf")));
    RenameItemData(item, "crate.pdf");
    QVERIFY(QFile::exists(tree.file("___ItemData___/crate.txt")));
}

void TestItemDataStore::readLocation_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("location");

    // The rows below fix the rule for a location: it is the last line of the note, and it begins
    // exactly with 'Loc:'. Anything else is ordinary note text.
    QTest::newRow("location only") << QByteArray("Loc:Garage\r\n") << true << "Garage";
    QTest::newRow("after note") << QByteArray("keys\r\nbox 3\r\nLoc:Shed\r\n") << true << "Shed";
    QTest::newRow("blanks trimmed") << QByteArray("Loc:   Shed") << true << "Shed";
    // Tabs and control characters are stripped like blanks, at both ends of the name.
    QTest::newRow("blanks and controls both ends")
        << QByteArray("Loc:\t Garage \x01\r\n") << true << "Garage";
    QTest::newRow("lower case prefix is note") << QByteArray("loc:Shed\r\n") << false << "";
    QTest::newRow("blank before prefix is note") << QByteArray(" Loc:Shed\r\n") << false << "";
    QTest::newRow("middle line is note") << QByteArray("first\r\nLoc:Garage\r\nlast\r\n") << false << "";
    QTest::newRow("empty file") << QByteArray() << false << "";
    QTest::newRow("note without location") << QByteArray("just text\r\n") << false << "";
    // A location line with nothing after the prefix still counts as found. The caller gets true
    // with an empty name, unlike a note without such a line.
    QTest::newRow("empty name") << QByteArray("Loc:\r\n") << true << "";
    QTest::newRow("unix line ends") << QByteArray("a\nLoc:Kitchen\n") << true << "Kitchen";
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 2 bytes of mark plus 7 characters of 2 bytes make 16.
    QTest::newRow("utf-16 with mark") << QByteArray("\xFF\xFEL\0o\0c\0:\0B\0e\0d\0", 16) << true << "Bed";
    // The empty line is now the last one, so 'Loc:Shed' is a middle line and no longer a location.
    QTest::newRow("blank line after location") << QByteArray("Loc:Shed\r\n\r\n") << false << "";
}

void TestItemDataStore::readLocation()
{
    QFETCH(QByteArray, note);
    QFETCH(bool, found);
    QFETCH(QString, location);

    TempTree tree;
    const QString item = tree.write("box.pdf");
    tree.write("___itemdata___/box.txt", note);
    // Filled beforehand so that the rows which find nothing also prove that the output is emptied,
    // not left with its old value.
    QString read = "stale";
    QCOMPARE(ReadItemLocation(item, read), found);
    QCOMPARE(read, location);
}

void TestItemDataStore::readLocationNeedsItemAndNote()
{
    TempTree tree;
    tree.write("___itemdata___/gone.txt", "Loc:Garage\r\n");
    QString location;
    // The note exists but the item does not, and that alone makes the read fail.
    QVERIFY(!ReadItemLocation(tree.file("gone.pdf"), location));
    const QString item = tree.write("here.pdf");
    // The reverse case: the item is there and its note is not. Adding the note below is the one
    // change that makes the same call succeed.
    QVERIFY(!ReadItemLocation(item, location));
    tree.write("___itemdata___/here.txt", "Loc:Garage\r\n");
    QVERIFY(ReadItemLocation(item, location));
    QCOMPARE(location, "Garage");
}

void TestItemDataStore::renameMovesDataFiles()
{
    TempTree tree;
    tree.write("holiday.jpg"); // already renamed from photo.jpg
    tree.write("___itemdata___/photo.txt", "note");
    // Matched in spite of its case. The new name takes the base from the item and keeps the
    // extension as spelled, giving 'holiday.JPG'.
    tree.write("___itemdata___/Photo.JPG", "jpeg");
    tree.write("___itemdata___/photo.bak", "bak");
    // Shares the first letters with 'photo' but has another base, so it must stay where it is.
    tree.write("___itemdata___/photos.txt", "other item");
    RenameItemData(tree.file("photo.jpg"), "holiday.jpg");
    QCOMPARE(dataFolderFiles(tree), QStringList({"holiday.JPG", "holiday.bak", "holiday.txt", "photos.txt"}));
    QFile moved(tree.file("___itemdata___/holiday.txt"));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), QByteArray("note"));
}

// Renames onto a base that already has a note. The existing note has to survive with its contents,
// and the note that could not move keeps its old name.
void TestItemDataStore::renameNeverReplaces()
{
    TempTree tree;
    tree.write("b.png");
    tree.write("___itemdata___/a.txt", "note of a");
    tree.write("___itemdata___/a.jpg", "image of a");
    tree.write("___itemdata___/b.txt", "note of b");
    RenameItemData(tree.file("a.png"), "b.png");
    // The clash is skipped, the other file still moves.
    QCOMPARE(dataFolderFiles(tree), QStringList({"a.txt", "b.jpg", "b.txt"}));
    QFile kept(tree.file("___itemdata___/b.txt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("note of b"));
}

// A data file such as 'photo.2019.txt' could belong to 'photo' or to 'photo.2019'. An existing
// item with the longer base takes precedence, and the file then stays out of the rename.
void TestItemDataStore::renameLeavesLongerBaseOfExistingItem()
{
    TempTree tree;
    tree.write("holiday.jpg");
    tree.write("photo.2019.png");
    tree.write("___itemdata___/photo.2019.txt", "note of photo.2019.png");
    tree.write("___itemdata___/photo.old.txt", "orphan");
    RenameItemData(tree.file("photo.jpg"), "holiday.jpg");
    // 'photo.old.txt' has no item of its own and goes with 'photo'.
    QCOMPARE(dataFolderFiles(tree), QStringList({"holiday.txt", "photo.2019.txt"}));
}

// Deletion follows the same ownership rule as renaming: 'photo.x.y' goes with 'photo', while
// 'photo.2019.txt' stays because photo.2019.png exists. The item itself is not touched.
void TestItemDataStore::deleteRemovesAllDataFiles()
{
    TempTree tree;
    const QString item = tree.write("photo.png");
    tree.write("photo.2019.png");
    tree.write("___itemdata___/photo.txt");
    tree.write("___itemdata___/PHOTO.jpg");
    tree.write("___itemdata___/photo.x.y");
    tree.write("___itemdata___/photo.2019.txt");
    tree.write("___itemdata___/photograph.txt");
    // A folder whose name matches the base, to show that just files are deleted.
    tree.mkdir("___itemdata___/photo.d");
    ScriptedPrompter prompter;
    DeleteItemData(item, prompter);
    // A deletion that succeeds asks and reports nothing. The recorded texts are printed if it did,
    // to show what went wrong.
    QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join('|')));
    QCOMPARE(dataFolderFiles(tree), QStringList({"photo.2019.txt", "photograph.txt"}));
    QVERIFY(QFileInfo(tree.file("___itemdata___/photo.d")).isDir());
    QVERIFY(QFileInfo(tree.file("photo.png")).exists());

    // The data folder stays even when empty.
    tree.write("___itemdata___/solo.txt");
    // solo.doc was not created: the data is removed by name, even when the item is gone.
    DeleteItemData(tree.file("solo.doc"), prompter);
    QVERIFY(QFileInfo(tree.file("___itemdata___")).isDir());
    QVERIFY(!QFileInfo::exists(tree.file("___itemdata___/solo.txt")));
}

void TestItemDataStore::deleteReportsFailures()
{
    TempTree tree;
    const QString item = tree.write("photo.png");
    const QString note = tree.write("___itemdata___/photo.txt");
    const QString image = tree.write("___itemdata___/photo.jpg");
    ScriptedPrompter prompter;
    {
        // Removing a file needs write permission on its folder, so a read-only data folder makes
        // both deletions fail. The block ends the object's life before the results are checked.
        ReadOnlyFolder readOnly(tree.file("___itemdata___"));
        // Some accounts, such as root, ignore folder permissions. The deletion would then succeed
        // and the test would prove nothing, so it is skipped.
        if (!readOnly.isEnforced())
            QSKIP("folder permissions cannot be enforced here");
        DeleteItemData(item, prompter);
    }
    QCOMPARE(prompter.kinds(), QStringList({"info", "info"}));
    QCOMPARE(prompter.texts(), QStringList({"Could not delete file", "Could not delete file"}));
    QStringList details{prompter.calls.at(0).detail, prompter.calls.at(1).detail};
    // The order in which the two files are tried is left open. After sorting, 'photo.jpg' stands
    // before 'photo.txt', which is why the expected list names the image first.
    details.sort();
    QCOMPARE(details, QStringList({image, note}));
    QVERIFY(QFile::exists(note));
    QVERIFY(QFile::exists(image));
}

// An orphan that cannot be deleted must not be counted. With the only one failing, the result is 0
// and the closing message is the same as for a folder without orphans.
void TestItemDataStore::cleanUpCountsOnlyDeletedFiles()
{
    TempTree tree;
    tree.write("___itemdata___/gone.txt");
    ScriptedPrompter prompter;
    prompter.answer(true);
    {
        ReadOnlyFolder readOnly(tree.file("___itemdata___"));
        if (!readOnly.isEnforced())
            QSKIP("folder permissions cannot be enforced here");
        QCOMPARE(CleanUpOrphanData(tree.file("a.png"), prompter), 0);
    }
    // Failures are not reported one by one.
    QCOMPARE(prompter.kinds(), QStringList({"yesno", "info"}));
    QCOMPARE(prompter.last().text, "No orphan data files were found.");
}

// A rename that the folder refuses leaves the note under its old name, so a failure costs no data.
void TestItemDataStore::renameIntoReadOnlyFolderKeepsData()
{
    TempTree tree;
    tree.write("b.png");
    const QString note = tree.write("___itemdata___/a.txt", "note");
    {
        ReadOnlyFolder readOnly(tree.file("___itemdata___"));
        if (!readOnly.isEnforced())
            QSKIP("folder permissions cannot be enforced here");
        RenameItemData(tree.file("a.png"), "b.png");
    }
    QCOMPARE(dataFolderFiles(tree), QStringList({"a.txt"}));
}

void TestItemDataStore::cleanUpAsksFirst()
{
    TempTree tree;
    const QString item = tree.write("a.png");
    tree.write("___itemdata___/gone.txt");
    ScriptedPrompter prompter;
    prompter.answer(false);
    // After a 'no' the function returns 0 at once: the question is the only prompt, and no closing
    // message follows.
    QCOMPARE(CleanUpOrphanData(item, prompter), 0);
    QCOMPARE(prompter.kinds(), QStringList({"yesno"}));
    QCOMPARE(prompter.last().text,
             "Are you sure you want to delete all orphan data files for the folder of the "
             "currently selected file?");
    QCOMPARE(prompter.last().detail,
             "This will only affect associated data files, if any, and not the listed files.");
    QVERIFY(QFile::exists(tree.file("___itemdata___/gone.txt")));
}

void TestItemDataStore::cleanUp_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("dataFiles");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    const QString none = "No orphan data files were found.";
    const QString title = "Data file clean-up";
    QTest::newRow("same base, other extension keeps data")
        << QStringList{"photo.png"} << QStringList{"photo.txt", "photo.jpg"}
        << QStringList{"photo.jpg", "photo.txt"} << none << "";
    QTest::newRow("two orphans") << QStringList{"other.doc"} << QStringList{"photo.txt", "photo.jpg"}
                                 << QStringList() << "2 orphan data files have been deleted" << title;
    // The count decides between 'file' and 'files'; the other words stay the same. The test
    // compares the message as a whole, so any change of wording has to be made here too.
    QTest::newRow("one orphan") << QStringList{"keep.doc"} << QStringList{"keep.txt", "gone.txt"}
                                << QStringList{"keep.txt"} << "1 orphan data file have been deleted" << title;
    QTest::newRow("three orphans") << QStringList{"x"} << QStringList{"a.txt", "b.txt", "c.jpg", "x.txt"}
                                   << QStringList{"x.txt"} << "3 orphan data files have been deleted"
                                   << title;
    QTest::newRow("item case differs")
        << QStringList{"PHOTO.PNG"} << QStringList{"photo.txt"} << QStringList{"photo.txt"} << none << "";
    QTest::newRow("item without extension keeps data")
        << QStringList{"report"} << QStringList{"report.txt"} << QStringList{"report.txt"} << none << "";
    // A data file without an extension is matched by its full name: 'a' belongs to a.png and 'b'
    // has no item.
    QTest::newRow("data file without extension")
        << QStringList{"a.png"} << QStringList{"a", "b"} << QStringList{"a"}
        << "1 orphan data file have been deleted" << title;
    // 'photo.txt' is kept although the note of this item would be 'photo.2019.txt'. The clean-up
    // keeps more than the exact name of the note, so that doubtful files are not deleted.
    QTest::newRow("item with longer base") << QStringList{"photo.2019.png"} << QStringList{"photo.txt"}
                                           << QStringList{"photo.txt"} << none << "";
    // '.txt' is the note name of both items, as their base is empty. '.bashrc.txt' is kept for the
    // item of that full name, and '.gone.txt' matches neither.
    QTest::newRow("hidden items") << QStringList{".profile", ".bashrc"}
                                  << QStringList{".txt", ".bashrc.txt", ".gone.txt"}
                                  << QStringList{".bashrc.txt", ".txt"}
                                  << "1 orphan data file have been deleted" << title;
    // The trailing slash tells cleanUp() to create a folder. A folder does not own data, so the
    // matching file is an orphan.
    QTest::newRow("folder is no item") << QStringList{"photo.d/"} << QStringList{"photo.d.txt"}
                                       << QStringList() << "1 orphan data file have been deleted" << title;
    QTest::newRow("empty data folder")
        << QStringList{"a.png"} << QStringList() << QStringList() << none << "";
}

void TestItemDataStore::cleanUp()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, dataFiles);
    QFETCH(QStringList, remaining);
    QFETCH(QString, message);
    QFETCH(QString, caption);

    TempTree tree;
    for (const QString &f : items) {
        if (f.endsWith('/'))
            tree.mkdir(f);
        else
            tree.write(f);
    }
    // Created explicitly, since the row without data files would otherwise have no data folder at
    // all.
    tree.mkdir("___itemdata___");
    for (const QString &f : dataFiles)
        tree.write("___itemdata___/" + f);

    ScriptedPrompter prompter;
    prompter.answer(true);
    // The selected item itself may already be gone.
    const int deleted = CleanUpOrphanData(tree.file("selected.item"), prompter);
    // Each file that is not expected to remain must be counted once: in the row 'three orphans', 4
    // files less 1 remaining gives 3.
    QCOMPARE(deleted, int(dataFiles.size() - remaining.size()));
    QCOMPARE(prompter.kinds(), QStringList({"yesno", "info"}));
    QCOMPARE(prompter.last().text, message);
    QCOMPARE(prompter.last().caption, caption);
    QCOMPARE(dataFolderFiles(tree), remaining);
}

void TestItemDataStore::dataFilesInOtherCase_data()
{
    QTest::addColumn<QStringList>("dataFiles");
    QTest::addColumn<QString>("note");  // expected name of the note; empty: none
    QTest::addColumn<QString>("image"); // expected name of the image; empty: none
    QTest::newRow("exact") << QStringList{"Photo.txt", "Photo.jpg"} << "Photo.txt"
                           << "Photo.jpg";
    QTest::newRow("other case") << QStringList{"photo.txt", "PHOTO.JPG"} << "photo.txt"
                                << "PHOTO.JPG";
    // Two names that differ in case alone, which needs a case-sensitive file system. The one
    // spelled like the item 'Photo.jpg' is chosen.
    QTest::newRow("exact wins") << QStringList{"photo.txt", "Photo.txt"} << "Photo.txt"
                                << "";
    QTest::newRow("none") << QStringList{"photograph.txt"} << ""
                          << "";
}

void TestItemDataStore::dataFilesInOtherCase()
{
    QFETCH(QStringList, dataFiles);
    QFETCH(QString, note);
    QFETCH(QString, image);
    TempTree tree;
    const QString item = tree.write("Photo.jpg");
    // The images get the same text as the notes. Finding them depends on names, so their contents
    // do not matter here.
    for (const QString &name : std::as_const(dataFiles))
        tree.write("___itemdata___/" + name, "Loc:Garage\r\n");
    // The mark, the note and the image all name the same files; a missing one gets the item's own case.
    QCOMPARE(ItemHasText(item), !note.isEmpty());
    QCOMPARE(ItemHasImage(tree.path(), "Photo.jpg"), !image.isEmpty());
    QCOMPARE(GetItemTextFileName(item), tree.file("___itemdata___/" + (note.isEmpty() ? "Photo.txt" : note)));
    QCOMPARE(GetItemImageFileName(item),
             tree.file("___itemdata___/" + (image.isEmpty() ? "Photo.jpg" : image)));
    QString location;
    QCOMPARE(ReadItemLocation(item, location), !note.isEmpty());
}

// On file systems that store names as bytes, a name need not be valid text. FsDecode must keep
// such a byte so that FsEncode can give it back; if both names decoded to the same string, the
// items would share their data.
void TestItemDataStore::namesAreTheirBytes()
{
    // Two items whose names differ only in a byte that is not text keep their own data.
    TempTree tree;
    const QString e9 = tree.write(FsDecode("caf\xe9.pdf"), "e9");
    const QString e8 = tree.write(FsDecode("caf\xe8.pdf"), "e8");
    tree.write(FsDecode("___itemdata___/caf\xe9.txt"), "Loc:Garage\r\n");
    tree.write(FsDecode("___itemdata___/caf\xe9.jpg"), "jpeg");
    QVERIFY(ItemHasData(tree.path(), FileNameOf(e9)));
    QVERIFY(ItemHasImage(tree.path(), FileNameOf(e9)));
    QVERIFY(!ItemHasData(tree.path(), FileNameOf(e8)));
    // Compared after encoding, because the bytes that reach the file system are what counts.
    QCOMPARE(FsEncode(GetItemTextFileName(e9)), FsEncode(tree.path()) + "/___itemdata___/caf\xe9.txt");
    QCOMPARE(FsEncode(GetItemTextFileName(e8)), FsEncode(tree.path()) + "/___itemdata___/caf\xe8.txt");
    QString location;
    QVERIFY(ReadItemLocation(e9, location));
    QCOMPARE(location, QStringLiteral("Garage"));
    QVERIFY(!ReadItemLocation(e8, location));

    // Renamed with the item, byte for byte; the other item's name is not touched.
    tree.write(FsDecode("___itemdata___/caf\xe8.txt"), "other");
    // Stands for the rename on disk: the old item disappears and one with the new name takes its
    // place before its data follows.
    QVERIFY(FsRemove(e9));
    const QString renamed = tree.write(FsDecode("caf\xe9 2.pdf"), "e9");
    RenameItemData(e9, FileNameOf(renamed));
    QCOMPARE(TempTree::contents(tree.file(FsDecode("___itemdata___/caf\xe9 2.txt"))),
             QByteArray("Loc:Garage\r\n"));
    QCOMPARE(TempTree::contents(tree.file(FsDecode("___itemdata___/caf\xe9 2.jpg"))), QByteArray("jpeg"));
    QVERIFY(!FsExists(tree.file(FsDecode("___itemdata___/caf\xe9.txt"))));
    QCOMPARE(TempTree::contents(tree.file(FsDecode("___itemdata___/caf\xe8.txt"))), QByteArray("other"));

    // Deleted with its own item only, and the clean-up sees both items.
    ScriptedPrompter prompter;
    DeleteItemData(renamed, prompter);
    QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join('|')));
    QVERIFY(!FsExists(tree.file(FsDecode("___itemdata___/caf\xe9 2.txt"))));
    prompter.answer(true);
    // The other item's note must be recognised as owned. If the byte were lost on the way, the
    // note would look like an orphan and be deleted after the 'yes' above.
    QCOMPARE(CleanUpOrphanData(e8, prompter), 0);
    QCOMPARE(TempTree::contents(tree.file(FsDecode("___itemdata___/caf\xe8.txt"))), QByteArray("other"));
}

void TestItemDataStore::loadItemData_data()
{
    QTest::addColumn<QByteArray>("before"); // note file; "<dir>" for a folder in its place
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("location");
    // Kept as int, so the lock type needs no metatype declaration of its own.
    QTest::addColumn<int>("lock");
    using Lock = TItemData::NoteLock;
    QTest::newRow("no note") << QByteArray("<missing>") << QString() << QString() << int(Lock::None);
    // Loading splits the file: the location line leaves the note and is trimmed, CRLF becomes a
    // plain line feed, and the line end before the location is dropped.
    QTest::newRow("note and location") << QByteArray("keys\r\nbox 3\r\nLoc: Shed \r\n") << "keys\nbox 3"
                                       << "Shed" << int(Lock::None);
    QTest::newRow("location only") << QByteArray("Loc:Garage\r\n") << QString() << "Garage"
                                   << int(Lock::None);
    // The length of 7 includes the zero byte, which marks the file as not text. The contents are
    // still loaded for display, but the lock keeps them from being saved.
    QTest::newRow("binary is locked")
        << QByteArray("ab\0cd\r\n", 7) << QString("ab") + QChar(0) + "cd" << QString() << int(Lock::NotText);
    // A folder in place of the note cannot be read as a file. Loading still succeeds, and the lock
    // records why there is no note.
    QTest::newRow("unreadable is locked")
        << QByteArray("<dir>") << QString() << QString() << int(Lock::Unreadable);
}

void TestItemDataStore::loadItemData()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, note);
    QFETCH(QString, location);
    QFETCH(int, lock);
    LoadedItem it;
    if (before == "<dir>")
        it.tree.mkdir("___itemdata___/box.txt");
    else if (before != "<missing>")
        it.tree.write("___itemdata___/box.txt", before);
    QVERIFY(LoadItemData(it.item, it.data));
    // The row '<missing>' writes nothing into the data folder, so here it is LoadItemData that has
    // to provide it.
    QVERIFY(FsIsDir(it.tree.file("___itemdata___")));
    QCOMPARE(it.data.note, note);
    QCOMPARE(it.data.location, location);
    QCOMPARE(int(it.data.noteLock), lock);
    QCOMPARE(it.data.notePath, it.note);
    QCOMPARE(it.data.picturePath, it.picture);
    // True for the folder in place of the note as well: the stamp says that something has the
    // name, not that it could be read.
    QCOMPARE(it.data.noteStamp.exists, before != "<missing>");
    QVERIFY(!it.data.pictureStamp.exists);
    QVERIFY(it.data.picture.isNull());
    QVERIFY(!it.data.noteChanged && !it.data.pictureChanged);
}

void TestItemDataStore::loadWithoutDataFolder()
{
    TempTree tree;
    const QString item = tree.write("box.png", "x");
    // A file with the folder's name means that the folder can neither be found nor created, which
    // makes loading fail.
    tree.write("___itemdata___", "a file where the folder should be");
    TItemData data;
    data.note = "left from before";
    QVERIFY(!LoadItemData(item, data));
    // A failed load must also clear the structure, or the note of the previous item would appear
    // under this one.
    QVERIFY(data.note.isEmpty());
}

void TestItemDataStore::saveNote_data()
{
    QTest::addColumn<QByteArray>("before"); // note file, or "<missing>"
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("note and location") << QByteArray("<missing>") << "first\nsecond"
                                       << "Shed" << true << QByteArray("first\r\nsecond\r\nLoc:Shed\r\n");
    QTest::newRow("empty note with location")
        << QByteArray("old\r\n") << QString() << "Garage" << true << QByteArray("Loc:Garage\r\n");
    // A note of blanks and line ends counts as empty. With no location either, there is nothing to
    // store and the file is removed, which is still reported as Saved.
    QTest::newRow("empty note without location removes the file")
        << QByteArray("old\r\nLoc:Garage\r\n") << " \n"
        << QString() << true << QByteArray("<missing>");
    QTest::newRow("empty note without file writes none")
        << QByteArray("<missing>") << QString() << QString() << true << QByteArray("<missing>");
    // The location is the one that was read and was not picked from the list, so its line goes
    // back as it stood, blanks included.
    QTest::newRow("location read keeps its line") << QByteArray("note\r\nLoc: attic \r\n") << "new"
                                                  << "attic" << false << QByteArray("new\r\nLoc: attic \r\n");
    // Picking from the list rewrites the line, even where the name differs from the old one in
    // case and blanks alone.
    QTest::newRow("location picked is spelled as the list")
        << QByteArray("Loc: garage \r\n") << QString() << "Garage" << true << QByteArray("Loc:Garage\r\n");
    QTest::newRow("another location not in the list")
        << QByteArray("Loc:Attic\r\n") << QString() << "Cellar" << false << QByteArray("Loc:Cellar\r\n");
    // The byte order mark and the encoding survive, while line ends are written as CRLF. The
    // expected literal is split because 'caf' consists of hex digits, which would be read as part
    // of the \xBF escape.
    QTest::newRow("read encoding kept") << QByteArray("\xEF\xBB\xBFnote\nLoc:Garage\n") << "caf\u00e9"
                                        << "Garage" << false
                                        << QByteArray("\xEF\xBB\xBF"
                                                      "caf\xC3\xA9\r\nLoc:Garage\r\n");
}

void TestItemDataStore::saveNote()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, note);
    QFETCH(QString, location);
    QFETCH(bool, fromList);
    QFETCH(QByteArray, after);
    LoadedItem it;
    if (before != "<missing>")
        it.tree.write("___itemdata___/box.txt", before);
    QVERIFY(LoadItemData(it.item, it.data));
    it.data.note = note;
    it.data.location = location;
    it.data.locationFromList = fromList;
    // Edits alone are not enough: without this flag the save reports NothingToSave.
    it.data.noteChanged = true;
    const TItemDataOutcome outcome = SaveItemNote(it.data);
    QCOMPARE(outcome.kind, TItemDataOutcome::Saved);
    QCOMPARE(outcome.path, it.note);
    // For a file that is not there, contents() has to give '<missing>', the same marker the table
    // uses, so one comparison covers both writing and removal.
    QCOMPARE(TempTree::contents(it.note), after);
    // What was saved is what the next save starts from, without a question.
    QVERIFY(!it.data.noteChanged);
    QCOMPARE(it.data.noteStamp, FileStampOf(it.note));
    // Saves again without reloading. That works only if the first save refreshed the stamp, and
    // the same result shows that the encoding and the location line were kept as well.
    it.data.noteChanged = true;
    QCOMPARE(SaveItemNote(it.data).kind, TItemDataOutcome::Saved);
    QCOMPARE(TempTree::contents(it.note), after);
}

void TestItemDataStore::noteChangedOnDisk_data()
{
    QTest::addColumn<bool>("changedHere");
    QTest::addColumn<QByteArray>("theirs"); // what another window leaves, "<missing>" for a deletion
    QTest::addColumn<TItemDataOutcome::Kind>("kind");
    QTest::newRow("rewritten there, changed here")
        << true << QByteArray("FROM A\r\nLoc:Garage\r\n") << TItemDataOutcome::ChangedOnDisk;
    QTest::newRow("deleted there, changed here")
        << true << QByteArray("<missing>") << TItemDataOutcome::ChangedOnDisk;
    QTest::newRow("rewritten there, unchanged here")
        << false << QByteArray("FROM A\r\nLoc:Garage\r\n") << TItemDataOutcome::NothingToSave;
}

void TestItemDataStore::noteChangedOnDisk()
{
    QFETCH(bool, changedHere);
    QFETCH(QByteArray, theirs);
    QFETCH(TItemDataOutcome::Kind, kind);
    LoadedItem it;
    it.tree.write("___itemdata___/box.txt", "mine\r\n");
    QVERIFY(LoadItemData(it.item, it.data));
    if (theirs == "<missing>")
        QVERIFY(FsRemove(it.note));
    else
        it.tree.write("___itemdata___/box.txt", theirs);
    // Set in all rows, so the unchanged row proves that the flag decides, not a comparison of the
    // texts.
    it.data.note = "FROM B";
    it.data.noteChanged = changedHere;
    const TItemDataOutcome outcome = SaveItemNote(it.data);
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(TempTree::contents(it.note), theirs); // nothing written
    if (kind != TItemDataOutcome::ChangedOnDisk)
        return;
    QCOMPARE(outcome.goneFromDisk, theirs == "<missing>");
    // The lines on disk are offered for display when there is a file to read; after a deletion
    // goneFromDisk is set instead.
    QCOMPARE(outcome.linesOnDisk.has_value(), theirs != "<missing>");
    if (outcome.linesOnDisk)
        QCOMPARE(*outcome.linesOnDisk, (QStringList{"FROM A", "Loc:Garage"}));
    TItemDataConsent consent;
    consent.replaceChangedOnDisk = true;
    QCOMPARE(SaveItemNote(it.data, consent).kind, TItemDataOutcome::Saved);
    // The other window's file is replaced as a whole. Its 'Loc:Garage' is not merged in, as the
    // location loaded here was empty.
    QCOMPARE(TempTree::contents(it.note), QByteArray("FROM B\r\n"));
}

void TestItemDataStore::noteNotWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("failWrite");
    QTest::addColumn<TItemDataOutcome::Kind>("kind");
    QTest::newRow("failed write keeps the old file")
        << QByteArray("hello\r\nLoc:Kitchen\r\n") << true << TItemDataOutcome::CouldNotWrite;
    QTest::newRow("a note that is not text is never written")
        << QByteArray("ab\0cd\r\n", 7) << false << TItemDataOutcome::NothingToSave;
}

void TestItemDataStore::noteNotWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, failWrite);
    QFETCH(TItemDataOutcome::Kind, kind);
    LoadedItem it;
    it.tree.write("___itemdata___/box.txt", before);
    QVERIFY(LoadItemData(it.item, it.data));
    const FileStamp asRead = it.data.noteStamp;
    // In the first row the location 'Kitchen' remains, so the save has a file to write and reaches
    // the injected failure instead of removing the note.
    it.data.note.clear();
    it.data.noteChanged = true;
    if (failWrite)
        InjectAtomicWriteFailure(ENOSPC);
    const TItemDataOutcome outcome = SaveItemNote(it.data);
    // Reset before the first check. A failing QCOMPARE leaves the function at once, and the
    // injected failure would then spill over into later tests.
    InjectAtomicWriteFailure(0);
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(outcome.reason.isEmpty(), !failWrite);
    QCOMPARE(TempTree::contents(it.note), before);
    // A failed write must leave no temporary file beside the note.
    QCOMPARE(dataFolderFiles(it.tree), QStringList{"box.txt"});
    // Still to be saved, against the file as it was read.
    QVERIFY(it.data.noteChanged);
    QCOMPARE(it.data.noteStamp, asRead);
}

void TestItemDataStore::savePicture_data()
{
    // Sizes identify the pictures: 20 x 20 is the file that was there before, 30 x 10 the new one.
    // An empty size in 'after' means that no file remains.
    QTest::addColumn<bool>("existing");   // a picture file is there when read
    QTest::addColumn<bool>("cleared");    // the new picture is none
    QTest::addColumn<int>("answer");      // to the question about the existing file
    QTest::addColumn<bool>("unreadable"); // the existing file could not be shown
    QTest::addColumn<bool>("changed");    // changed here
    QTest::addColumn<QSize>("after");     // the file's picture then; empty for no file
    using Existing = TItemDataConsent::Existing;
    QTest::newRow("new picture") << false << false << int(Existing::Ask) << false << true << QSize(30, 10);
    QTest::newRow("replaces the existing after the question")
        << true << false << int(Existing::Replace) << false << true << QSize(30, 10);
    QTest::newRow("declined keeps the existing")
        << true << false << int(Existing::Keep) << false << true << QSize(20, 20);
    // Removing the picture was the user's own change, so the answer is not used and no question
    // comes first.
    QTest::newRow("cleared removes the file")
        << true << true << int(Existing::Ask) << false << true << QSize();
    // A picture that could not be shown looks empty in memory, just like one that was cleared. The
    // changed flag tells them apart and keeps the file from being deleted.
    QTest::newRow("unreadable and untouched stays")
        << true << true << int(Existing::Ask) << true << false << QSize(20, 20);
    QTest::newRow("unreadable but cleared goes")
        << true << true << int(Existing::Ask) << true << true << QSize();
    QTest::newRow("unchanged writes nothing")
        << true << false << int(Existing::Ask) << false << false << QSize(20, 20);
}

void TestItemDataStore::savePicture()
{
    QFETCH(bool, existing);
    QFETCH(bool, cleared);
    QFETCH(int, answer);
    QFETCH(bool, unreadable);
    QFETCH(bool, changed);
    QFETCH(QSize, after);
    LoadedItem it;
    const QByteArray old = jpegOf(20, 20, Qt::red);
    if (existing)
        it.tree.write("___itemdata___/box.jpg", old);
    QVERIFY(LoadItemData(it.item, it.data));
    it.data.picture = cleared ? QImage() : pictureOf(30, 10, Qt::green);
    it.data.pictureUnreadable = unreadable;
    it.data.pictureChanged = changed;
    TItemDataConsent consent;
    TItemDataOutcome outcome = SaveItemPicture(it.data, consent);
    // The question comes when a new picture would replace an existing file. Clearing, a first
    // picture and an unchanged one go through in a single call.
    const bool asks = existing && !cleared && changed;
    QCOMPARE(outcome.kind == TItemDataOutcome::WouldReplace, asks);
    if (asks) {
        QCOMPARE(TempTree::contents(it.picture), old);
        // The same data is saved a second time, now with the answer. The first call must have left
        // the changed flag set, or this one would have nothing to do.
        consent.existingPicture = TItemDataConsent::Existing(answer);
        outcome = SaveItemPicture(it.data, consent);
    }
    // Derived from the table: a result that differs from the starting state means Saved.
    // 'declined' goes from 20 x 20 to 20 x 20 and gives NothingToSave; 'cleared' goes to no file
    // and gives Saved.
    const bool writes = after != (existing ? QSize(20, 20) : QSize());
    QCOMPARE(outcome.kind, writes ? TItemDataOutcome::Saved : TItemDataOutcome::NothingToSave);
    // A missing file is given as QSize(), which is invalid (-1 x -1). A file that cannot be
    // decoded would yield 0 x 0, so the two are not confused.
    QCOMPARE(FsExists(it.picture) ? QImage(it.picture).size() : QSize(), after);
    // The size alone would not show that the old picture had been encoded again; equal bytes do. A
    // new file is checked for the start of a JPEG.
    if (after == QSize(20, 20))
        QCOMPARE(TempTree::contents(it.picture), old);
    else if (!after.isEmpty())
        QVERIFY(TempTree::contents(it.picture).startsWith("\xFF\xD8\xFF"));
    // Declining settles the matter too: the edit is given up, so the question does not return at
    // the next save.
    QVERIFY(!it.data.pictureChanged);
    QCOMPARE(it.data.pictureStamp, FileStampOf(it.picture));
}

void TestItemDataStore::pictureChangedOnDisk_data()
{
    QTest::addColumn<bool>("changedHere");
    QTest::addColumn<TItemDataOutcome::Kind>("kind");
    QTest::newRow("changed here too") << true << TItemDataOutcome::ChangedOnDisk;
    QTest::newRow("unchanged here") << false << TItemDataOutcome::NothingToSave;
}

void TestItemDataStore::pictureChangedOnDisk()
{
    QFETCH(bool, changedHere);
    QFETCH(TItemDataOutcome::Kind, kind);
    LoadedItem it;
    QVERIFY(LoadItemData(it.item, it.data));
    // Another window gives the item a picture after this one read it.
    const QByteArray theirs = jpegOf(16, 12, Qt::blue);
    // The stamp taken at load says that there was no file. Its appearance counts as a change on
    // disk, just like a rewrite.
    it.tree.write("___itemdata___/box.jpg", theirs);
    it.data.picture = pictureOf(30, 10, Qt::green);
    it.data.pictureChanged = changedHere;
    const TItemDataOutcome outcome = SaveItemPicture(it.data);
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(TempTree::contents(it.picture), theirs);
    if (kind != TItemDataOutcome::ChangedOnDisk)
        return;
    // Agreed to: replaced without the question about an existing file.
    TItemDataConsent consent;
    consent.replaceChangedOnDisk = true;
    QCOMPARE(SaveItemPicture(it.data, consent).kind, TItemDataOutcome::Saved);
    QCOMPARE(QImage(it.picture).size(), QSize(30, 10));
}

void TestItemDataStore::pictureNotWritten_data()
{
    QTest::addColumn<bool>("failEncoding"); // else the write fails
    QTest::newRow("failed write") << false;
    QTest::newRow("failed encoding") << true;
}

// Both ways to fail, in encoding and in writing, must end alike: the old file is intact, the
// reason is reported and the edit is still pending.
void TestItemDataStore::pictureNotWritten()
{
    QFETCH(bool, failEncoding);
    LoadedItem it;
    const QByteArray old = jpegOf(20, 20, Qt::red);
    it.tree.write("___itemdata___/box.jpg", old);
    QVERIFY(LoadItemData(it.item, it.data));
    const FileStamp asRead = it.data.pictureStamp;
    it.data.picture = pictureOf(30, 10, Qt::green);
    it.data.pictureChanged = true;
    TItemDataConsent consent;
    // The answer is given in advance, so the call gets past the question and reaches the step that
    // is meant to fail.
    consent.existingPicture = TItemDataConsent::Existing::Replace;
    // Filled in the encoding row only. The write row passes it empty and relies on the injected
    // failure.
    TItemPictureEncoder encode;
    if (failEncoding)
        encode = [](const QImage &, const PictureMetadata &, QString *error, QString *) {
            *error = "out of memory";
            // Empty bytes signal the failure, and the text set in error has to arrive unchanged as
            // the reason in the outcome.
            return QByteArray();
        };
    else
        InjectAtomicWriteFailure(ENOSPC);
    const TItemDataOutcome outcome = SaveItemPicture(it.data, consent, encode);
    // Done in both rows; where nothing was injected it has no effect.
    InjectAtomicWriteFailure(0);
    QCOMPARE(outcome.kind, TItemDataOutcome::CouldNotWrite);
    QCOMPARE(outcome.path, it.picture);
    if (failEncoding)
        QCOMPARE(outcome.reason, QStringLiteral("out of memory"));
    else
        QVERIFY(!outcome.reason.isEmpty());
    QCOMPARE(TempTree::contents(it.picture), old);
    QCOMPARE(dataFolderFiles(it.tree), QStringList{"box.jpg"});
    // With the flag and the stamp as they were, the save can be tried again against the file as it
    // was read.
    QVERIFY(it.data.pictureChanged);
    QCOMPARE(it.data.pictureStamp, asRead);
}

// Runs the tests without a GUI application, which is enough because QImage needs no display. The
// moc include below is required as the class with Q_OBJECT is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestItemDataStore)
#include "tst_itemdatastore.moc"
