/*
 * Tests how notes get a new "Loc:" line when one list of locations is exchanged for another, with
 * old and new names paired by their position in the lists. The work is checked at three levels:
 * one note through RewriteNoteLocation, a whole folder tree through UpdateLocationsInFolder, and
 * the list files through CheckLocationUpdateInputs and ReplaceLocationList. A slot that needs
 * files builds its own TempTree, so slots share nothing but the two constant lists and the helpers
 * at the top. Those helpers work on raw bytes, because some cases use file names that are not
 * valid text.
 */
#include "FolderRights.h"
#include "OtherUser.h"
#include "TempTree.h"
#include "base/FileSystemName.h"
#include "itemdata/LocationUpdate.h"

#include <QFileInfo>
#include <QStringConverter>
#include <QtTest>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The two lists pair up by index: Garage at 1 becomes Carport, Shed at 2 becomes Barn. Expected
// bytes all through the tests depend on this order. Attic is deliberately in neither list wherever
// a note has to stay as it is.
const QStringList kOld{"None", "Garage", "Shed"};
const QStringList kNew{"None", "Carport", "Barn"};

// Hands the path to open() as bytes, so a name that is not valid UTF-8 reaches the file system
// unchanged. The parent folder must exist already; an existing file is emptied first.
bool writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // write() may take fewer bytes than asked or return -1; both make the sizes differ and count
    // as failure.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close() stands first in the condition so that the descriptor is released even when the write
    // failed, and an error reported on closing also gives false.
    return ::close(fd) == 0 && ok;
}

// Takes the path as bytes like writeBytes, so the two can be used on the same odd names.
QByteArray readBytes(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A marker instead of an empty array lets a comparison tell a file that could not be opened
    // from one that is empty.
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    ssize_t got;
    // Each pass appends just the bytes that arrived, since the last piece is usually shorter than
    // the buffer. At the end of the file read() returns 0 and the loop stops.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// Creates the folder and its parents, names as bytes.
bool makeFolders(const QByteArray &path)
{
    // The search starts at 1 to skip the leading slash of an absolute path; otherwise the first
    // mkdir would get an empty name and fail. For "/a/b/c" the loop makes "/a" and "/a/b", and the
    // last line makes "/a/b/c". Folders that exist already are accepted, so notes can share
    // parents.
    for (qsizetype slash = path.indexOf('/', 1); slash >= 0; slash = path.indexOf('/', slash + 1))
        if (::mkdir(path.left(slash).constData(), 0755) != 0 && errno != EEXIST)
            return false;
    return ::mkdir(path.constData(), 0755) == 0 || errno == EEXIST;
}

// Regular files anywhere under the folder.
int countFiles(const QByteArray &folder)
{
    // The folder name must end in a slash, because entry names are appended to it directly; the
    // recursive call adds one for the same reason. A folder that cannot be opened counts as 0.
    int count = 0;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            // Following these two entries would lead back to the same folder or its parent, and
            // the recursion would not end.
            if (name == "." || name == "..")
                continue;
            // Whatever is not a folder adds one, so a temporary file left beside a note would show
            // up in the total.
            if (entry->d_type == DT_DIR)
                count += countFiles(folder + name + '/');
            else
                ++count;
        }
        ::closedir(dir);
    }
    return count;
}

QByteArray utf16le(const QString &text)
{
    // WriteBom puts the bytes FF FE in front of the text, which makes the result a complete UTF-16
    // file with its mark.
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(text);
}
} // namespace

