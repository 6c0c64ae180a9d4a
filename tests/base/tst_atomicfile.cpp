/*
 * Calls WriteFileAtomically() on real files and checks that new content replaces the old in full,
 * that the mode of a replaced file survives and that a failed write leaves the old file as it was.
 * Each test works in a TempTree of its own and looks at content, mode and folder listing, where a
 * forgotten temporary file would show up. Failures come from an injected error code or from a file
 * system that has been filled up. Either is set up only after the old file has been written,
 * because that write has to succeed.
 */
#include "FullFileSystem.h"
#include "TempTree.h"
#include "base/AtomicFile.h"

#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Masks off the file type and keeps the permission, setuid, setgid and sticky bits. A failed
// stat() gives 0, which equals none of the modes expected in these tests.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Hidden files are included because a temporary file may have a name that starts with a dot.
// Sorting gives the lists a fixed order to compare with.
QStringList entries(const QString &folder)
{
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
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void missingFolderGivesReason();
    void folderInPlaceOfFileIsRefused();
};

void TestAtomicFile::writesNewFileWithUsualMode()
{
    TempTree tree;
    // Fixes the result at 0666 without 022, which is 0644, whatever the user's own mask is. The
    // mask belongs to the whole process, so it is put back before the checks, which return from
    // the test when they fail.
    const mode_t saved = ::umask(022);
    // Filled beforehand to show that a successful write clears the text.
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
    // Much longer than the new content, so any old bytes left after "short" would be noticed.
    const QString path = tree.write("a.ini", QByteArray(10000, 'o'));
    QVERIFY(WriteFileAtomically(path, "short"));
    QCOMPARE(TempTree::contents(path), QByteArray("short"));
    // Empty content is valid and gives an empty file.
    QVERIFY(WriteFileAtomically(path, QByteArray()));
    QCOMPARE(TempTree::contents(path), QByteArray());
    QCOMPARE(entries(tree.path()), QStringList{"a.ini"});
}

void TestAtomicFile::keepsModeOfReplacedFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("private") << 0600;
    // The usual mask of 022 would turn 0664 into 0644, so the mode has to be set explicitly and
    // not left to file creation.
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
    // Asks whether this process may write instead of looking at the user id: for root the answer
    // is yes in spite of 0444.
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
    // The target has a folder of its own, so the listing below shows whether a temporary file was
    // left next to it.
    const QString target = tree.write("real/settings.ini", "old");
    const QString link = tree.file("link.ini");
    QVERIFY(QFile::link(target, link));
    QVERIFY(WriteFileAtomically(link, "new"));
    // A rename onto the link's own path would have put a regular file here and left the target
    // old.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(TempTree::contents(target), QByteArray("new"));
    QCOMPARE(entries(tree.file("real")), QStringList{"settings.ini"});
}

void TestAtomicFile::failureKeepsOldFile_data()
{
    QTest::addColumn<bool>("realDisk");
    QTest::newRow("failure injected") << false;
    QTest::newRow("full tmpfs") << true;
}

void TestAtomicFile::failureKeepsOldFile()
{
    QFETCH(bool, realDisk);
    TempTree tree;
    std::unique_ptr<FullFileSystem> disk;
    QString folder = tree.path();
    if (realDisk) {
        disk = std::make_unique<FullFileSystem>();
        // Not every machine lets a test mount a file system; the row is then skipped with the
        // reason and does not fail.
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->reason()));
        folder = disk->path();
    }
    const QByteArray old = "[Settings]\nFolder=/old\n";
    const QString path = folder + "/settings.ini";
    QVERIFY(WriteFileAtomically(path, old));
    // Differs from the usual 0644, so a file created anew would give itself away.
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
    // Filling the disk leaves a file of its own, which sorts ahead of "settings.ini".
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
    // The parent folder is not created on the way; the caller gets the system's reason.
    QVERIFY(!WriteFileAtomically(tree.file("missing/a.txt"), "x", &error));
    QCOMPARE(error, qt_error_string(ENOENT));
}

void TestAtomicFile::folderInPlaceOfFileIsRefused()
{
    TempTree tree;
    const QString folder = tree.mkdir("taken");
    tree.write("taken/inside", "kept");
    QString error;
    QVERIFY(!WriteFileAtomically(folder, "x", &error));
    QCOMPARE(error, qt_error_string(EISDIR));
    // The refusal must leave the folder and what it holds in place.
    QCOMPARE(TempTree::contents(folder + "/inside"), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
