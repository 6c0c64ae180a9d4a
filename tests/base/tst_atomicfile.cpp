/*
 * Checks how files are replaced as a whole: by WriteFileAtomically(), which keeps the mode of the
 * old file and writes through links, and by WritePrivateFileAtomically(), which replaces whatever
 * stands at the path with a file of mode 0600. ReadPrivateFile() and RemoveStaleTemporaryFiles()
 * are tested for what they refuse to touch. Each test works in a TempTree of its own, and many end
 * by listing the folder, since a leftover temporary shows only there. The write probe and the
 * injected failure are set outside the call they affect, so a test must clear them or use them up.
 */
#include "FullFileSystem.h"
#include "NoHang.h"
#include "OtherUser.h"
#include "TempTree.h"
#include "base/AtomicFile.h"
#include "base/PrivateFile.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The mask drops the file type and keeps the permission and special bits. A missing file gives 0,
// which equals none of the expected modes. stat follows links, so a link reports the mode of its
// target.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QStringList entries(const QString &folder)
{
    // Hidden is needed to see temporaries, whose names start with a dot, and System to see pipes
    // and broken links. Folders are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesNewFileWithUsualMode();
    void replacesContentAndLeavesNoTemporary();
    void keepsModeOfReplacedFile_data();
    void keepsModeOfReplacedFile();
    void readOnlyFileKeepsItsMode();
    void writesThroughSymbolicLink();
    void privateFileReplacesWhatStandsAtItsPath_data();
    void privateFileReplacesWhatStandsAtItsPath();
    void privateReadTakesOnlyTheUsersPlainFile_data();
    void privateReadTakesOnlyTheUsersPlainFile();
    void removesOnlyTemporariesOfDeadWriters();
    void writerAtWorkKeepsItsTemporary_data();
    void writerAtWorkKeepsItsTemporary();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void missingFolderGivesReason();
    void folderInPlaceOfFileIsRefused();
};

void TestAtomicFile::writesNewFileWithUsualMode()
{
    TempTree tree;
    // Fixes the mask so the expected mode is known: 0666 without 022 gives 0644. It is restored
    // before the checks, because a failed check returns at once and would leave it changed.
    const mode_t saved = ::umask(022);
    // Starts non-empty to show that a successful write clears it.
    QString error = "stale";
    const bool ok = WriteFileAtomically(tree.file("new.txt"), "hello", &error);
    ::umask(saved);
    QVERIFY(ok);
    QVERIFY(error.isEmpty());
    QCOMPARE(TempTree::contents(tree.file("new.txt")), QByteArray("hello"));
    QCOMPARE(modeOf(tree.file("new.txt")), mode_t(0644));
}

void TestAtomicFile::replacesContentAndLeavesNoTemporary()
{
    TempTree tree;
    // Much longer than its replacement, so writing over the old bytes in place would leave a tail
    // behind.
    const QString path = tree.write("a.ini", QByteArray(10000, 'o'));
    QVERIFY(WriteFileAtomically(path, "short"));
    QCOMPARE(TempTree::contents(path), QByteArray("short"));
    // Empty data is a valid content: the file stays and becomes empty.
    QVERIFY(WriteFileAtomically(path, QByteArray()));
    QCOMPARE(TempTree::contents(path), QByteArray());
    QCOMPARE(entries(tree.path()), QStringList{"a.ini"});
}

void TestAtomicFile::keepsModeOfReplacedFile_data()
{
    QTest::addColumn<int>("mode");
    // None of these modes is 0644, which a new file gets under the usual mask, so a mode that was
    // not carried over shows.
    QTest::newRow("private") << 0600;
    QTest::newRow("group writable") << 0664;
    QTest::newRow("executable") << 0755;
    QTest::newRow("owner only, odd") << 0700;
}

void TestAtomicFile::keepsModeOfReplacedFile()
{
    QFETCH(int, mode);
    TempTree tree;
    const QString path = tree.write("script", "old");
    QVERIFY(setMode(path, mode_t(mode)));
    QVERIFY(WriteFileAtomically(path, "new"));
    QCOMPARE(TempTree::contents(path), QByteArray("new"));
    QCOMPARE(modeOf(path), mode_t(mode));
}