// QtTest finds the private slots by name through Q_OBJECT. A slot ending in _data fills a table,
// and the slot with the same name less that ending then runs once for each row. The class has no
// fields, so a slot can also be run alone.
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
    void linkOfAnotherUserIsNotWrittenThrough();
    void onlyNotesInDataFoldersAreTouched();
    void namesAreBytes_data();
    void namesAreBytes();
    void unreadableNotesAndFoldersAreCounted();
    void firstFewUnreadableNamed();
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
    // The returned status is tabled apart from the bytes, so a note reported as changed while its
    // bytes stay the same would be caught.
    QTest::addColumn<bool>("changed");

    // "garage" matches entry 1 of the old list whatever its letter case, and entry 1 of the new
    // list is Carport. The text before the location line stays as it was.
    QTest::newRow("entry 1 renamed, case ignored") << kOld << kNew << QByteArray("boots\r\nLoc:garage\r\n")
                                                   << QByteArray("boots\r\nLoc:Carport\r\n") << true;
    QTest::newRow("location not in the old list") << kOld << kNew << QByteArray("boots\r\nLoc:Attic\r\n")
                                                  << QByteArray("boots\r\nLoc:Attic\r\n") << false;
    // Blanks on both sides of the name are ignored for the match and are not carried over into the
    // new line.
    QTest::newRow("blanks around the stored name")
        << kOld << kNew << QByteArray("Loc:  SHED \r\n") << QByteArray("Loc:Barn\r\n") << true;
    // Shed is entry 2, but the new list ends at entry 1. With no counterpart the note must stay as
    // it is, without an error.
    QTest::newRow("new list shorter than the old")
        << kOld << QStringList{"None", "Carport"} << QByteArray("Loc:Shed\r\n") << QByteArray("Loc:Shed\r\n")
        << false;
    // Trimming affects the ends of the new name; its inner blank and letter case stay. The stored
    // line has no line end here, and the rewritten one gains "\r\n".
    QTest::newRow("new name trimmed, written as in the list")
        << kOld << QStringList{"None", "  car PORT  ", "Barn"} << QByteArray("Loc:Garage")
        << QByteArray("Loc:car PORT\r\n") << true;
    // Both old entries match GARAGE when case is ignored. The search has to stop at index 0, which
    // gives First and not Second.
    QTest::newRow("first matching old entry decides")
        << QStringList{"Garage", "garage"} << QStringList{"First", "Second"} << QByteArray("Loc:GARAGE\r\n")
        << QByteArray("Loc:First\r\n") << true;
    // Unlike the name after it, the prefix is compared with its letter case.
    QTest::newRow("lower-case prefix is note text")
        << kOld << kNew << QByteArray("loc:Garage\r\n") << QByteArray("loc:Garage\r\n") << false;
    // A location counts just when it is the last line, so an earlier line that happens to look
    // like one remains the user's text.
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
    // The note lies directly in the root of the tree: rewriting a single note does not ask for a
    // data folder, which matters in the folder scan instead.
    const QString note = tree.write(QStringLiteral("note.txt"), before);
    // Passed in to show that neither outcome, changed or unchanged, leaves an error text behind.
    QString error;
    const TNoteRewrite result = RewriteNoteLocation(note, oldList, newList, &error);
    QCOMPARE(result, changed ? TNoteRewrite::Changed : TNoteRewrite::Unchanged);
    QCOMPARE(TempTree::contents(note), after);
    QVERIFY(error.isEmpty());
}

void TestLocationUpdate::untouchedNotesKeepTheirTimes()
{
    TempTree tree;
    // A time 30 days back cannot be confused with the time a rewrite during the test would leave.
    const QDateTime past = QDateTime::currentDateTime().addDays(-30);
    const QString plain =
        tree.write(QStringLiteral("___itemdata___/a.txt"), "a note without a location\r\n", past);
    // The first note has no location and this one has a location outside the old list, so both
    // reasons for leaving a note alone are covered.
    const QString other = tree.write(QStringLiteral("___itemdata___/b.txt"), "x\r\nLoc:Attic\r\n", past);
    const TLocationUpdateResult r = UpdateLocationsInFolder(tree.path(), kOld, kNew);
    // Notes count as examined even when nothing in them is changed.
    QCOMPARE(r.examined, 2);
    QCOMPARE(r.modified, 0);
    QCOMPARE(QFileInfo(plain).lastModified(), past);
    QCOMPARE(QFileInfo(other).lastModified(), past);
}

void TestLocationUpdate::encodingAndMarkKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The whole file is in UTF-16, so the new name has to be written in that encoding too, with
    // the mark kept in front.
    QTest::newRow("UTF-16 with mark") << utf16le(QStringLiteral("caf\u00e9\r\nLoc:Garage\r\n"))
                                      << utf16le(QStringLiteral("caf\u00e9\r\nLoc:Carport\r\n"));
    // The literals are split after \xBF because a hex escape takes in every hex digit that
    // follows: the letters "caf" would otherwise become part of the number.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                   "caf\xC3\xA9\r\nLoc:Shed\r\n")
                                     << QByteArray("\xEF\xBB\xBF"
                                                   "caf\xC3\xA9\r\nLoc:Barn\r\n");
    // A lone E9 is not valid UTF-8, so reading and writing this note as UTF-8 would not give the
    // same byte back. It must come through untouched.
    QTest::newRow("eight-bit bytes without a mark")
        << QByteArray("caf\xE9\r\nLoc:Shed\r\n") << QByteArray("caf\xE9\r\nLoc:Barn\r\n");
}

