/*
 * Checks how a locations list is read from bytes on disk, which built-in list is offered and where
 * the list file lives. Each load row supplies file contents and the names expected back; load()
 * writes the contents into a fresh temporary tree and reads them through LoadLocationList.
 */
#include "itemdata/LocationList.h"

#include "TempTree.h"

#include <QtTest>

class TestLocationList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void load_data();
    void load();
    void missingFile();
    void fileInSettingsFolder();
};

void TestLocationList::defaults()
{
    QCOMPARE(DefaultLocations(), QStringList({"None", "Bedroom", "Garage", "Kitchen", "Shed"}));
}

void TestLocationList::load_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("list");

    QTest::newRow("none first kept") << QByteArray("None\r\nAttic\r\n") << QStringList{"None", "Attic"};
    QTest::newRow("none put first") << QByteArray("Attic\r\nCellar\r\n")
                                    << QStringList{"None", "Attic", "Cellar"};
    QTest::newRow("order kept") << QByteArray("Shed\nAttic\nBedroom")
                                << QStringList{"None", "Shed", "Attic", "Bedroom"};
    // Only an exact None counts as the leading entry, so the lower-case name is kept as a location
    // and None is added before it.
    QTest::newRow("none compared with case") << QByteArray("none\r\n") << QStringList{"None", "none"};
    QTest::newRow("none elsewhere stays")
        << QByteArray("Attic\r\nNone\r\n") << QStringList{"None", "Attic", "None"};
    // A file without names gives an empty list; None is not added to it.
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n") << QStringList();
    QTest::newRow("blank lines dropped, names trimmed")
        << QByteArray("Attic \r\n\r\n\tCellar\r\n") << QStringList{"None", "Attic", "Cellar"};
    // The literal is split because the c of che would otherwise be read as part of the hex escape.
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFNone\r\nK\xC3\xBC"
                                                   "che\r\n")
                                     << QStringList{"None", QString::fromUtf8("Küche")};
    // The explicit length of 16 keeps the embedded zero bytes; without it the array would end
    // after the N.
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFEN\0o\0n\0e\0\r\0\n\0X\0", 16)
                               << QStringList{"None", "X"};
}

void TestLocationList::load()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, list);
    TempTree tree;
    QCOMPARE(LoadLocationList(tree.write("locations.txt", contents)), list);
}

void TestLocationList::missingFile()
{
    TempTree tree;
    QCOMPARE(LoadLocationList(tree.file("locations.txt")), QStringList());
}

void TestLocationList::fileInSettingsFolder()
{
    QVERIFY(LocationListFileName().endsWith("/Brackwin/Nembrel/locations.txt"));
}

QTEST_GUILESS_MAIN(TestLocationList)
#include "tst_locationlist.moc"
