/*
 * Checks how TItemDataFolderIndex tells whether an item has a note, an image or other data in the
 * ___itemdata___ folder beside it. The tests lay out real files in a TempTree, build an index on
 * that tree's path and then ask it by item name, so the files are in place before the index is
 * constructed. An item is matched by its name up to the last dot, without regard to case. The last
 * test also asks one shared index from pool threads.
 */
#include "itemdata/ItemDataFolderIndex.h"

#include "TempTree.h"

#include <QtConcurrent>
#include <QtTest>

class TestItemDataFolderIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presence_data();
    void presence();
    void folderWithoutDataFolder();
    void dataFolderNameInOtherCase();
    void knownDataFolderName();
    void dataFilesOfItem();
    void trailingSeparatorMakesNoDifference();
    void queriedFromWorkerThreads();
};

void TestItemDataFolderIndex::presence_data()
{
    QTest::addColumn<QStringList>("dataFiles");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("data");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("image");

    const QStringList none;
    QTest::newRow("no files") << none << "photo.png" << false << false << false;
    QTest::newRow("note only") << QStringList{"photo.txt"} << "photo.png" << true << true << false;
    QTest::newRow("image only") << QStringList{"photo.jpg"} << "photo.png" << true << false << true;
    QTest::newRow("note and image") << QStringList{"photo.txt", "photo.jpg"} << "photo.jpg" << true << true
                                    << true;
    QTest::newRow("other extension is data")
        << QStringList{"photo.bak"} << "photo.png" << true << false << false;
    // A note or image whose name differs only in case is the item's own: the dialog opens it.
    QTest::newRow("case ignored for data")
        << QStringList{"PHOTO.TXT"} << "photo.png" << true << true << false;
    QTest::newRow("case ignored, item upper")
        << QStringList{"photo.txt", "photo.JPG"} << "Photo.PNG" << true << true << true;
    QTest::newRow("no extension") << QStringList{"report.txt", "report.jpg"} << "report" << true << true
                                  << true;
    QTest::newRow("last extension only")
        << QStringList{"archive.tar.txt"} << "archive.tar.gz" << true << true << false;
    QTest::newRow("base needs the dot")
        << QStringList{"photos.txt", "photo-1.txt"} << "photo.png" << false << false << false;
    // A data file may equal the bare base name: 'photo' counts as data of photo.png, but with no
    // extension it is neither note nor image.
    QTest::newRow("data file without extension")
        << QStringList{"photo"} << "photo.png" << true << false << false;
    // 'photo.2019.txt' starts with 'photo.', so it is data of photo.png. A note has to be exactly
    // base plus '.txt', here 'photo.txt', so text stays false.
    QTest::newRow("longer base with dot matches")
        << QStringList{"photo.2019.txt"} << "photo.png" << true << false << false;
    // The reverse of the row above: the base is now 'photo.2019', and 'photo.txt' does not begin
    // with it.
    QTest::newRow("longer base does not reach shorter")
        << QStringList{"photo.txt"} << "photo.2019.png" << false << false << false;
    QTest::newRow("hidden data file")
        << QStringList{".profile.txt"} << ".profile.bak" << true << true << false;
    // The last dot of '.profile' is its first character, which leaves an empty base. The note is
    // then named just '.txt', and 'a.txt' in the next row must not match.
    QTest::newRow("empty base") << QStringList{".txt"} << ".profile" << true << true << false;
    QTest::newRow("empty base without files")
        << QStringList{"a.txt"} << ".profile" << false << false << false;
    // '-' sorts just before '.', so in byte order 'photo-.txt' stands right before 'photo.x' and
    // 'photp.txt' right after it. Of the four only 'photo.x' may be found, which catches a search
    // that stops one entry too early or too late.
    QTest::newRow("sorts between neighbours") << QStringList{"pho.txt", "photo-.txt", "photo.x", "photp.txt"}
                                              << "photo.png" << true << false << false;
}

void TestItemDataFolderIndex::presence()
{
    QFETCH(QStringList, dataFiles);
    QFETCH(QString, item);
    QFETCH(bool, data);
    QFETCH(bool, text);
    QFETCH(bool, image);

    TempTree tree;
    tree.write(item, "item");
    tree.mkdir("___itemdata___");
    for (const QString &f : dataFiles)
        tree.write("___itemdata___/" + f, "x");

    const TItemDataFolderIndex index(tree.path());
    QCOMPARE(index.hasData(item), data);
    QCOMPARE(index.hasText(item), text);
    QCOMPARE(index.hasImage(item), image);
}