void TestLocationUpdate::encodingAndMarkKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TempTree tree;
    const QString note = tree.write(QStringLiteral("___itemdata___/photo.txt"), before);
    // The error argument is optional and left out here.
    QCOMPARE(RewriteNoteLocation(note, kOld, kNew), TNoteRewrite::Changed);
    QCOMPARE(TempTree::contents(note), after);
}

void TestLocationUpdate::twoExaminedOneModified()
{
    TempTree tree;
    const QString garage =
        tree.write(QStringLiteral("___itemdata___/boots.txt"), "old boots\r\nLoc:garage\r\n");
    const QString attic = tree.write(QStringLiteral("___itemdata___/lamp.txt"), "Loc:Attic\r\n");
    // The run starts at the data folder itself, not above it. Its own notes must be found as well,
    // not just those in data folders further down.
    const TLocationUpdateResult r =
        UpdateLocationsInFolder(tree.file(QStringLiteral("___itemdata___")), kOld, kNew);
    QVERIFY(r.completed());
    QCOMPARE(r.examined, 2);
    QCOMPARE(r.modified, 1);
    QVERIFY(TempTree::contents(garage).endsWith("Loc:Carport\r\n"));
    QCOMPARE(TempTree::contents(attic), QByteArray("Loc:Attic\r\n"));
}

