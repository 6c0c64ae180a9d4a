// Work kept at a termination signal: what lands in the recovery folder, how it is read back at
// the next start, and the prompter that asks nothing while the program ends.
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "base/EndingPrompter.h"
#include "base/FileSystemName.h"
#include "base/KeptWork.h"
#include "base/UnsavedWork.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// lstat reports on a link itself and not on its target. The mask drops the file type and keeps the
// permission bits: 0100600 becomes 0600. A failure gives 0, which matches none of the modes
// expected here.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(FsEncode(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Colours change with both x and y, so swapped channels or shifted rows would show. All values
// stay within 0 to 255: the last pixel, x = 36 and y = 20, is (252, 240, 168) with alpha 75. At 3
// bytes a pixel, 37 pixels make 111 bytes, which QImage pads to 112, so code that ignores row
// padding fails too.
QImage testPicture(QImage::Format format)
{
    QImage picture(37, 21, format);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 7, y * 12, (x + y) * 3, 255 - x * 5));
    return picture;
}
} // namespace

// The first three tests take work through keeping, reading back and forgetting in a temporary
// folder; the last one covers the prompter used while the program ends.
class TestKeptWork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keptAndReadBack();
    void refusedEntries_data();
    void refusedEntries();
    void linkInPlaceOfTheFolder();
    void prompterQuietWhileEnding();
};

void TestKeptWork::keptAndReadBack()
{
    TempTree tree;
    // A name that is not valid UTF-8 comes back with its bytes.
    const QString photo = tree.write(QStringLiteral("caf\\xE9.png"), "x");
    const QString item = tree.write(QStringLiteral("item.pdf"), "x");
    QVERIFY(FsExists(photo));
    const QString folder = tree.file(QStringLiteral("state/Nembrel/recovery"));
    const QImage withAlpha = testPicture(QImage::Format_ARGB32);
    // One picture with alpha and one without, since the two must both come back pixel for pixel.
    const QImage plain = testPicture(QImage::Format_BGR888);
    QString error;
    QVERIFY2(KeepUnsavedWork(folder,
                             {PictureKept(photo, withAlpha),
                              NoteKept(item, QStringLiteral("Käse\nline 2"), QStringLiteral("Garage")),
                              PictureKept(item, plain)},
                             &error),
             qPrintable(error));
    QCOMPARE(modeOf(folder), mode_t(0700));
    // Hidden files are listed as well, so a temporary file left behind would upset the count.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Each of the three pieces takes two files, its data and a descriptor.
    QCOMPARE(names.size(), 6);
    for (const QString &name : names)
        QCOMPARE(modeOf(folder + '/' + name), mode_t(0600));

    // The entries come back in the order in which the pieces were kept; the checks by index below
    // rely on it.
    const std::vector<KeptEntry> entries = ReadKeptWork(folder);
    QCOMPARE(entries.size(), size_t(3));
    for (const KeptEntry &entry : entries)
        QVERIFY2(entry.problem.isEmpty(), qPrintable(entry.problem));
    QCOMPARE(entries[0].piece.kind, UnsavedPiece::kPictureKind);
    // Compared as encoded bytes, because that is the form in which the name has to match the file
    // on disk.
    QCOMPARE(FsEncode(entries[0].piece.file), FsEncode(photo));
    // The decoder picks its own pixel format, so the picture is converted back to the one it
    // started in before comparing.
    QCOMPARE(QImage::fromData(entries[0].piece.payload).convertToFormat(QImage::Format_ARGB32), withAlpha);
    QCOMPARE(entries[1].piece.kind, UnsavedPiece::kNoteKind);
    QCOMPARE(entries[1].piece.file, item);
    QCOMPARE(QString::fromUtf8(entries[1].piece.payload), QStringLiteral("Käse\nline 2"));
    QCOMPARE(entries[1].piece.location, QStringLiteral("Garage"));
    QCOMPARE(QImage::fromData(entries[2].piece.payload).convertToFormat(QImage::Format_BGR888), plain);

    for (const KeptEntry &entry : entries)
        ForgetKeptEntry(entry);
    // The System filter brings in pipes and broken links, which a plain listing would leave out.
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // An empty folder gives no entries at all, not an entry with a problem.
    QVERIFY(ReadKeptWork(folder).empty());
}

// Each row spoils one valid kept picture in a different way. Whatever the damage, reading must
// give exactly one entry that states a problem, and forgetting it must leave the folder empty.
void TestKeptWork::refusedEntries_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("descriptor is a link") << "link";
    QTest::newRow("payload is a pipe") << "fifo";
    QTest::newRow("descriptor damaged") << "garbage";
    QTest::newRow("payload missing") << "nopayload";
    QTest::newRow("a folder in the folder") << "folder";
    QTest::newRow("picture's file gone") << "gone";
}