void TestAtomicFile::readOnlyFileKeepsItsMode()
{
    TempTree tree;
    const QString path = tree.write("locked.ini", "old");
    QVERIFY(setMode(path, 0444));
    QString error;
    const bool ok = WriteFileAtomically(path, "new", &error);
    // Asks the system instead of comparing user ids, so the branch follows what this user may
    // really do with a file of mode 0444.
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0) {
        // Root may write any file: it does, and the file stays read-only.
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(TempTree::contents(path), QByteArray("new"));
    } else {
        // Anyone else is refused, although the folder would allow the rename.
        QVERIFY(!ok);
        QCOMPARE(error, qt_error_string(EACCES));
        QCOMPARE(TempTree::contents(path), QByteArray("old"));
    }
    QCOMPARE(modeOf(path), mode_t(0444));
    QCOMPARE(entries(tree.path()), QStringList{"locked.ini"});
}

void TestAtomicFile::writesThroughSymbolicLink()
{
    TempTree tree;
    // Target and link lie in different folders, so the listing below shows whether a temporary
    // stayed beside the target.
    const QString target = tree.write("real/settings.ini", "old");
    const QString link = tree.file("link.ini");
    QVERIFY(QFile::link(target, link));
    QVERIFY(WriteFileAtomically(link, "new"));
    // Renaming the temporary onto the link's own path would have replaced the link by a plain file
    // and left the target old.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(TempTree::contents(target), QByteArray("new"));
    QCOMPARE(entries(tree.file("real")), QStringList{"settings.ini"});
}

void TestAtomicFile::privateFileReplacesWhatStandsAtItsPath_data()
{
    QTest::addColumn<QString>("standing");
    QTest::newRow("link to a file of the user's") << "link";
    QTest::newRow("link to a file yet to be made") << "dangling";
    QTest::newRow("pipe") << "fifo";
}

// The opposite of writesThroughSymbolicLink(): here the link itself gives way and its target stays
// untouched.
void TestAtomicFile::privateFileReplacesWhatStandsAtItsPath()
{
    QFETCH(QString, standing);
    TempTree tree;
    const QString elsewhere = tree.file("documents/letter.txt");
    const QString path = tree.file("cache/x.walkcache");
    tree.mkdir("cache");
    if (standing == "link") {
        tree.write("documents/letter.txt", "Dear");
        QVERIFY(QFile::link(elsewhere, path));
    } else if (standing == "dangling") {
        // The folder exists but the letter does not, so a writer that followed the link could
        // create it; the check for "<missing>" would show that.
        tree.mkdir("documents");
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // Never opened: a pipe would have nothing to take the data.
    bool ok = false;
    // Opening a pipe for writing waits until a reader comes. The limit turns such a wait into a
    // failed check instead of a hung run.
    QVERIFY(FinishesWithin(20000, path, [&] { ok = WritePrivateFileAtomically(path, "cache"); }));
    QVERIFY(ok);
    const QFileInfo written(path);
    // isFile() follows links and would be true for a link to a file, so the link is ruled out
    // separately.
    QVERIFY(written.isFile() && !written.isSymLink());
    QCOMPARE(TempTree::contents(path), QByteArray("cache"));
    QCOMPARE(modeOf(path), mode_t(0600));
    // What the link led to is as it was.
    QCOMPARE(TempTree::contents(elsewhere),
             standing == "link" ? QByteArray("Dear") : QByteArray("<missing>"));
    QCOMPARE(entries(tree.file("cache")), QStringList{"x.walkcache"});
}

void TestAtomicFile::privateReadTakesOnlyTheUsersPlainFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the user's file") << "file" << true;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("link to the user's file") << "link" << false;
    QTest::newRow("pipe") << "fifo" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("bigger than asked for") << "big" << false;
    QTest::newRow("another user's file") << "other" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestAtomicFile::privateReadTakesOnlyTheUsersPlainFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    TempTree tree;
    const QString real = tree.write("real.bin", "kept bytes");
    // Nothing is made at this path yet. The "missing" row has no branch below and so reads a path
    // that does not exist.
    QString path = tree.file("cache.bin");
    if (kind == "file")
        path = real;
    else if (kind == "empty")
        path = tree.write("empty.bin");
    else if (kind == "link")
        QVERIFY(QFile::link(real, path));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "folder")
        tree.mkdir("cache.bin");
    else if (kind == "big")
        tree.write("cache.bin", QByteArray(101, 'x'));
    else if (kind == "other") {
        tree.write("cache.bin", "x");
        if (!GiveToAnotherUser(path))
            QSKIP("Only root can make a file another user's");
    }
    // Both outputs start with old text, so the checks show that a refused read empties the bytes
    // and a successful one clears the error.
    QByteArray bytes = "stale";
    QString error = "stale";
    // Starts as the opposite of the expected result, so a read that never ran cannot pass.
    bool ok = !taken;
    // A pipe is refused at once, not after a writer came.
    QVERIFY(FinishesWithin(20000, path, [&] { ok = ReadPrivateFile(path, 100, &bytes, &error); }));
    QCOMPARE(ok, taken);
    // An empty file also gives no bytes, so only the returned value tells it from a refusal.
    QCOMPARE(bytes, kind == "file" ? QByteArray("kept bytes") : QByteArray());
    QCOMPARE(error.isEmpty(), taken);
}