void TestLocationUpdate::linkOfAnotherUserIsNotWrittenThrough()
{
    TempTree tree;
    // Another user's link in a shared data folder, pointing at a file of the user's.
    const QByteArray letter("Dear Ann\r\nLoc:garage\r\n");
    // The letter ends in a location that would match the old list, so following the link would
    // visibly change it.
    const QString target = tree.write(QStringLiteral("documents/letter.txt"), letter);
    tree.mkdir(QStringLiteral("___itemdata___"));
    const QString link = tree.file(QStringLiteral("___itemdata___/boots.txt"));
    QVERIFY(QFile::link(target, link));
    if (!GiveToAnotherUser(link))
        QSKIP("Only root can make a link another user's");
    const TLocationUpdateResult r =
        UpdateLocationsInFolder(tree.file(QStringLiteral("___itemdata___")), kOld, kNew);
    // A refused link is counted and named as an unreadable note, but it does not stop the run.
    QVERIFY(r.completed());
    QCOMPARE(r.modified, 0);
    QCOMPARE(r.unreadableNotes, 1);
    QCOMPARE(r.firstUnreadable, QStringList{link});
    QCOMPARE(TempTree::contents(target), letter);
    // Putting a fresh file in place of the link would leave the letter intact too, so the test
    // also checks that the link is still there.
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestLocationUpdate::onlyNotesInDataFoldersAreTouched()
{
    TempTree tree;
    const QByteArray garage("Loc:Garage\r\n");
    // All files hold the same text, so place and name alone decide. These show that depth does not
    // matter, that letter case is ignored in the folder name and the extension, and that a note
    // whose own name starts with a dot still counts.
    const QStringList changed{
        tree.write(QStringLiteral("___itemdata___/top.txt"), garage),
        tree.write(QStringLiteral("sub/deeper/___itemdata___/UPPER.TXT"), garage),
        tree.write(QStringLiteral("sub/___itemdata___/.hidden.txt"), garage),
        // Copied from a file system that ignores case.
        tree.write(QStringLiteral("other/___ITEMDATA___/copied.txt"), garage),
    };
    // Besides files outside data folders, these cover a subfolder inside a data folder, folders
    // whose names start with a dot, and names where .txt is not the final extension.
    const QStringList untouched{
        // A user's own text files, wherever they are.
        tree.write(QStringLiteral("mine.txt"), garage),
        tree.write(QStringLiteral("sub/deeper/todo.txt"), garage),
        tree.write(QStringLiteral("sub/itemdata/lookalike.txt"), garage),
        tree.write(QStringLiteral("sub/___itemdata___/inside/nested.txt"), garage),
        tree.write(QStringLiteral(".config/___itemdata___/secret.txt"), garage),
        tree.write(QStringLiteral("sub/.cache/___itemdata___/x.txt"), garage),
        tree.write(QStringLiteral("sub/___itemdata___/photo.jpg"), garage),
        tree.write(QStringLiteral("sub/___itemdata___/notes.txt.bak"), garage),
    };
    // A link to a folder is not walked, so a loop cannot trap the scan; a link to nothing is no note.
    QVERIFY(QFile::link(tree.path(), tree.file(QStringLiteral("sub/loop"))));
    QVERIFY(
        QFile::link(tree.file(QStringLiteral("gone")), tree.file(QStringLiteral("___itemdata___/gone.txt"))));

    const TLocationUpdateResult r = UpdateLocationsInFolder(tree.path(), kOld, kNew);
    // This turns false once a note is counted as unreadable, as a later test shows, so the link to
    // nothing must be passed over and not counted.
    QVERIFY(r.everyNoteRewritten());
    // Just the four notes count as examined; the other files must not enter the count at all.
    QCOMPARE(r.examined, int(changed.size()));
    QCOMPARE(r.modified, int(changed.size()));
    for (const QString &note : changed)
        QCOMPARE(TempTree::contents(note), QByteArray("Loc:Carport\r\n"));
    for (const QString &file : untouched)
        QCOMPARE(TempTree::contents(file), garage);
}

void TestLocationUpdate::namesAreBytes_data()
{
    // Each path relative to the fixture, as bytes; none is valid UTF-8.
    QTest::addColumn<QList<QByteArray>>("notes");
    // Decoded as UTF-8 with a replacement character, E9 and E8 would give the same name, and the
    // two notes could no longer be told apart.
    QTest::newRow("two notes one byte apart")
        << QList<QByteArray>{"___itemdata___/caf\xE9.txt", "___itemdata___/caf\xE8.txt"};
    // FF does not occur in valid UTF-8; here it stands in a folder above the data folder, so the
    // walk itself has to keep the byte.
    QTest::newRow("folder name") << QList<QByteArray>{"d\xFF/___itemdata___/a.txt"};
    // C3 needs a continuation byte and 28 is none. In the file name, C3 A9 is a valid letter,
    // while ED A0 80 encodes a surrogate, which UTF-8 forbids.
    QTest::newRow("invalid sequence and a valid letter")
        << QList<QByteArray>{"\xC3\x28/___itemdata___/\xC3\xA9\xED\xA0\x80.txt"};
}

void TestLocationUpdate::namesAreBytes()
{
    QFETCH(QList<QByteArray>, notes);
    TempTree tree;
    // Joined as bytes from here on. The trailing slash is also what countFiles needs.
    const QByteArray root = QFile::encodeName(tree.path()) + '/';
    for (int i = 0; i < notes.size(); ++i) {
        const QByteArray path = root + notes.at(i);
        QVERIFY(makeFolders(path.left(path.lastIndexOf('/'))));
        // The number makes each text different, so contents swapped between two similar names
        // would be noticed.
        const QByteArray text = "note " + QByteArray::number(i) + "\r\nLoc:Shed\r\n";
        QVERIFY(writeBytes(path, text));
    }
    const TLocationUpdateResult r = UpdateLocationsInFolder(tree.path(), kOld, kNew);
    QVERIFY(r.everyNoteRewritten());
    QCOMPARE(r.examined, int(notes.size()));
    QCOMPARE(r.modified, int(notes.size()));
    // Each note is rewritten under its own name; no other name appears.
    for (int i = 0; i < notes.size(); ++i)
        QCOMPARE(readBytes(root + notes.at(i)), "note " + QByteArray::number(i) + "\r\nLoc:Barn\r\n");
    // Counted before the list files are written below, since those lie under the same root and
    // would raise the total.
    QCOMPARE(countFiles(root), int(notes.size()));

    // The lists themselves may have such names too.
    const QByteArray oldList = root + "lists \xE9/old\xFF.txt";
    const QByteArray newList = root + "lists \xE9/new\xFF.txt";
    QVERIFY(makeFolders(root + "lists \xE9"));
    QVERIFY(writeBytes(oldList, "None\r\nShed\r\n"));
    QVERIFY(writeBytes(newList, "None\r\nBarn\r\n"));
    // FsDecode carries the odd bytes through a QString. That they come back unchanged is shown
    // further down, where the files are read again under the byte paths.
    const TLocationUpdateInputs in = CheckLocationUpdateInputs(QStringLiteral("Folder"), tree.path(),
                                                               FsDecode(oldList), FsDecode(newList));
    QVERIFY2(in.ok(), qPrintable(in.message));
    QCOMPARE(in.newList, (QStringList{"None", "Barn"}));
    const QDateTime when(QDate(2024, 1, 5), QTime(15, 7, 9));
    QCOMPARE(ReplaceLocationList(FsDecode(oldList), FsDecode(newList), when), TListReplacement::Replaced);
    QCOMPARE(readBytes(oldList), QByteArray("None\r\nBarn\r\n"));
    // The backup name is built from bytes here: the FF in the old name has to survive with the
    // time added behind it.
    QCOMPARE(readBytes(oldList + "_20240105 3_7_9 pm"), QByteArray("None\r\nShed\r\n"));
}

void TestLocationUpdate::unreadableNotesAndFoldersAreCounted()
{
    TempTree tree;
    // Readable notes lie in folders sorted before and after the two obstacles, so one of them
    // would probably stay unchanged if the run stopped early.
    const QString before = tree.write(QStringLiteral("a/___itemdata___/1.txt"), "Loc:Garage\r\n");
    const QString shut = tree.write(QStringLiteral("b/___itemdata___/2.txt"), "Loc:Garage\r\n");
    const QString closedFolder = tree.mkdir(QStringLiteral("c/___itemdata___"));
    // Has to be written before the folder is closed below.
    tree.write(QStringLiteral("c/___itemdata___/3.txt"), "Loc:Garage\r\n");
    const QString after = tree.write(QStringLiteral("d/___itemdata___/4.txt"), "Loc:Garage\r\n");
    // Declared outside the block so that the result outlives the guard object, and the checks run
    // after the guard is gone.
    TLocationUpdateResult r;
    {
        QFile::setPermissions(shut, QFileDevice::Permissions());
        const UnreadableFolder closed(closedFolder);
        // Root, for one, reads in spite of permission bits, and the counts below would not hold
        // for such an account.
        if (!closed.isEnforced())
            QSKIP("the folder can still be read: these rights cannot be dropped here");
        r = UpdateLocationsInFolder(tree.path(), kOld, kNew);
    }
    // Given back so that the note's contents can be compared further down.
    QFile::setPermissions(shut, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The run goes on past them, but cannot say that every note was rewritten.
    QVERIFY(r.completed());
    QVERIFY(!r.everyNoteRewritten());
    QCOMPARE(r.unreadableNotes, 1);
    QCOMPARE(r.unreadableFolders, 1);
    // Notes 1, 2 and 4 are examined, the unreadable one included. Note 3 is not, because its
    // folder could not be listed; that folder has its own count.
    QCOMPARE(r.examined, 3);
    QCOMPARE(r.modified, 2);
    // The order in which a file system lists folders is not fixed, so the names are sorted first;
    // "b/" then comes before "c/".
    QStringList named = r.firstUnreadable;
    named.sort();
    QCOMPARE(named, (QStringList{shut, closedFolder}));
    for (const QString &note : {before, after})
        QCOMPARE(TempTree::contents(note), QByteArray("Loc:Carport\r\n"));
    QCOMPARE(TempTree::contents(shut), QByteArray("Loc:Garage\r\n"));
    // The second argument says whether the list file was replaced and appears in the last line as
    // "False". Blank lines separate the parts.
    const QString summary = LocationUpdateSummary(r, false);
    QCOMPARE(summary.split(QStringLiteral("\n\n")),
             (QStringList{"Modified data files: 2", "Examined data files: 3",
                          "Data files that could not be read: 1", "Folders that could not be read: 1",
                          "Replaced locations list file: False"}));
    const QString detail = UnreadableDetail(r);
    QVERIFY2(detail.contains(shut) && detail.contains(closedFolder), qPrintable(detail));
}

void TestLocationUpdate::firstFewUnreadableNamed()
{
    TLocationUpdateResult r;
    // Together 8 items could not be read. The last line must say "and 3 more", so kNamedUnreadable
    // has to be 5; changing that constant means changing these numbers.
    r.unreadableNotes = 7;
    r.unreadableFolders = 1;
    for (int i = 0; i < kNamedUnreadable; ++i)
        r.firstUnreadable << QStringLiteral("/notes/%1.txt").arg(i);
    r.firstUnreadable[1] = FsDecode("/notes/caf\xE9.txt");
    const QStringList lines = UnreadableDetail(r).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), kNamedUnreadable + 2);
    // The byte that is not text shows as itself, so two such names never look alike.
    QCOMPARE(lines.at(2), QStringLiteral("/notes/caf\\xE9.txt"));
    QCOMPARE(lines.last(), QStringLiteral("and 3 more"));
    // With nothing unreadable there is no text at all, not even the first line.
    QCOMPARE(UnreadableDetail(TLocationUpdateResult()), QString());
}

