/*
 * Checks how the main settings are read from and written to the ini file: defaults, the order of
 * the keys, a write that fails and a file edited by hand. Values pass through ReadMainSettings and
 * WriteMainSettings, while the tests also write and read the raw bytes, so that what is on disk is
 * judged apart from the parser. The flag given to the writer decides whether the SearchEbayArchive
 * key goes into the file. Each test starts without a settings file.
 */
#include "TempTree.h"
#include "app/MainSettings.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"

#include <QtTest>

namespace
{
// A file that cannot be opened gives an empty array, the same as an empty file, so callers must
// look for content they expect.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestMainSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void garbageFileGivesDefaults();
    void mainSettingsDefaults();
    void mainSettingsRoundTripAndOrder();
    void mainSettingsStopAtFirstFailedWrite();
    void handEditedFileSurvivesExit();

private:
    QString m_config;
};

// The check for an empty path has to precede the removal: QVERIFY leaves the function, so nothing
// is deleted when the base folder is unknown.
void TestMainSettings::init()
{
    m_config = GetAppDataFolder();
    QVERIFY(!m_config.isEmpty());
    QDir(JoinPath(m_config, "Brackwin")).removeRecursively();
}

void TestMainSettings::garbageFileGivesDefaults()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    // QFile creates a file but not its folder, so the folder is made first.
    QDir().mkpath(JoinPath(m_config, "Brackwin/Nembrel"));
    QFile f(s.GetFullIniFilename());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray garbage;
    // The factor is odd, so each run of 256 bytes holds every byte value once, line breaks and
    // zero bytes included.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    f.write(garbage);
    f.close();
    const MainSettings values = ReadMainSettings(s, true);
    QCOMPARE(values.penWidth, 8);
    QCOMPARE(values.enableData, true);
    // A truncated file keeps what it has.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file ends inside a key, before any "=". The complete PenWidth line must still count,
    // while "Fold" must not pass for "Folder", so that the caller's default "d" comes back.
    f.write("[Settings]\nPenWidth=5\nFold");
    f.close();
    QCOMPARE(s.readinteger("PenWidth", 8), 5);
    QCOMPARE(s.readstring("Folder", "d"), QStringLiteral("d"));
}

void TestMainSettings::mainSettingsDefaults()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    const MainSettings v = ReadMainSettings(s, false);
    QCOMPARE(v.folder, QString());
    QCOMPARE(v.singleClick, true);
    QCOMPARE(v.recurse, false);
    QCOMPARE(v.searchNotes, false);
    QCOMPARE(v.searchLocation, QString());
    QCOMPARE(v.sortByCreationTime, true);
    QCOMPARE(v.enableData, true);
    QCOMPARE(v.penWidth, 8);
    QCOMPARE(v.penColor, 255);
    QCOMPARE(v.lastReadNumFiles, 0);
    QCOMPARE(v.preview, false);
    QCOMPARE(v.previewWidth, 320);
}

// Each value that mainSettingsDefaults checks is set to something else here, so a key that is lost
// on the way shows up as its default.
void TestMainSettings::mainSettingsRoundTripAndOrder()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    MainSettings v;
    v.folder = "/srv/files";
    v.singleClick = false;
    v.recurse = true;
    v.searchNotes = true;
    v.searchLocation = QStringLiteral("Gar\u00e4ge");
    v.sortByCreationTime = false;
    v.lastReadFolder = "/srv/files/*.*";
    v.lastReadNumFiles = 12;
    v.enableData = false;
    v.penWidth = 3;
    v.penColor = 0x00FF00;
    v.searchEbayArchive = false;
    v.preview = true;
    v.previewWidth = 410;
    WriteMainSettings(s, v, false);
    const QByteArray file = readAll(s.GetFullIniFilename());
    QVERIFY(!file.contains("SearchEbayArchive"));
    const QList<QByteArray> order{
        "Folder=",           "SingleClick=",        "Recurse=",    "SearchNotes=",
        "SearchLocation=",   "SortByCreationTime=", "EnableData=", "LastReadFolder=",
        "LastReadNumFiles=", "PenWidth=",           "PenColor="};
    // Starting at -1 catches a missing key too: indexOf then gives -1, which is not greater than
    // the previous position.
    qsizetype previous = -1;
    for (const QByteArray &key : order) {
        // The line break in front ties the match to the start of a line; otherwise "Folder=" would
        // also be found inside "LastReadFolder=".
        const qsizetype at = file.indexOf("\n" + key);
        QVERIFY2(at > previous, key.constData());
        previous = at;
    }
    // Written again with the flag set, since the first write left out SearchEbayArchive and it
    // could not be read back.
    WriteMainSettings(s, v, true);
    const MainSettings back = ReadMainSettings(s, true);
    QCOMPARE(back.folder, v.folder);
    QCOMPARE(back.singleClick, false);
    QCOMPARE(back.recurse, true);
    QCOMPARE(back.searchNotes, true);
    QCOMPARE(back.searchLocation, v.searchLocation);
    QCOMPARE(back.sortByCreationTime, false);
    QCOMPARE(back.lastReadFolder, v.lastReadFolder);
    QCOMPARE(back.lastReadNumFiles, 12);
    QCOMPARE(back.enableData, false);
    QCOMPARE(back.penWidth, 3);
    QCOMPARE(back.penColor, 0x00FF00);
    QCOMPARE(back.searchEbayArchive, false);
    QCOMPARE(back.preview, true);
    QCOMPARE(back.previewWidth, 410);
}

void TestMainSettings::mainSettingsStopAtFirstFailedWrite()
{
    TempTree tree;
    // An ordinary file stands where the path needs a folder, so the ini file cannot be created,
    // whatever rights the user has.
    const QString blocker = tree.write("blocked");
    TIniSettings s;
    s.setIniFileName(blocker + "/Nembrel.ini");
    QVERIFY_THROWS_EXCEPTION(NembrelError, WriteMainSettings(s, MainSettings{}, false));
}

void TestMainSettings::handEditedFileSurvivesExit()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    QDir().mkpath(JoinPath(m_config, "Brackwin/Nembrel"));
    // Written by hand in an 8-bit code page, with notes for the reader.
    const QByteArray before = "; my settings, do not lose this note\n"
                              "[Settings]\n"
                              "# where the photos are\n"
                              "Folder=/home/u/B\xFC"
                              "cher\n"
                              "Recurse=1\n"
                              "PenWidth=4\n"
                              "PenWidth=5\n";
    QFile f(s.GetFullIniFilename());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    MainSettings values = ReadMainSettings(s, false);
    // Byte FC alone is not valid UTF-8 and must be read as Latin-1. The literal is split after it
    // because the "c" that follows is a hex digit and would become part of the escape.
    QCOMPARE(values.folder, QString::fromLatin1("/home/u/B\xFC"
                                                "cher"));
    // PenWidth appears twice and the later line wins, so a write has to change that one.
    QCOMPARE(values.penWidth, 5);
    // The window closes after the user changed the pen width only.
    values.penWidth = 9;
    WriteMainSettings(s, values, false);
    const QByteArray after = readAll(s.GetFullIniFilename());
    // Comments, the earlier PenWidth=4 and the 8-bit byte must all stay as they were. Keys the
    // file lacked are added behind the old text, hence a comparison of the beginning alone.
    QVERIFY2(after.startsWith(QByteArray(before).replace("PenWidth=5", "PenWidth=9")), after.constData());
    QVERIFY(after.contains("\nSingleClick=1\n"));
    QCOMPARE(ReadMainSettings(s, false).folder, values.folder);
}

// No widgets are used, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestMainSettings)
#include "tst_mainsettings.moc"