void TestAtomicFile::removesOnlyTemporariesOfDeadWriters()
{
    TempTree tree;
    // The names that are swept have a leading dot, the file's name, a dot, a part in lower-case
    // letters and digits, and the ending .tmp.
    const QStringList stale{".Nembrel.ini.3kq9zt1x0c.tmp", ".0f3a-tree.walkcache.z.tmp",
                            ".locations.txt.1.tmp"};
    for (const QString &name : stale)
        tree.write(name, "left by a killed writer");
    // A writer at work holds its file's lock.
    const QString held = tree.write(".Nembrel.ini.held0writer.tmp", "being written");
    // A flock belongs to the opened file, not to the process, so a lock held through this
    // descriptor also stops the sweep when it opens the file again in the same process.
    const int heldFd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(heldFd >= 0);
    QCOMPARE(::flock(heldFd, LOCK_EX), 0);
    // Each name misses the pattern in one place: no leading dot, no part between name and ending,
    // capitals in that part, or something after .tmp.
    const QStringList others{"Nembrel.ini", ".hidden.tmp", "notes.abc.tmp", ".Nembrel.ini.ABC.tmp",
                             ".Nembrel.ini.abc.tmp.old"};
    for (const QString &name : others)
        tree.write(name, "not ours to remove");
    // Named like ours but not a file of ours: a link (and what it leads to) and a folder stay.
    tree.write("elsewhere/target.txt", "kept");
    QVERIFY(QFile::link(tree.file("elsewhere/target.txt"), tree.file(".x.link1.tmp")));
    tree.mkdir(".x.dir1.tmp");

    QCOMPARE(RemoveStaleTemporaryFiles(tree.path()), int(stale.size()));
    ::close(heldFd);
    // The held file and the link stay in the listing. The folder is not listed by entries(), so it
    // is checked on its own below.
    QStringList left = others + QStringList{".Nembrel.ini.held0writer.tmp", ".x.link1.tmp"};
    QStringList found = entries(tree.path());
    left.sort();
    found.sort();
    QCOMPARE(found, left);
    QCOMPARE(TempTree::contents(tree.file("elsewhere/target.txt")), QByteArray("kept"));
    QVERIFY(QFileInfo(tree.file(".x.dir1.tmp")).isDir());
    // Its writer gone, the held one goes too.
    QCOMPARE(RemoveStaleTemporaryFiles(tree.path()), 1);
    QVERIFY(!QFileInfo::exists(held));
}

void TestAtomicFile::writerAtWorkKeepsItsTemporary_data()
{
    QTest::addColumn<bool>("ownFile");
    QTest::newRow("settings file") << false;
    QTest::newRow("file of our own") << true;
}

