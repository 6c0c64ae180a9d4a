/*
 * Exercises an INI-backed settings store from its file path and value conversions to its behaviour
 * on full disks, unreadable files and hand-edited text. Before each case init() clears the folders
 * used under the settings root, so leftovers cannot supply values. The cases go through
 * TIniSettings and then look at the file itself: its bytes for what was written, and its inode,
 * from stat, for whether it was replaced. Refused writes arrive as NembrelError, while reads fall
 * back to the caller's default.
 */
#include "FullFileSystem.h"
#include "TempTree.h"
#include "base/AtomicFile.h"
#include "base/IniFile.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "base/WindowPlacement.h"

#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small object tree with published properties for the control round trip.
class Control : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Checked MEMBER checked)
    Q_PROPERTY(QString Text MEMBER text)
public:
    using QObject::QObject;
    // The properties are bound straight to these fields, so setting a property by name changes the
    // field, and the tests can change the field without going through the property.
    bool checked = false;
    QString text;
};
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot with this name before each test function and before each data row.
    void init();
    void fileLivesUnderCompanyAndProduct();
    void firstReadCreatesFolderButNoFile();
    void valuesRoundTrip();
    void readEncodings_data();
    void readEncodings();
    void longTextIsCut();
    void namesIgnoreCase();
    void deleteKeyAndEraseSection();
    void readsSeeChangesMadeByOthers();
    void writesAreAtomicAndReachTheFile();
    void unwritableFolderRaises();
    void lineBreaksCannotInjectKeys();
    void fontRoundTrip();
    void placementRoundTrip();
    void placementKeptReachable_data();
    void placementKeptReachable();
    void placementOldMethod();
    void saveAndLoadControls();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void fileThatCannotBeReadIsLeftAlone_data();
    void fileThatCannotBeReadIsLeftAlone();
    void handEditedFileKeepsEveryLine();
    void latin1ValueSurvivesRoundTrip();
    void fileModeKept_data();
    void fileModeKept();
    void unchangedValueDoesNotRewriteFile();
    void updateWritesOnceAtItsEnd();
    void writeNeverGrowsTheFilePastTheLimit_data();
    void writeNeverGrowsTheFilePastTheLimit();

private:
    // Root folder of the settings, set again by init() before each case; expected paths are built
    // from it.
    QString m_config;
};

void TestSettings::init()
{
    m_config = GetAppDataFolder();
    QVERIFY(!m_config.isEmpty());
    // Without this a case could read what the one before it wrote, and
    // firstReadCreatesFolderButNoFile would find a file already there.
    QDir(JoinPath(m_config, "Brackwin")).removeRecursively();
    QDir(JoinPath(m_config, "Other")).removeRecursively();
}

void TestSettings::fileLivesUnderCompanyAndProduct()
{
    TIniSettings s;
    QCOMPARE(s.CompanyName(), QStringLiteral("Brackwin"));
    QCOMPARE(s.ProductName(), QStringLiteral("Product1"));
    // The path follows the current names on each call: company folder, product folder, then the
    // product's name with .ini.
    s.setProductName("Nembrel");
    QCOMPARE(s.GetFullIniFilename(), JoinPath(m_config, "Brackwin/Nembrel/Nembrel.ini"));
    s.setCompanyName("Other");
    QCOMPARE(s.GetFullIniFilename(), JoinPath(m_config, "Other/Nembrel/Nembrel.ini"));
    // An explicit file name takes precedence over both company and product.
    s.setIniFileName("/x/y.ini");
    QCOMPARE(s.GetFullIniFilename(), QStringLiteral("/x/y.ini"));
}

void TestSettings::firstReadCreatesFolderButNoFile()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    QCOMPARE(s.readbool("Recurse", false), false);
    QVERIFY(QFileInfo(JoinPath(m_config, "Brackwin/Nembrel")).isDir());
    // Reading prepares the folder but leaves no empty file; the file appears with the first write
    // below.
    QVERIFY(!QFileInfo::exists(s.GetFullIniFilename()));
    s.writebool("Recurse", true);
    QVERIFY(QFileInfo::exists(s.GetFullIniFilename()));
}

