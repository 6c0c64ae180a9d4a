#include "base/FileSystemName.h"
#include "imaging/pixels/RewriteInPlace.h"
#include "imaging/pixels/SaveJournal.h"

#include "InterruptedSave.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray Noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &b : bytes)
        b = char(random.generate());
    return bytes;
}

QString JournalOf(const QString &file)
{
    return FsDecode(SaveJournalPath(RealFilePath(FsEncode(file))));
}

// What a folder holds besides its file (hidden names included).
QStringList OthersIn(const QString &folder, const QString &except = QString())
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(except);
    return names;
}

ino_t InodeOf(const QString &file)
{
    struct stat st = {};
    ::stat(FsEncode(file).constData(), &st);
    return st.st_ino;
}

// Replaces a file's bytes through the same file, as a crash would leave it for the next start.
void Rewrite(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.resize(0));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestSaveJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void everyStopLeavesTheOldOrTheNewContent_data();
    void everyStopLeavesTheOldOrTheNewContent();
    void journalFoundAtStart_data();
    void journalFoundAtStart();

private:
    QTemporaryDir state; // the user's state folder, inherited by the child processes
    QString saves;
};

void TestSaveJournal::initTestCase()
{
    QVERIFY(state.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
}

void TestSaveJournal::init()
{
    saves = UnfinishedSavesFolder();
    QDir(saves).removeRecursively();
}

void TestSaveJournal::everyStopLeavesTheOldOrTheNewContent_data()
{
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::newRow("the picture grows") << 120000 << 200000;
    QTest::newRow("the picture shrinks") << 200000 << 90000;
    QTest::newRow("the same size") << 150000 << 150000;
}

// The save runs in a child process killed before each of its system calls in turn; after each
// kill the start's recovery runs here, and the file must hold exactly the old content when the
// kill came before the journal was in place, else exactly the new one, with nothing left over.
void TestSaveJournal::everyStopLeavesTheOldOrTheNewContent()
{
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    constexpr size_t kChunk = 4096;
    TempTree tree;
    const QByteArray before = Noise(oldSize, 1);
    const QByteArray after = Noise(newSize, 2);
    const QString name = tree.write(QStringLiteral("photo.jpg"), before);
    const ino_t inode = InodeOf(name);

    // A whole save, to count its calls; then the same save stopped at each of them.
    const ChildSave whole = SaveInChildProcess(name, after, 0, kChunk);
    QCOMPARE(whole.end, ChildSave::Saved);
    QCOMPARE(TempTree::contents(name), after);
    QCOMPARE(InodeOf(name), inode);
    QCOMPARE(OthersIn(tree.path(), QStringLiteral("photo.jpg")), QStringList());
    QCOMPARE(OthersIn(saves), QStringList());
    QVERIFY2(whole.calls >= 100, qPrintable(QString::number(whole.calls)));
    QVERIFY(whole.journalRename > 1 && whole.journalRename < whole.calls);

    int finishedByRecovery = 0;
    for (int stop = 1; stop <= whole.calls; ++stop) {
        Rewrite(name, before);
        const ChildSave killed = SaveInChildProcess(name, after, stop, kChunk);
        QVERIFY2(killed.end == ChildSave::Killed, qPrintable(QString::number(stop)));
        const QList<SaveRecovery> recovered = RecoverUnfinishedSaves();
        const bool journalWasThere = stop > whole.journalRename;
        const QByteArray now = TempTree::contents(name);
        QVERIFY2(now == (journalWasThere ? after : before),
                 qPrintable(QStringLiteral("stopped at call %1 of %2: %3 bytes, not the %4 content")
                                .arg(stop)
                                .arg(whole.calls)
                                .arg(now.size())
                                .arg(journalWasThere ? QStringLiteral("new") : QStringLiteral("old"))));
        // Once the journal is gone again (the last steps), there is nothing to finish or tell.
        QVERIFY(recovered.size() <= (journalWasThere ? 1 : 0));
        if (!recovered.isEmpty())
            QCOMPARE(recovered.first().outcome, SaveRecovery::Finished);
        finishedByRecovery += int(recovered.size());
        QCOMPARE(InodeOf(name), inode);
        QCOMPARE(OthersIn(tree.path(), QStringLiteral("photo.jpg")), QStringList());
        QCOMPARE(OthersIn(saves), QStringList());
    }
    // Every stop after the journal is in place and before its removal (the third call from the
    // end: the journal, its folder's sync, the pointer) needed the recovery.
    QCOMPARE(finishedByRecovery, whole.calls - 2 - whole.journalRename);
}

void TestSaveJournal::journalFoundAtStart_data()
{
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("told");
    const QString finished =
        QStringLiteral("Nembrel finished saving a picture that was being saved when the program stopped:");
    const QString notUsed = QStringLiteral("Nembrel found an unfinished save of a picture but did not use it "
                                           "(%1); the picture was left as it is:");
    QTest::newRow("complete") << QString() << true << finished;
    QTest::newRow("a byte of the new content changed")
        << QStringLiteral("damage") << false
        << notUsed.arg(QStringLiteral("its content does not match its checksums"));
    QTest::newRow("cut short") << QStringLiteral("cut") << false
                               << notUsed.arg(QStringLiteral("it is not as long as its header says"));
    QTest::newRow("a link in place of the journal")
        << QStringLiteral("link") << false << notUsed.arg(QStringLiteral("its journal is a symbolic link"));
    QTest::newRow("another user's journal")
        << QStringLiteral("owner") << false
        << notUsed.arg(QStringLiteral("its journal is not a file of this user's"));
    QTest::newRow("the picture was removed since")
        << QStringLiteral("removed") << false
        << notUsed.arg(QStringLiteral("the picture is no longer there"));
    QTest::newRow("the file was replaced since")
        << QStringLiteral("replaced") << false
        << notUsed.arg(QStringLiteral("its journal was written for another file"));
}

// A save stopped once its journal was in place: the next start finishes it from a journal that
// verifies and says so; any other journal is left where it is, the file untouched, and named.
void TestSaveJournal::journalFoundAtStart()
{
    QFETCH(QString, tampering);
    QFETCH(bool, finished);
    QFETCH(QString, told);
    TempTree tree;
    const QByteArray before = Noise(50000, 3);
    const QByteArray after = Noise(60000, 4);
    const QString name = tree.write(QStringLiteral("holiday photo.jpg"), before);
    QCOMPARE(SaveInChildProcess(name, after, -1).end, ChildSave::Killed);
    const QString journal = JournalOf(name);
    QVERIFY(QFile::exists(journal));
    QCOMPARE(TempTree::contents(name), before);

    if (tampering == QLatin1String("damage") || tampering == QLatin1String("cut")) {
        QFile f(journal);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (tampering == QLatin1String("cut")) {
            QVERIFY(f.resize(f.size() - 1));
        } else {
            const char was = TempTree::contents(journal).at(f.size() - 10);
            QVERIFY(f.seek(f.size() - 10));
            QVERIFY(f.putChar(char(was ^ 0x5a)));
        }
    } else if (tampering == QLatin1String("link")) {
        const QString elsewhere = tree.file(QStringLiteral("kept"));
        QVERIFY(QFile::rename(journal, elsewhere));
        QVERIFY(QFile::link(elsewhere, journal));
    } else if (tampering == QLatin1String("owner")) {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(::chown(FsEncode(journal).constData(), 65534, 65534) == 0);
    } else if (tampering == QLatin1String("removed")) {
        QVERIFY(QFile::remove(name));
    } else if (tampering == QLatin1String("replaced")) {
        // Made while the old file exists, so that it cannot get the old inode number.
        const QString copy = tree.write(QStringLiteral("copy.jpg"), before);
        QVERIFY(::rename(FsEncode(copy).constData(), FsEncode(name).constData()) == 0);
    }
    const QByteArray journalBytes = TempTree::contents(journal);

    ScriptedPrompter prompter;
    RecoverUnfinishedSavesAtStart(prompter);
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(prompter.last().text, told);
    QVERIFY2(prompter.last().detail.startsWith(name), qPrintable(prompter.last().detail));
    QCOMPARE(TempTree::contents(name), tampering == QLatin1String("removed") ? QByteArray("<missing>")
                                       : finished                            ? after
                                                                             : before);
    if (finished) {
        QVERIFY(!QFileInfo::exists(journal) && !QFileInfo(journal).isSymLink());
    } else {
        QVERIFY(prompter.last().detail.endsWith(journal));
        QCOMPARE(TempTree::contents(journal), journalBytes);
    }
    QCOMPARE(OthersIn(saves), QStringList());

    // Told once: the next start has nothing to say.
    prompter.clear();
    RecoverUnfinishedSavesAtStart(prompter);
    QCOMPARE(prompter.calls.size(), 0);
}

QTEST_GUILESS_MAIN(TestSaveJournal)
#include "tst_savejournal.moc"