void TestLocationUpdate::unwritableNoteStopsTheRun()
{
    TempTree tree;
    const QString first = tree.write(QStringLiteral("___itemdata___/a.txt"), "Loc:Garage\r\n");
    // The expected counts need a.txt to be rewritten before the run comes to this note.
    const QString locked = tree.write(QStringLiteral("locked/___itemdata___/b.txt"), "Loc:Garage\r\n");
    QString error;
    TLocationUpdateResult r;
    {
        ReadOnlyFolder readOnly(tree.file(QStringLiteral("locked/___itemdata___")));
        if (!readOnly.isEnforced())
            QSKIP("This account can write into read-only folders");
        r = UpdateLocationsInFolder(tree.path(), kOld, kNew);
    }
    // An unreadable note is counted and passed over, whereas one that cannot be written ends the
    // run and is named in failedFile.
    QVERIFY(!r.completed());
    QCOMPARE(r.failedFile, locked);
    QVERIFY(!r.error.isEmpty());
    // The failing note counts as examined but not as modified. The note rewritten before it keeps
    // its new location; the run does not undo it.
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
    // A path that exists is not enough; it has to be a folder. The detail puts the folder in
    // quotes, while the rows for list files give the path bare.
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
    // old.lst exists and has an entry, so the extension is the sole reason for refusing it.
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
    // The test writes OLD.TXT as well, so where letter case matters these are two separate files.
    // They are refused all the same, because the paths are compared without regard to case.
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
    // An empty message means that the inputs are accepted; this is the one row where the lists
    // read from the files are checked too.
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
    // Has the same contents as old.txt, so it makes no difference if a file system that ignores
    // case stores both as one file.
    tree.write(QStringLiteral("OLD.TXT"), "None\r\nGarage\r\n");
    tree.write(QStringLiteral("OLD2.TXT"), "None\r\nGarage\r\n");
    tree.write(QStringLiteral("old.lst"), "None\r\n");
    tree.write(QStringLiteral("new.txt"), "None\r\nCarport\r\n");
    tree.write(QStringLiteral("new.lst"), "None\r\n");
    tree.write(QStringLiteral("empty.txt"), "");
    // The string is taken by value because replace() changes it in place; the table's own text
    // stays as it is. The expected detail goes through the same function, so it holds the real
    // path as well.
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
    // The date is padded with zeros but the time is not: 15:07:09 becomes "3_7_9 pm".
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 1, 5), QTime(15, 7, 9)) << "_20240105 3_7_9 pm";
    // Hour 0 is written as 12 am, not as 0.
    QTest::newRow("midnight") << QDateTime(QDate(2024, 12, 31), QTime(0, 0, 5)) << "_20241231 12_0_5 am";
    // Hour 12 stays 12 and is already pm; a plain remainder by 12 would give 0.
    QTest::newRow("noon") << QDateTime(QDate(2025, 6, 1), QTime(12, 30, 0)) << "_20250601 12_30_0 pm";
    QTest::newRow("morning") << QDateTime(QDate(2025, 10, 10), QTime(9, 45, 59)) << "_20251010 9_45_59 am";
}