void TestSettings::valuesRoundTrip()
{
    {
        TIniSettings s;
        s.setProductName("Nembrel");
        s.writestring("Folder", "/home/ü ser/My Files");
        s.writeinteger("PenWidth", -12);
        s.writebool("Recurse", true);
        s.writefloat("Ratio", 2.5);
        s.writestring("Empty", "");
    }
    // The first object is gone by now, so its values can only come from the file.
    TIniSettings s;
    s.setProductName("Nembrel");
    QCOMPARE(s.readstring("Folder", "x"), QStringLiteral("/home/ü ser/My Files"));
    QCOMPARE(s.readinteger("PenWidth", 0), -12);
    QCOMPARE(s.readbool("Recurse", false), true);
    QCOMPARE(s.readfloat("Ratio", 0), 2.5);
    // A key stored with empty text counts as present, so the default is not used; only a missing
    // key gives it.
    QCOMPARE(s.readstring("Empty", "default"), QString());
    QCOMPARE(s.readstring("Missing", "default"), QStringLiteral("default"));
    QVERIFY(readAll(s.GetFullIniFilename()).contains("Recurse=1\n"));
}

void TestSettings::readEncodings_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("asInteger");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<double>("asFloat");
    // Defaults: integer 7, Boolean false, float 1.5.
    QTest::newRow("yes is not a number") << QByteArray("V=yes") << 7 << false << 1.5;
    // Booleans are read through the number: anything but 0 is true, so -3 below is true as well.
    QTest::newRow("two is true") << QByteArray("V=2") << 2 << true << 2.0;
    QTest::newRow("zero is false") << QByteArray("V=0") << 0 << false << 0.0;
    QTest::newRow("negative") << QByteArray("V=-3") << -3 << true << -3.0;
    QTest::newRow("blanks around") << QByteArray("V =  42  ") << 42 << true << 42.0;
    // Empty text is no number, so all three numeric reads give their defaults, unlike readstring,
    // which returns the empty text.
    QTest::newRow("empty value") << QByteArray("V=") << 7 << false << 1.5;
    // The whole value must be a number; the leading 12 is not taken.
    QTest::newRow("trailing junk") << QByteArray("V=12abc") << 7 << false << 1.5;
    // Not an integer, so the integer and Boolean reads give 7 and false, while the float read
    // gives 0.25.
    QTest::newRow("decimal") << QByteArray("V=0.25") << 7 << false << 0.25;
    // Beyond the largest 32-bit integer, 2147483647: the default is returned instead of a wrapped
    // number, and the Boolean follows it. A double holds the value.
    QTest::newRow("too large for an integer") << QByteArray("V=99999999999") << 7 << false << 99999999999.0;
}

void TestSettings::readEncodings()
{
    QFETCH(QByteArray, line);
    QFETCH(int, asInteger);
    QFETCH(bool, asBool);
    QFETCH(double, asFloat);
    TIniSettings s;
    s.setProductName("Nembrel");
    // Nothing has been read through s yet, so the folder does not exist and has to be made before
    // the file.
    QDir().mkpath(JoinPath(m_config, "Brackwin/Nembrel"));
    QFile f(s.GetFullIniFilename());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\n" + line + "\n");
    // Closing flushes the line to disk; before that the reads could miss it.
    f.close();
    QCOMPARE(s.readinteger("V", 7), asInteger);
    QCOMPARE(s.readbool("V", false), asBool);
    QCOMPARE(s.readfloat("V", 1.5), asFloat);
}

void TestSettings::longTextIsCut()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    const QString longText(5000, QLatin1Char('a'));
    s.writestring("Long", longText);
    // Of 5000 characters 2047 come back. The check sees only the value as read, not how much the
    // file holds.
    QCOMPARE(s.readstring("Long", "").size(), 2047);
}

