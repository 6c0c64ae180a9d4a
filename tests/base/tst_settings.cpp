#include "TempTree.h"
#include "base/IniFile.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "base/WindowPlacement.h"

#include <QtTest>

namespace
{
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
    bool checked = false;
    QString text;
};
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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

private:
    QString m_config;
};

void TestSettings::init()
{
    m_config = GetAppDataFolder();
    QVERIFY(!m_config.isEmpty());
    QDir(JoinPath(m_config, "Brackwin")).removeRecursively();
    QDir(JoinPath(m_config, "Other")).removeRecursively();
}

void TestSettings::fileLivesUnderCompanyAndProduct()
{
    TIniSettings s;
    QCOMPARE(s.CompanyName(), QStringLiteral("Brackwin"));
    QCOMPARE(s.ProductName(), QStringLiteral("Product1"));
    s.setProductName("Nembrel");
    QCOMPARE(s.GetFullIniFilename(), JoinPath(m_config, "Brackwin/Nembrel/Nembrel.ini"));
    s.setCompanyName("Other");
    QCOMPARE(s.GetFullIniFilename(), JoinPath(m_config, "Other/Nembrel/Nembrel.ini"));
    s.setIniFileName("/x/y.ini");
    QCOMPARE(s.GetFullIniFilename(), QStringLiteral("/x/y.ini"));
}

void TestSettings::firstReadCreatesFolderButNoFile()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    QCOMPARE(s.readbool("Recurse", false), false);
    QVERIFY(QFileInfo(JoinPath(m_config, "Brackwin/Nembrel")).isDir());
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
    TIniSettings s;
    s.setProductName("Nembrel");
    QCOMPARE(s.readstring("Folder", "x"), QStringLiteral("/home/ü ser/My Files"));
    QCOMPARE(s.readinteger("PenWidth", 0), -12);
    QCOMPARE(s.readbool("Recurse", false), true);
    QCOMPARE(s.readfloat("Ratio", 0), 2.5);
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
    QTest::newRow("two is true") << QByteArray("V=2") << 2 << true << 2.0;
    QTest::newRow("zero is false") << QByteArray("V=0") << 0 << false << 0.0;
    QTest::newRow("negative") << QByteArray("V=-3") << -3 << true << -3.0;
    QTest::newRow("blanks around") << QByteArray("V =  42  ") << 42 << true << 42.0;
    QTest::newRow("empty value") << QByteArray("V=") << 7 << false << 1.5;
    QTest::newRow("trailing junk") << QByteArray("V=12abc") << 7 << false << 1.5;
    QTest::newRow("decimal") << QByteArray("V=0.25") << 7 << false << 0.25;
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
    QDir().mkpath(JoinPath(m_config, "Brackwin/Nembrel"));
    QFile f(s.GetFullIniFilename());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\n" + line + "\n");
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
    QCOMPARE(s.readstring("Long", "").size(), 2047);
}

void TestSettings::namesIgnoreCase()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    s.writestring("Folder", "one");
    s.writestring("FOLDER", "two", "settings");
    QCOMPARE(s.readstring("folder", ""), QStringLiteral("two"));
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
    QCOMPARE(s.readstring("B", ""), QStringLiteral("2"));
    s.EraseSection("Other");
    QCOMPARE(s.readstring("C", "gone", "Other"), QStringLiteral("gone"));
    QCOMPARE(s.readstring("B", ""), QStringLiteral("2"));
}

void TestSettings::readsSeeChangesMadeByOthers()
{
    TIniSettings a;
    a.setProductName("Nembrel");
    TIniSettings b;
    b.setProductName("Nembrel");
    a.writestring("Folder", "first");
    QCOMPARE(b.readstring("Folder", ""), QStringLiteral("first"));
    a.writestring("Folder", "second and longer");
    QCOMPARE(b.readstring("Folder", ""), QStringLiteral("second and longer"));
    b.writestring("Other", "x");
    QCOMPARE(a.readstring("Folder", ""), QStringLiteral("second and longer"));
}

void TestSettings::writesAreAtomicAndReachTheFile()
{
    TIniSettings s;
    s.setProductName("Nembrel");
    s.writestring("Folder", "/data");
    const QString path = s.GetFullIniFilename();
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
    QCOMPARE(s.readinteger("PenWidth", 8), 8);
    try {
        s.writeinteger("PenWidth", 3);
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
    QCOMPARE(s.readinteger("PenWidth", 8), 8);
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
    QCOMPARE(s.readinteger("FontColor", 0, "TextFont"), 10 | (20 << 8) | (30 << 16));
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
    s.WritePlacement("Edit", TWindowPlacement{true, QRect(100, 50, 800, 600)}, true);
    QCOMPARE(s.readstring("EditLeft", ""), QStringLiteral("100"));
    QCOMPARE(s.readbool("EditMaximized", false), true);
    const QRect screen(0, 0, 1920, 1080);
    const TWindowPlacement back = s.ReadPlacement("Edit", QRect(0, 0, 300, 200), true, screen, false);
    QVERIFY(back.maximized);
    QCOMPARE(back.normal, QRect(100, 50, 800, 600));
    // A fixed-size window keeps its own size and writes none.
    s.WritePlacement("Fixed", TWindowPlacement{false, QRect(10, 20, 400, 300)}, false);
    QCOMPARE(s.readinteger("FixedWidth", -1), -1);
    QCOMPARE(s.ReadPlacement("Fixed", QRect(0, 0, 320, 240), false, screen, false).normal,
             QRect(10, 20, 320, 240));
}

void TestSettings::placementKeptReachable_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1366, 768);
    QTest::newRow("far left") << QRect(-500, 100, 400, 300) << QRect(0, 100, 400, 300);
    QTest::newRow("far up") << QRect(100, -400, 400, 300) << QRect(100, 0, 400, 300);
    QTest::newRow("off the right of a smaller screen")
        << QRect(1800, 100, 800, 600) << QRect(1366 - 800, 100, 800, 600);
    QTest::newRow("off the bottom") << QRect(100, 900, 800, 600) << QRect(100, 768 - 600, 800, 600);
    QTest::newRow("partly off but reachable") << QRect(-300, 100, 400, 300) << QRect(-300, 100, 400, 300);
}

void TestSettings::placementKeptReachable()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    TIniSettings s;
    s.setProductName("Nembrel");
    s.WritePlacement(QString(), TWindowPlacement{false, saved}, true);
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
    window.setObjectName("Form1");
    auto *recurse = new Control(&window);
    recurse->setObjectName("recursecb");
    recurse->checked = true;
    recurse->text = "Recurse";
    auto *ignored = new Control(&window);
    ignored->setObjectName("finded");
    ignored->text = "secret";
    auto *plain = new QObject(&window);
    plain->setObjectName("timer");
    const QString file = tree.file("controls.ini");
    TIniSettings::SaveControlsToFile(file, &window, {"Checked", "Text"}, {"finded"});
    const QByteArray text = readAll(file);
    QVERIFY(text.contains("[Form1]"));
    QVERIFY(text.contains("recursecb.Checked=true"));
    QVERIFY(text.contains("recursecb.Text=Recurse"));
    QVERIFY(!text.contains("finded"));
    QVERIFY(!text.contains("timer"));

    recurse->checked = false;
    recurse->text = "changed";
    ignored->text = "kept";
    TIniSettings::LoadControlsFromFile(file, &window, {"Checked", "Text"}, {});
    QCOMPARE(recurse->checked, true);
    QCOMPARE(recurse->text, QStringLiteral("Recurse"));
    QCOMPARE(ignored->text, QStringLiteral("kept"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