void TestLocationUpdate::backupName()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, suffix);
    // The suffix follows the complete name, so a backup ends in "am" or "pm" and no longer in
    // .txt.
    QCOMPARE(LocationBackupName(QStringLiteral("/x/locations.txt"), when),
             QStringLiteral("/x/locations.txt") + suffix);
}

void TestLocationUpdate::listReplacedAndKept()
{
    TempTree tree;
    const QString oldFile =
        tree.write(QStringLiteral("settings/locations.txt"), "None\r\nGarage\r\nShed\r\n");
    // Kept in another folder and checked again at the end: its contents are copied into the old
    // list, and the file itself must stay.
    const QString newFile = tree.write(QStringLiteral("elsewhere/moved.txt"), "None\r\nCarport\r\nBarn\r\n");
    // The time is passed in and not read from the clock, which makes the backup name predictable.
    const QDateTime when(QDate(2024, 1, 5), QTime(15, 7, 9));
    QCOMPARE(ReplaceLocationList(oldFile, newFile, when), TListReplacement::Replaced);
    QCOMPARE(TempTree::contents(oldFile), QByteArray("None\r\nCarport\r\nBarn\r\n"));
    QCOMPARE(TempTree::contents(tree.file(QStringLiteral("settings/locations.txt_20240105 3_7_9 pm"))),
             QByteArray("None\r\nGarage\r\nShed\r\n"));
    QCOMPARE(TempTree::contents(newFile), QByteArray("None\r\nCarport\r\nBarn\r\n"));
    // Two files, the list and its backup, show that no temporary file is left in the settings
    // folder.
    QCOMPARE(QDir(tree.file(QStringLiteral("settings"))).entryList(QDir::Files).size(), 2);
}