void TestSettings::namesIgnoreCase()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    s.writestring("Folder", "one");
    // Both the key and the section are spelled differently from the first write, whose section is
    // the default one.
    s.writestring("FOLDER", "two", "settings");
    QCOMPARE(s.readstring("folder", ""), QStringLiteral("two"));
    // The search is case-sensitive: it matches "Folder=" but not "FOLDER=". One hit means the line
    // kept its first spelling while its value changed.
    QCOMPARE(readAll(s.GetFullIniFilename()).count("older="), 1);
}

void TestSettings::deleteKeyAndEraseSection()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    s.writestring("A", "1");
    s.writestring("B", "2");
    s.writestring("C", "3", "Other");
    s.DeleteKey("A");
    QCOMPARE(s.readstring("A", "gone"), QStringLiteral("gone"));
    // Deleting a key leaves its neighbours in the section, and erasing a section below leaves the
    // other sections.
    QCOMPARE(s.readstring("B", ""), QStringLiteral("2"));
    s.EraseSection("Other");
    QCOMPARE(s.readstring("C", "gone", "Other"), QStringLiteral("gone"));
    QCOMPARE(s.readstring("B", ""), QStringLiteral("2"));
}

void TestSettings::readsSeeChangesMadeByOthers()
{
    // Two objects on one file stand in for two running programs; neither is told about the other's
    // writes.
    TIniSettings a;
    a.setProductName("Nembrel");
    TIniSettings b;
    b.setProductName("Nembrel");
    a.writestring("Folder", "first");
    QCOMPARE(b.readstring("Folder", ""), QStringLiteral("first"));
    // b has already read the file, so it must notice that the file changed and not answer from
    // what it holds.
    a.writestring("Folder", "second and longer");
    QCOMPARE(b.readstring("Folder", ""), QStringLiteral("second and longer"));
    // b must write on top of the file's present content; starting from an older copy, it would
    // undo what a stored.
    b.writestring("Other", "x");
    QCOMPARE(a.readstring("Folder", ""), QStringLiteral("second and longer"));
}

void TestSettings::writesAreAtomicAndReachTheFile()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    s.writestring("Folder", "/data");
    const QString path = s.GetFullIniFilename();
    // s is still alive, so the value was written by the call itself and not when the object is
    // destroyed.
    QVERIFY(readAll(path).contains("Folder=/data"));
    // No temporary file is left beside the settings.
    const QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{"Nembrel.ini"});
}

void TestSettings::unwritableFolderRaises()
{
    TempTree tree;
    // A file where the settings folder should be: the folder cannot be made, whoever we are.
    const QString blocker = tree.write("blocked");
    TIniSettings s;
    s.setIniFileName(blocker + "/Nembrel/Nembrel.ini");
    // A read does not raise even though the folder cannot be made; it quietly gives the default.
    QCOMPARE(s.readinteger("PenWidth", 8), 8);
    try {
        s.writeinteger("PenWidth", 3);
        // QFAIL records the failure and returns; it does not throw, so the handler below cannot
        // swallow it.
        QFAIL("the write did not fail");
    } catch (const NembrelError &e) {
        QCOMPARE(e.message(), QStringLiteral("Unable to write to %1/Nembrel/Nembrel.ini").arg(blocker));
    }
}

void TestSettings::lineBreaksCannotInjectKeys()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    s.writestring("Folder", "/tmp/a\nPenWidth=99\n[Evil]");
    // Had the line break been written as it is, PenWidth=99 would now be a key of its own. The
    // default 8 shows that it is not.
    QCOMPARE(s.readinteger("PenWidth", 8), 8);
    // Only the start is checked; what the line breaks are turned into is left open.
    QVERIFY(s.readstring("Folder", "").startsWith("/tmp/a"));
}