void TestItemDataFolderIndex::folderWithoutDataFolder()
{
    TempTree tree;
    tree.write("photo.png");
    // A folder whose name merely begins like the data folder's must not be taken for it, even with
    // a matching note inside.
    tree.mkdir("___itemdata___x");
    tree.write("___itemdata___x/photo.txt");
    const TItemDataFolderIndex index(tree.path());
    QVERIFY(!index.dataFolderExists());
    QVERIFY(!index.hasData("photo.png"));
    // Without a data folder the index still gives the path it would have, under the default
    // spelling.
    QCOMPARE(index.dataFolder(), tree.path() + "/___itemdata___");
}

void TestItemDataFolderIndex::dataFolderNameInOtherCase()
{
    TempTree tree;
    tree.write("___ITEMDATA___/photo.txt");
    const TItemDataFolderIndex index(tree.path());
    QVERIFY(index.dataFolderExists());
    QCOMPARE(index.dataFolder(), tree.path() + "/___ITEMDATA___");
    QVERIFY(index.hasText("photo.png"));
}

void TestItemDataFolderIndex::knownDataFolderName()
{
    TempTree tree;
    tree.write("___ItemData___/photo.txt");
    QVERIFY(TItemDataFolderIndex(tree.path(), "___ItemData___").hasData("photo.png"));
    // The caller says there is none: nothing is listed.
    QVERIFY(!TItemDataFolderIndex(tree.path(), QString()).hasData("photo.png"));
}

void TestItemDataFolderIndex::dataFilesOfItem()
{
    TempTree tree;
    for (const char *f : {"photo.txt", "Photo.jpg", "photo.2019.txt", "photos.txt", "phot.txt"})
        tree.write(QString("___itemdata___/") + f);
    // Folders never count, even when their name matches.
    tree.mkdir("___itemdata___/photo.dir");
    const TItemDataFolderIndex index(tree.path());
    QStringList found = index.dataFilesOf("photo.png");
    found.sort();
    QCOMPARE(found, QStringList({"Photo.jpg", "photo.2019.txt", "photo.txt"}));
    // The count covers the five files written above, also the two that belong to other items, but
    // not the folder photo.dir.
    QCOMPARE(index.fileNames().size(), 5);
    // The image's name differs in case only: it is the image of 'photo' all the same.
    QVERIFY(index.hasImage("photo.png"));
    QCOMPARE(index.imageFileOf("photo.png"), QStringLiteral("Photo.jpg"));
    QCOMPARE(index.noteFileOf("PHOTO.png"), QStringLiteral("photo.txt"));
    // 'phot' has a note but no image, and the longer name 'Photo.jpg' must not be given out for
    // it.
    QVERIFY(index.imageFileOf("phot.png").isEmpty());
}

void TestItemDataFolderIndex::trailingSeparatorMakesNoDifference()
{
    TempTree tree;
    tree.write("___itemdata___/a.txt");
    const TItemDataFolderIndex with(tree.path() + "/");
    const TItemDataFolderIndex without(tree.path());
    QCOMPARE(with.dataFolder(), without.dataFolder());
    QVERIFY(with.hasText("a.b"));
    QVERIFY(without.hasText("a.b"));
}

void TestItemDataFolderIndex::queriedFromWorkerThreads()
{
    TempTree tree;
    QStringList items;
    for (int i = 0; i < 200; ++i) {
        items << QString("item%1.png").arg(i);
        if (i % 3 == 0)
            tree.write(QString("___itemdata___/item%1.txt").arg(i));
        if (i % 5 == 0)
            tree.write(QString("___itemdata___/item%1.jpg").arg(i));
    }
    const TItemDataFolderIndex shared(tree.path());
    // Each worker both builds its own index and asks the shared one.
    const QList<int> answers = QtConcurrent::blockingMapped(items, [&tree, &shared](const QString &item) {
        const TItemDataFolderIndex own(tree.path());
        // The three answers are packed into one number: 1 for data, 2 for text, 4 for image.
        const int mine = int(own.hasData(item)) + 2 * int(own.hasText(item)) + 4 * int(own.hasImage(item));
        const int theirs =
            int(shared.hasData(item)) + 2 * int(shared.hasText(item)) + 4 * int(shared.hasImage(item));
        // Real answers lie between 0 and 7, so -1 can match no expected value and a disagreement
        // fails the comparison below.
        return mine == theirs ? mine : -1;
    });
    for (int i = 0; i < items.size(); ++i) {
        // For i = 3 this gives 1 + 2 = 3, for i = 5 it gives 1 + 4 = 5, for i = 15 all three make
        // 7, and for i = 1 it is 0. blockingMapped keeps the order of its input, so answer i
        // belongs to item i.
        const int expected = int(i % 3 == 0 || i % 5 == 0) + 2 * int(i % 3 == 0) + 4 * int(i % 5 == 0);
        QCOMPARE(answers.at(i), expected);
    }
}

// The index needs no widgets, so the test runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestItemDataFolderIndex)
#include "tst_itemdatafolderindex.moc"