void TestLocationUpdate::existingBackupNameRefused()
{
    TempTree tree;
    const QString oldFile = tree.write(QStringLiteral("locations.txt"), "None\r\nGarage\r\n");
    const QString newFile = tree.write(QStringLiteral("new.txt"), "None\r\nCarport\r\n");
    const QDateTime when(QDate(2024, 1, 5), QTime(15, 7, 9));
    // Exactly the name that the time above produces for locations.txt.
    const QString backup = tree.write(QStringLiteral("locations.txt_20240105 3_7_9 pm"), "earlier backup");
    // The call has to give up before it touches the old list: with no backup made, overwriting the
    // list would lose its entries, and overwriting the earlier backup would lose that one.
    QCOMPARE(ReplaceLocationList(oldFile, newFile, when), TListReplacement::BackupFailed);
    QCOMPARE(TempTree::contents(oldFile), QByteArray("None\r\nGarage\r\n"));
    QCOMPARE(TempTree::contents(backup), QByteArray("earlier backup"));
}

void TestLocationUpdate::defaults()
{
    TempTree tree;
    const QString settings = tree.mkdir(QStringLiteral("Brackwin/Nembrel"));
    // With neither a list nor an ini file in the settings folder, both defaults are empty and not
    // a guessed path.
    QCOMPARE(LocationUpdateDefaults(settings).oldFile, QString());
    QCOMPARE(LocationUpdateDefaults(settings).folder, QString());

    const QString list = tree.write(QStringLiteral("Brackwin/Nembrel/locations.txt"), "None\r\n");
    const QString items = tree.mkdir(QStringLiteral("items"));
    // The folder comes from the Folder key of the [Settings] group, while the list is found by its
    // name in the settings folder.
    tree.write(QStringLiteral("Brackwin/Nembrel/Nembrel.ini"),
               "[Settings]\r\nFolder=" + items.toUtf8() + "\r\n");
    QCOMPARE(LocationUpdateDefaults(settings).oldFile, list);
    QCOMPARE(LocationUpdateDefaults(settings).folder, items);

    // The search folder, so that the data folders of its subfolders are updated too.
    tree.mkdir(QStringLiteral("items/___itemdata___"));
    QCOMPARE(LocationUpdateDefaults(settings).folder, items);

    // The ini file must also be found when its name is written in lower case.
    QVERIFY(QFile::rename(tree.file(QStringLiteral("Brackwin/Nembrel/Nembrel.ini")),
                          tree.file(QStringLiteral("Brackwin/Nembrel/nembrel.ini"))));
    QCOMPARE(LocationUpdateDefaults(settings).folder, items);
}

// Creates a main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocationUpdate)
#include "tst_locationupdate.moc"