void TestSettings::fontRoundTrip()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    TFontSettings font;
    font.font = QFont("DejaVu Serif", 14);
    font.font.setBold(true);
    font.font.setStrikeOut(true);
    font.color = QColor(10, 20, 30);
    font.charSet = 238;
    s.writefont("TextFont", font);
    // Red is in the lowest byte, then green, then blue: 10 + 20 * 256 + 30 * 65536 = 1971210.
    QCOMPARE(s.readinteger("FontColor", 0, "TextFont"), 10 | (20 << 8) | (30 << 16));
    // The style is a set of bits, here 1 for bold and 8 for strikeout, so 9 is stored.
    QCOMPARE(s.readinteger("FontStyle", 0, "TextFont"), 1 | 8);
    const TFontSettings back = s.readfont("TextFont", TFontSettings{});
    QCOMPARE(back.font.family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(back.font.pointSize(), 14);
    QVERIFY(back.font.bold());
    QVERIFY(!back.font.italic());
    QVERIFY(back.font.strikeOut());
    QCOMPARE(back.color, QColor(10, 20, 30));
    QCOMPARE(back.charSet, 238);
    // Missing keys keep the font's own values.
    TFontSettings start;
    start.font = QFont("Sans", 9);
    QCOMPARE(s.readfont("Nothing", start).font.pointSize(), 9);
}

void TestSettings::placementRoundTrip()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    // The name is put before each key, as in EditLeft and EditMaximized. The last argument says
    // whether the size is saved too.
    s.WritePlacement("Edit", TWindowPlacement{true, QRect(100, 50, 800, 600)}, true);
    QCOMPARE(s.readstring("EditLeft", ""), QStringLiteral("100"));
    QCOMPARE(s.readbool("EditMaximized", false), true);
    const QRect screen(0, 0, 1920, 1080);
    // The fallback rectangle differs from the saved one in each number, so a value that was not
    // read back would show.
    const TWindowPlacement back = s.ReadPlacement("Edit", QRect(0, 0, 300, 200), true, screen, false);
    QVERIFY(back.maximized);
    QCOMPARE(back.normal, QRect(100, 50, 800, 600));
    // A fixed-size window keeps its own size and writes none.
    s.WritePlacement("Fixed", TWindowPlacement{false, QRect(10, 20, 400, 300)}, false);
    // -1 is no possible width, so getting it back proves that the key was not written.
    QCOMPARE(s.readinteger("FixedWidth", -1), -1);
    // Position from the file, 10 and 20; size from the window as it is now, 320 by 240, not the
    // 400 by 300 passed when saving.
    QCOMPARE(s.ReadPlacement("Fixed", QRect(0, 0, 320, 240), false, screen, false).normal,
             QRect(10, 20, 320, 240));
}

void TestSettings::placementKeptReachable_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1366, 768);
    // The right edge is at -500 + 400 = -100, so nothing would be visible: the left goes to 0
    // while the top and size stay.
    QTest::newRow("far left") << QRect(-500, 100, 400, 300) << QRect(0, 100, 400, 300);
    QTest::newRow("far up") << QRect(100, -400, 400, 300) << QRect(100, 0, 400, 300);
    // 1800 lies beyond the width of 1366, so the window is set flush with the right edge, at 1366
    // - 800 = 566.
    QTest::newRow("off the right of a smaller screen")
        << QRect(1800, 100, 800, 600) << QRect(screen.width() - 800, 100, 800, 600);
    // 900 lies below the height of 768, so the top becomes 768 - 600 = 168.
    QTest::newRow("off the bottom") << QRect(100, 900, 800, 600)
                                    << QRect(100, screen.height() - 600, 800, 600);
    // -300 + 400 leaves 100 pixels on the screen, enough to grab the window, so it is not moved.
    QTest::newRow("partly off but reachable") << QRect(-300, 100, 400, 300) << QRect(-300, 100, 400, 300);
}

