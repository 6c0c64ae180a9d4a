// Reduced copies of a picture made ahead (on a worker thread) and handed to the cache that
// paints it: the levels arrive ready and match what the cache would have built itself.
#include "imaging/view/ImageViewStretch.h"

#include <QTest>

namespace
{
QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 13 + y) % 256, (y * 7) % 256, (x ^ y) % 256));
    return img;
}
} // namespace

class TestReducedPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void preparedLevelsAreTheOnesBuiltOnDemand_data();
    void preparedLevelsAreTheOnesBuiltOnDemand();
    void adoptedLevelsAreUsedWithoutRebuilding();
};

void TestReducedPictures::preparedLevelsAreTheOnesBuiltOnDemand_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("minSide");
    QTest::addColumn<int>("deepest"); // the last level made ahead
    QTest::newRow("wide") << QSize(1024, 512) << 64 << 8;
    QTest::newRow("small side limits") << QSize(300, 130) << 32 << 4;
}

void TestReducedPictures::preparedLevelsAreTheOnesBuiltOnDemand()
{
    QFETCH(QSize, size);
    QFETCH(int, minSide);
    QFETCH(int, deepest);
    const QImage picture = Pattern(size.width(), size.height());
    ReducedPictureCache ahead;
    ahead.Prepare(picture, minSide);
    ReducedPictureCache onDemand;
    for (int k = 2; k <= deepest; k *= 2) {
        const QImage prepared = ahead.Level(picture, k);
        QVERIFY(!prepared.isNull());
        QCOMPARE(prepared.size(), QSize(size.width() / k, size.height() / k));
        QCOMPARE(prepared, onDemand.Level(picture, k));
    }
}

void TestReducedPictures::adoptedLevelsAreUsedWithoutRebuilding()
{
    const QImage first = Pattern(512, 256);
    const QImage second = Pattern(256, 512).mirrored();
    ReducedPictureCache worker;
    worker.Prepare(first, 32);
    worker.Prepare(second, 32);
    const qint64 level = worker.Level(first, 4).cacheKey();

    ReducedPictureCache view;
    view.Level(Pattern(64, 64), 2); // something shown before
    view.Adopt(worker);
    // The very same reduced picture, not a new one averaged again.
    QCOMPARE(view.Level(first, 4).cacheKey(), level);
    QCOMPARE(view.Level(second, 8), worker.Level(second, 8));
    // A picture never prepared is still built on demand.
    const QImage other = Pattern(128, 128);
    QCOMPARE(view.Level(other, 2).size(), QSize(64, 64));
}

QTEST_GUILESS_MAIN(TestReducedPictures)
#include "tst_reducedpictures.moc"