void TestKeptWork::refusedEntries()
{
    QFETCH(QString, damage);
    TempTree tree;
    const QString photo = tree.write(QStringLiteral("photo.png"), "x");
    const QString folder = tree.file(QStringLiteral("recovery"));
    QVERIFY(KeepUnsavedWork(folder, {PictureKept(photo, testPicture(QImage::Format_BGR888))}, nullptr));
    // Sorted by name, the data file comes before its descriptor; the endsWith check below confirms
    // this before anything is damaged.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 2);
    const QString data = folder + '/' + names.at(0);
    const QString descriptor = folder + '/' + names.at(1);
    QVERIFY(descriptor.endsWith(".entry"));
    const QString outside = tree.file(QStringLiteral("outside.entry"));
    if (damage == "link") {
        // The descriptor behind the link is still valid, so the entry can only be refused for
        // being a link.
        QVERIFY(QFile::rename(descriptor, outside));
        QVERIFY(QFile::link(outside, descriptor));
    } else if (damage == "fifo") {
        QVERIFY(QFile::remove(data));
        // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang
        // the test.
        QCOMPARE(::mkfifo(FsEncode(data).constData(), 0600), 0);
    } else if (damage == "garbage") {
        QFile file(descriptor);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text breaks off in the middle of a key, as after an interrupted write.
        file.write("{\"kind\": \"picture\", \"fi");
    } else if (damage == "nopayload") {
        QVERIFY(QFile::remove(data));
    } else if (damage == "folder") {
        QVERIFY(QDir(folder).mkdir("stray"));
        // Both kept files go, so that the stray folder is the only thing left to report.
        QVERIFY(QFile::remove(data));
        QVERIFY(QFile::remove(descriptor));
    } else if (damage == "gone") {
        // The kept files are intact here; what is missing is the picture they belong to.
        QVERIFY(QFile::remove(photo));
    }

    // Read without waiting on the pipe and without following the link.
    const std::vector<KeptEntry> entries = ReadKeptWork(folder);
    QCOMPARE(entries.size(), size_t(1));
    QVERIFY(!entries[0].problem.isEmpty());
    ForgetKeptEntry(entries[0]);
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // Forgetting removes the link and must not reach the file it points to.
    if (damage == "link")
        QVERIFY(QFileInfo::exists(outside));
}

void TestKeptWork::linkInPlaceOfTheFolder()
{
    TempTree tree;
    const QString photo = tree.write(QStringLiteral("photo.png"), "x");
    const QString elsewhere = tree.mkdir(QStringLiteral("elsewhere"));
    const QString folder = tree.file(QStringLiteral("recovery"));
    QVERIFY(QFile::link(elsewhere, folder));
    // Found at the start: reported, and only the link goes.
    std::vector<KeptEntry> entries = ReadKeptWork(folder);
    // The link itself is the one entry; the folder behind it is not read as kept work.
    QCOMPARE(entries.size(), size_t(1));
    QVERIFY(!entries[0].problem.isEmpty());
    ForgetKeptEntry(entries[0]);
    QVERIFY(!QFileInfo(folder).isSymLink());
    QVERIFY(QFileInfo(elsewhere).isDir());

    // Found at the end: replaced by a folder of ours, the other folder left alone.
    QVERIFY(QFile::link(elsewhere, folder));
    QVERIFY(KeepUnsavedWork(folder, {PictureKept(photo, testPicture(QImage::Format_BGR888))}, nullptr));
    QVERIFY(!QFileInfo(folder).isSymLink());
    QCOMPARE(modeOf(folder), mode_t(0700));
    // Still empty, so nothing was written through the link.
    QVERIFY(QDir(elsewhere).isEmpty());
    QCOMPARE(ReadKeptWork(folder).size(), size_t(1));
}

void TestKeptWork::prompterQuietWhileEnding()
{
    ScriptedPrompter desktop;
    UnsavedWork work;
    EndingPrompter prompter(desktop, work);
    // The answer is queued before the question, since the scripted prompter replies at once.
    desktop.answer(true);
    QVERIFY(prompter.AskYesNo("Delete?", QString(), false, false));
    prompter.ShowInfoMessage("Shown", QString(), QString(), false);
    // Before the ending, both questions and messages are passed on to the desktop prompter.
    QCOMPARE(desktop.kinds(), QStringList({"yesno", "info"}));
    desktop.clear();

    work.beginEnding();
    // The query is static, so the state set through this object can be seen without access to it.
    QVERIFY(UnsavedWork::ProgramEnding());
    // More answers than the six questions below need. A question that slipped through would get a
    // Yes and fail its comparison.
    for (int i = 0; i < 8; ++i)
        desktop.answer(DialogResult::Yes);
    // Must come before the call. The test fails if the message does not appear, so this also
    // proves that the text and its detail are logged, joined by a colon.
    QTest::ignoreMessage(QtWarningMsg, "Nembrel: Unable to write to /x/Nembrel.ini: No space left on device");
    prompter.ShowInfoMessage("Unable to write to /x/Nembrel.ini", "No space left on device", QString(),
                             false);
    // Each call covers a single message, so it is repeated before every question.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Nembrel: not asked while ending: .*"));
    // From here on, each kind of question has to return the answer that does nothing: false,
    // Cancel, None or an empty text.
    QVERIFY(!prompter.AskYesNo("Delete?", QString(), false, false));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Nembrel: not asked while ending: .*"));
    QCOMPARE(prompter.AskYesNoCancel("Save?", QString(), false), DialogResult::Cancel);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Nembrel: not asked while ending: .*"));
    QCOMPARE(prompter.AskSaveChanges("Edit", "Modified", "file"), DialogResult::Cancel);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Nembrel: not asked while ending: .*"));
    QCOMPARE(prompter.AskTwoChoices("Edit", "Close?", QString(), "Close", "Keep"), DialogResult::None);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Nembrel: not asked while ending: .*"));
    QVERIFY(prompter.InputText("Rename", "Name:", "a", -1, -1, -1, QChar(), false).isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Nembrel: not asked while ending: .*"));
    QVERIFY(prompter.ChooseSaveFile(FileChooserRequest{"Save image", {}, {}, {}, {}, true}).isEmpty());
    // Neither the message nor any of the questions reached the desktop prompter.
    QVERIFY(desktop.calls.isEmpty());
}

// No window is opened here, and QImage works without a GUI application, so the tests run without a
// display.
QTEST_GUILESS_MAIN(TestKeptWork)
#include "tst_keptwork.moc"