void TestSettings::placementKeptReachable()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    TIniSettings s;
    s.setProductName("Nembrel");
    s.WritePlacement(QString(), TWindowPlacement{false, saved}, true);
    // The screen must be the one used in the rows, as their expected positions are worked out from
    // its size.
    QCOMPARE(s.ReadPlacement(QString(), QRect(0, 0, 10, 10), true, QRect(0, 0, 1366, 768), false).normal,
             expected);
}

void TestSettings::placementOldMethod()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    s.writeinteger("OldLeft", -500);
    s.writeinteger("OldWidth", 640);
    const TWindowPlacement p =
        s.ReadPlacement("Old", QRect(5, 6, 100, 100), true, QRect(0, 0, 800, 600), true);
    // The old method sets what is there and nothing else, not even the reachability rule.
    QCOMPARE(p.normal, QRect(-500, 6, 640, 100));
}

void TestSettings::saveAndLoadControls()
{
    TempTree tree;
    QObject window;
    // The window's object name becomes the section, and each child's object name the first part of
    // its keys.
    window.setObjectName("Form1");
    auto *recurse = new Control(&window);
    recurse->setObjectName("recursecb");
    recurse->checked = true;
    recurse->text = "Recurse";
    auto *ignored = new Control(&window);
    ignored->setObjectName("finded");
    ignored->text = "secret";
    // Has neither of the listed properties, so it must leave no line in the file.
    auto *plain = new QObject(&window);
    plain->setObjectName("timer");
    const QString file = tree.file("controls.ini");
    // The first list names the properties to save, the second the objects to leave out.
    TIniSettings::SaveControlsToFile(file, &window, {"Checked", "Text"}, {"finded"});
    const QByteArray text = readAll(file);
    QVERIFY(text.contains("[Form1]"));
    // Properties are saved as true or false, unlike writebool, which stores 1.
    QVERIFY(text.contains("recursecb.Checked=true"));
    QVERIFY(text.contains("recursecb.Text=Recurse"));
    QVERIFY(!text.contains("finded"));
    QVERIFY(!text.contains("timer"));

    // Both fields are changed so that only a real load can bring the saved values back.
    recurse->checked = false;
    recurse->text = "changed";
    ignored->text = "kept";
    // Nothing is excluded this time, but finded has no lines in the file, so its text must stay as
    // it is.
    TIniSettings::LoadControlsFromFile(file, &window, {"Checked", "Text"}, {});
    QCOMPARE(recurse->checked, true);
    QCOMPARE(recurse->text, QStringLiteral("Recurse"));
    QCOMPARE(ignored->text, QStringLiteral("kept"));
}

void TestSettings::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<bool>("realDisk");
    // The injected failure works on any machine; the real full disk needs a mount and is skipped
    // where that is not possible.
    QTest::newRow("failure injected") << false;
    QTest::newRow("full tmpfs") << true;
}

void TestSettings::fullDiskKeepsOldFile()
{
    QFETCH(bool, realDisk);
    TempTree tree;
    // Declared outside the if so that the file system outlives the block and stays there until the
    // last check.
    std::unique_ptr<FullFileSystem> disk;
    QString folder = tree.path();
    if (realDisk) {
        disk = std::make_unique<FullFileSystem>();
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->reason()));
        folder = disk->path();
    }
    const QString path = folder + "/Nembrel.ini";
    const QByteArray old = "[Settings]\nFolder=/old\nPenWidth=3\n";
    // The old file has to be written before the disk is filled or the failure set up, or this call
    // would be the one to fail.
    QVERIFY(WriteFileAtomically(path, old));
    TIniSettings s;
    s.setIniFileName(path);
    // Loads the old content into s, so the later read also shows whether the failed write left its
    // value in memory.
    QCOMPARE(s.readstring("Folder", ""), QStringLiteral("/old"));
    if (realDisk)
        QVERIFY(disk->fill());
    else
        InjectAtomicWriteFailure(ENOSPC);
    try {
        // A short value: it fits in any write buffer, so only a checked flush sees the full disk.
        s.writestring("Folder", "/new");
        QFAIL("the write on a full disk reported success");
    } catch (const NembrelError &e) {
        // The message names the file, and the system's reason is kept apart in the detail.
        QCOMPARE(e.message(), QStringLiteral("Unable to write to %1").arg(path));
        QCOMPARE(e.detail(), qt_error_string(ENOSPC));
    }
    QCOMPARE(readAll(path), old);
    // What failed to reach the disk is not read back either.
    QCOMPARE(s.readstring("Folder", ""), QStringLiteral("/old"));
    // No temporary file may be left after the failure. On the real disk the file that fills it is
    // listed too, and sorts before Nembrel.ini when case is ignored.
    QStringList expected{"Nembrel.ini"};
    if (realDisk)
        expected.prepend("filler");
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase), expected);
}