void TestAtomicFile::writerAtWorkKeepsItsTemporary()
{
    QFETCH(bool, ownFile);
    TempTree tree;
    const QString path = tree.write("Nembrel.ini", "old");
    QString seen;
    // Minus one means the probe was never called, so the 0 expected below also proves that the
    // sweep ran during the write.
    int removed = -1;
    // Another window starting while this one writes sweeps the folder.
    SetAtomicWriteProbe([&](const QString &temporary) {
        seen = QFileInfo(temporary).fileName();
        removed = RemoveStaleTemporaryFiles(tree.path());
    });
    const bool ok = ownFile ? WritePrivateFileAtomically(path, "new") : WriteFileAtomically(path, "new");
    // Taken off before the checks, because it refers to locals of this test and a failed check
    // would return with it still set.
    SetAtomicWriteProbe(nullptr);
    QVERIFY(ok);
    QCOMPARE(removed, 0);
    QVERIFY2(seen.startsWith(".Nembrel.ini.") && seen.endsWith(".tmp"), qPrintable(seen));
    QCOMPARE(TempTree::contents(path), QByteArray("new"));
    QCOMPARE(entries(tree.path()), QStringList{"Nembrel.ini"});
}

void TestAtomicFile::failureKeepsOldFile_data()
{
    QTest::addColumn<bool>("realDisk");
    QTest::newRow("failure injected") << false;
    QTest::newRow("full tmpfs") << true;
}

void TestAtomicFile::failureKeepsOldFile()
{
    // Both rows expect the same error and the same untouched file, so the injected failure covers
    // the case where no small disk can be mounted.
    QFETCH(bool, realDisk);
    TempTree tree;
    std::unique_ptr<FullFileSystem> disk;
    QString folder = tree.path();
    if (realDisk) {
        disk = std::make_unique<FullFileSystem>();
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->reason()));
        folder = disk->path();
    }
    const QByteArray old = "[Settings]\nFolder=/old\n";
    const QString path = folder + "/settings.ini";
    // Written while there is still room, so there is an old file to lose.
    QVERIFY(WriteFileAtomically(path, old));
    // Differs from the usual 0644, so a file made anew would not pass for the old one.
    QVERIFY(setMode(path, 0640));
    if (realDisk)
        QVERIFY(disk->fill());
    else
        InjectAtomicWriteFailure(ENOSPC);
    QString error;
    // Small enough to sit in a write buffer: only a checked flush finds the full disk.
    QVERIFY(!WriteFileAtomically(path, "[Settings]\nFolder=/new\n", &error));
    QCOMPARE(error, qt_error_string(ENOSPC));
    QCOMPARE(TempTree::contents(path), old);
    QCOMPARE(modeOf(path), mode_t(0640));
    QStringList expected{"settings.ini"};
    // The file that fills the disk stays in the listing and sorts before settings.ini.
    if (realDisk)
        expected.prepend("filler");
    QCOMPARE(entries(folder), expected);
    // The injected failure is used up: the next write goes through.
    if (!realDisk) {
        QVERIFY(WriteFileAtomically(path, "new"));
        QCOMPARE(TempTree::contents(path), QByteArray("new"));
    }
}

void TestAtomicFile::missingFolderGivesReason()
{
    TempTree tree;
    QString error;
    QVERIFY(!WriteFileAtomically(tree.file("missing/a.txt"), "x", &error));
    // The reason is the system's own text for the error, not just a failed result.
    QCOMPARE(error, qt_error_string(ENOENT));
}

void TestAtomicFile::folderInPlaceOfFileIsRefused()
{
    TempTree tree;
    const QString folder = tree.mkdir("taken");
    // With something inside, the check at the end also shows that the folder was not emptied or
    // replaced.
    tree.write("taken/inside", "kept");
    QString error;
    QVERIFY(!WriteFileAtomically(folder, "x", &error));
    QCOMPARE(error, qt_error_string(EISDIR));
    QCOMPARE(TempTree::contents(folder + "/inside"), QByteArray("kept"));
}

// No widgets are used, so this main creates only a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