void TestSettings::fileThatCannotBeReadIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("50 MB file") << "large";
    QTest::newRow("folder in its place") << "folder";
}

void TestSettings::fileThatCannotBeReadIsLeftAlone()
{
    QFETCH(QString, kind);
    TIniSettings s;
    s.setProductName("Nembrel");
    const QString path = s.GetFullIniFilename();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A valid key at the start of the large file: getting "default" for it shows that the file is
    // not read in part either.
    const QByteArray head = "[Settings]\nFolder=/kept\n";
    if (kind == "large") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(head);
        QVERIFY(f.resize(50 * 1024 * 1024)); // sparse: quick to make, too large to be ours
        f.close();
    } else {
        QVERIFY(QDir().mkpath(path));
        // The temporary QFile closes at once and leaves an empty file, so the folder's listing can
        // show later whether it was touched.
        QVERIFY(QFile(path + "/inside").open(QIODevice::WriteOnly));
    }
    // Inode, size and modification time serve as a fingerprint: replacing the file changes the
    // first, and writing in place the others.
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    // Reads give the defaults; every write fails and says so.
    QCOMPARE(s.readstring("Folder", "default"), QStringLiteral("default"));
    // Tried twice, since the first refusal must not leave a state in which the second write goes
    // through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            s.writestring("Folder", "/new");
            QFAIL("the write replaced a file that could not be read");
        } catch (const NembrelError &e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to %1").arg(path));
            QVERIFY(!e.detail().isEmpty());
        }
    }
    // Outside any try block: these two must return without raising on such a file, as well as
    // leave it alone.
    s.DeleteKey("Folder");
    s.EraseSection("Settings");

    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    if (kind == "large") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(head.size()), head);
    } else {
        QCOMPARE(QDir(path).entryList(QDir::Files), QStringList{"inside"});
    }
    // QDir::Files leaves folders out, so in the folder case the list is empty. A forgotten
    // temporary file would show up in both.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             kind == "large" ? QStringList{"Nembrel.ini"} : QStringList());
}

void TestSettings::handEditedFileKeepsEveryLine()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    const QString path = s.GetFullIniFilename();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Gathers what a person may leave in the file: CRLF line ends, comments, a key before any
    // section, a repeated key, a line without an equals sign, a section repeated in other case,
    // and no line end on the last line.
    const QByteArray before = "; Nembrel settings, edited by hand\r\n"
                              "stray=before any section\r\n"
                              "\r\n"
                              "[Settings]\r\n"
                              "# the folder I use most\r\n"
                              "Folder = /home/me/photos\r\n"
                              "PenWidth=3\r\n"
                              "PenWidth=5\r\n"
                              "a line without an equals sign\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "Key=Value\r\n"
                              "[settings]\r\n"
                              "Extra=1";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    // PenWidth occurs twice and the later one counts, so 5 and not 3.
    QCOMPARE(s.readinteger("PenWidth", 0), 5);
    // A key above the first header belongs to no section and is not found in the default one.
    QCOMPARE(s.readstring("stray", "none"), QStringLiteral("none"));
    // The second header differs only in case, so its keys are read as part of the same section.
    QCOMPARE(s.readstring("Extra", ""), QStringLiteral("1"));
    s.writestring("Folder", "/data");
    s.writeinteger("PenWidth", 7);
    s.writebool("Recurse", true);
    // Each write edits just its own line. The blanks around the equals sign stay, and only the
    // PenWidth that counts changes. The new key goes to the end of the section's last block, whose
    // missing line end is added first, in the file's CRLF style.
    const QByteArray expected = QByteArray(before)
                                    .replace("Folder = /home/me/photos", "Folder = /data")
                                    .replace("PenWidth=5", "PenWidth=7")
                                    .replace("Extra=1", "Extra=1\r\nRecurse=1\r\n");
    QCOMPARE(readAll(path), expected);
}

void TestSettings::latin1ValueSurvivesRoundTrip()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    const QString path = s.GetFullIniFilename();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The literal is split because the c after \xFC is a hex digit and would be taken into the
    // escape.
    const QByteArray folderLine = "Folder=/x/B\xFC"
                                  "cher\n";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\n" + folderLine + "Recurse=0\n");
    f.close();
    // Read as the byte values it has, never as replacement characters.
    const QString folder = s.readstring("Folder", "");
    QCOMPARE(folder, QString::fromLatin1("/x/B\xFC"
                                         "cher"));
    // Written back as read, next to a real change: the bytes stay.
    s.writestring("Folder", folder);
    // Forces the file to be written again; without a real change the raw byte could survive merely
    // because nothing was saved.
    s.writebool("Recurse", true);
    // A lone FC byte is not valid UTF-8, so finding it here proves that the untouched line was
    // copied as bytes and not converted again.
    QCOMPARE(readAll(path), "[Settings]\n" + folderLine + "Recurse=1\n");
    // A real change of the value is written as UTF-8.
    s.writestring("Folder", folder + "2");
    // The ü, one byte FC before, now takes the two bytes C3 BC.
    QVERIFY(readAll(path).contains(QByteArray("Folder=/x/B\xC3\xBC"
                                              "cher2\n")));
}

void TestSettings::fileModeKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("private") << 0600;
    QTest::newRow("shared") << 0664;
    QTest::newRow("read-only") << 0444;
}

void TestSettings::fileModeKept()
{
    QFETCH(int, mode);
    TIniSettings s;
    s.setProductName("Nembrel");
    const QString path = s.GetFullIniFilename();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray old = "[Settings]\nPenWidth=3\n";
    QVERIFY(WriteFileAtomically(path, old));
    // Set explicitly, because the mode of a newly created file depends on the process's umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    // Asks the system instead of judging by the mode: root may write even to a file with 0444, and
    // then the write has to succeed.
    const bool writable = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    try {
        s.writeinteger("PenWidth", 4);
        QVERIFY(writable);
        QCOMPARE(readAll(path), QByteArray("[Settings]\nPenWidth=4\n"));
    } catch (const NembrelError &e) {
        // Only a file we may not write to is refused.
        QVERIFY2(!writable, qPrintable(e.detail()));
        QCOMPARE(readAll(path), old);
    }
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask removes the file type bits. The mode must be the same after a write and after a
    // refusal; replacing a file has to carry it over to the new one.
    QCOMPARE(int(st.st_mode & 07777), mode);
}

void TestSettings::unchangedValueDoesNotRewriteFile()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    s.writestring("Folder", "/data");
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(s.GetFullIniFilename()).constData(), &before), 0);
    s.writestring("Folder", "/data");
    // Name in other case and value with blanks around it: both count as equal to what is stored,
    // so there is nothing to write.
    s.writestring("folder", "  /data ");
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(s.GetFullIniFilename()).constData(), &after), 0);
    // A write would have put a new file in place, with another inode.
    QCOMPARE(after.st_ino, before.st_ino);
}

void TestSettings::updateWritesOnceAtItsEnd()
{
    TempTree tree;
    const QString path = tree.write("Nembrel.ini", "[Settings]\nFolder=/old\n");
    TIniSettings s;
    s.setIniFileName(path);
    QCOMPARE(s.readstring("Folder", ""), QStringLiteral("/old"));
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    // From here until EndUpdate() changes are only gathered in memory.
    s.BeginUpdate();
    s.writestring("Folder", "/new");
    s.writeinteger("PenWidth", 3);
    s.writebool("Recurse", true, "Other");
    // Deleting a key that is not there must neither fail nor cause a write during the update.
    s.DeleteKey("Missing");
    // Nothing reaches the file yet, but reads see every change.
    QCOMPARE(readAll(path), QByteArray("[Settings]\nFolder=/old\n"));
    struct stat during = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &during), 0);
    QCOMPARE(during.st_ino, before.st_ino);
    QCOMPARE(s.readstring("Folder", ""), QStringLiteral("/new"));
    QCOMPARE(s.readinteger("PenWidth", 0), 3);
    QVERIFY(s.readbool("Recurse", false, "Other"));
    s.EndUpdate();
    // The new key follows the last one of its section, and the new section is set off by a blank
    // line.
    QCOMPARE(readAll(path), QByteArray("[Settings]\nFolder=/new\nPenWidth=3\n\n[Other]\nRecurse=1\n"));

    // Afterwards every write reaches the file at once again.
    s.writestring("Folder", "/later");
    QCOMPARE(readAll(path), QByteArray("[Settings]\nFolder=/later\nPenWidth=3\n\n[Other]\nRecurse=1\n"));
}

void TestSettings::writeNeverGrowsTheFilePastTheLimit_data()
{
    QTest::addColumn<bool>("batched");
    QTest::newRow("one write") << false;
    QTest::newRow("writes gathered") << true;
}

void TestSettings::writeNeverGrowsTheFilePastTheLimit()
{
    QFETCH(bool, batched);
    TempTree tree;
    // A hand-edited file of exactly the size the store still reads.
    QByteArray text = "[Settings]\nFolder=/kept\n;";
    // The text so far is 25 bytes and ends in the semicolon of a comment. Adding kMaxSize - 26
    // letters and one line end gives exactly kMaxSize, and the filler is never read as a key.
    text += QByteArray(IniFile::kMaxSize - text.size() - 1, 'x') + '\n';
    QCOMPARE(text.size(), IniFile::kMaxSize);
    const QString path = tree.write("Nembrel.ini", text);
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    TIniSettings s;
    s.setIniFileName(path);
    QCOMPARE(s.readstring("Folder", ""), QStringLiteral("/kept"));
    // A value of the same length keeps the size: it is written.
    s.writestring("Folder", "/done");
    QCOMPARE(readAll(path).size(), IniFile::kMaxSize);
    // The allowed write has replaced the file, so its inode is taken again as the base for the
    // check after the refused one.
    struct stat written = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &written), 0);
    try {
        if (batched)
            s.BeginUpdate();
        // When batched, the value is only gathered here and the file is written by EndUpdate().
        // Both calls are inside the try, so the refusal is caught in either case.
        s.writeinteger("PenWidth", 3);
        if (batched)
            s.EndUpdate();
        QFAIL("the file grew past the size it can be read at");
    } catch (const NembrelError &e) {
        QCOMPARE(e.message(), QStringLiteral("Unable to write to %1").arg(path));
        QVERIFY2(e.detail().contains("16 MB"), qPrintable(e.detail()));
    }
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_ino, written.st_ino);
    QCOMPARE(after.st_size, qint64(IniFile::kMaxSize));
    // What was refused is not read back, and the file still reads at the next start.
    QCOMPARE(s.readinteger("PenWidth", -1), -1);
    // A new object holds nothing in memory, so its answer comes from the file alone.
    TIniSettings next;
    next.setIniFileName(path);
    QCOMPARE(next.readstring("Folder", ""), QStringLiteral("/done"));
}

// Creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
