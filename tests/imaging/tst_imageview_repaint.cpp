// A change in place repaints only what shows it, and what it paints equals a paint from scratch.
#include "PaintRecorder.h"
#include "tst_imageview_support.h"

#include "imaging/view/ImageViewStretch.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

using RectList = QList<QRect>;

namespace
{

// Paints a pattern of its own into the rectangle, with some translucency, as drawing tools do;
// answers the pixels it may have touched (the pen reaches past the rectangle).
QRect Scribble(QImage &img, const QRect &r, int seed)
{
    // The painter lives until the function returns, so the strokes are finished in the image
    // before a caller uses the answered rectangle. QPainter clips to the image, so the rectangle
    // may lie partly or wholly outside it.
    QPainter p(&img);
    // The products are reduced before the subtraction, which keeps the channels in range: seed 1
    // gives red 37 and green 189, and green stays within 51 to 200. Alpha 160 lets the old pixels
    // show through, so the result also depends on what was there before.
    p.fillRect(r, QColor(37 * seed % 256, 200 - 11 * seed % 150, 90, 160));
    p.setPen(QPen(QColor(255 - 23 * seed % 256, 40, 220), 3));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
    // The answer is not clipped to the image: a 6 x 6 change at (0, 0) becomes 12 x 12 at (-3,
    // -3), so its receivers must cope with negative coordinates.
    return r.adjusted(-3, -3, 3, 3);
}

QImage Picture(QImage::Format format, QSize size)
{
    QImage img = PatternImage(size.width(), size.height()).convertToFormat(format);
    // The start column shifts with the row, so the spots don't line up with blocks of 2, 4, 8 or
    // 16. Row 3 gets x = 3, 10, 17 with alpha 6, 13, 20, and pixel (0, 0) becomes fully
    // transparent.
    if (img.hasAlphaChannel()) // some see-through pixels, so the underlay and alpha averaging count
        for (int y = 0; y < img.height(); y += 3)
            for (int x = y % 7; x < img.width(); x += 7)
                img.setPixelColor(x, y, QColor(10, 200, 30, (x + y) % 256));
    return img;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// the test of the same name, which then runs once per row.
class TestImageViewRepaint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void patchedCopiesEqualCopiesFromScratch_data();
    void patchedCopiesEqualCopiesFromScratch();
    void copyOnWriteKeepsTheOriginalsCopies();
    void patchWithoutEarlierCopiesAsksForAWholeBuild();
    void partialRepaintEqualsWholePaint_data();
    void partialRepaintEqualsWholePaint();
    void repaintingAPartWipesWhatAHostDrewThere();
    void unreportedChangeIsNotHiddenByAPatch();
};

void TestImageViewRepaint::patchedCopiesEqualCopiesFromScratch_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<RectList>("changes");
    // 1003 is 62 * 16 + 11 and 757 is 47 * 16 + 5, so the last blocks are incomplete, and the
    // second and third changes run along exactly those edges.
    QTest::newRow("24-bit, sizes not multiples of the blocks")
        << QImage::Format_BGR888 << QSize(1003, 757)
        << RectList{QRect(10, 10, 5, 5), QRect(995, 0, 8, 757), QRect(0, 750, 1003, 7),
                    QRect(333, 222, 1, 1)};
    QTest::newRow("32-bit with straight alpha")
        << QImage::Format_ARGB32 << QSize(640, 480) << RectList{QRect(100, 100, 61, 37), QRect(0, 0, 640, 3)};
    // The first change straddles 256, a block boundary at all four reductions; the second ends at
    // the last column and row.
    QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied << QSize(512, 515)
                                   << RectList{QRect(255, 255, 3, 3), QRect(500, 500, 12, 15)};
    QTest::newRow("a change reaching past the picture")
        << QImage::Format_RGB32 << QSize(300, 200)
        << RectList{QRect(-20, -20, 50, 50), QRect(290, 190, 40, 40)};
}

void TestImageViewRepaint::patchedCopiesEqualCopiesFromScratch()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    QFETCH(RectList, changes);
    QImage pic = Picture(format, size);
    ReducedPictureCache cache;
    // This must come before the first change, because Patch refuses a picture it has no earlier
    // copies for.
    QVERIFY(!cache.Level(pic, 16).isNull()); // builds 2, 4, 8 and 16
    int seed = 1;
    for (const QRect &r : changes) {
        // Scribble runs as an argument, so the pixels have already changed when Patch starts.
        // Patches pile up on the same copies, and the comparison comes after the last one.
        QVERIFY(cache.Patch(pic, Scribble(pic, r, seed++)));
    }
    ReducedPictureCache fresh;
    // A deep copy has a cache key of its own, and the fresh cache is empty, so its levels can only
    // come from the final pixels.
    const QImage copy = pic.copy();
    for (int k : {2, 4, 8, 16}) {
        const QImage patched = cache.Level(pic, k);
        const QImage scratch = fresh.Level(copy, k);
        // Two null images would compare equal, so a failed build has to be ruled out first.
        QVERIFY(!scratch.isNull());
        QCOMPARE(patched.size(), scratch.size());
        QVERIFY2(patched == scratch, qPrintable(QStringLiteral("level %1").arg(k)));
    }
}

void TestImageViewRepaint::copyOnWriteKeepsTheOriginalsCopies()
{
    const QImage original = Picture(QImage::Format_BGR888, QSize(400, 300));
    ReducedPictureCache cache;
    const QImage before2 = cache.Level(original, 2).copy();
    QImage copy = original.copy();
    // The alias is made while both pictures still hold the same pixels. Without it the copy would
    // be a stranger to the cache, and Patch would answer false.
    cache.Alias(original.cacheKey(), copy.cacheKey());
    QVERIFY(cache.Patch(copy, Scribble(copy, QRect(50, 50, 100, 80), 3)));
    // The original (kept by the undo history) still finds its own, unchanged copies.
    QCOMPARE(cache.Level(original, 2), before2);
    ReducedPictureCache fresh;
    QCOMPARE(cache.Level(copy, 2), fresh.Level(copy.copy(), 2));
    // Guards against a change too faint to show at level 2, which would make the check on the
    // original meaningless.
    QVERIFY(cache.Level(copy, 2) != before2);
}

void TestImageViewRepaint::patchWithoutEarlierCopiesAsksForAWholeBuild()
{
    QImage pic = Picture(QImage::Format_BGR888, QSize(200, 100));
    ReducedPictureCache cache;
    QVERIFY(!cache.Patch(pic, QRect(0, 0, 10, 10)));
    (void)cache.Level(pic, 2);
    // Same format and size as the known picture, so matching dimensions must not be enough for
    // Patch to accept it.
    const QImage other = Picture(QImage::Format_BGR888, QSize(200, 100));
    QVERIFY(!cache.Patch(other, QRect(0, 0, 10, 10))); // another picture altogether
    // Despite its name this is the left half of the picture, 100 x 100 out of 200 x 100, with data
    // of its own.
    QImage bigger = pic.copy(0, 0, 100, 100);
    QVERIFY(!cache.Patch(bigger, QRect(0, 0, 10, 10)));
}

void TestImageViewRepaint::partialRepaintEqualsWholePaint_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("percent"); // 0: fitted
    QTest::addColumn<QPoint>("scroll");
    // On the 401 x 301 surface the width decides: 2401 / 401 is about 6. The next two rows shrink
    // by about 3.7 and 1.75, so the fitted rows cover different reductions.
    QTest::newRow("24-bit fitted, shrunk by more than four")
        << QImage::Format_BGR888 << QSize(2401, 1603) << 0 << QPoint();
    QTest::newRow("32-bit fitted") << QImage::Format_ARGB32 << QSize(1500, 1100) << 0 << QPoint();
    QTest::newRow("shrunk by less than two") << QImage::Format_BGR888 << QSize(700, 500) << 0 << QPoint();
    QTest::newRow("24-bit at 30 %, scrolled")
        << QImage::Format_BGR888 << QSize(2401, 1603) << 30 << QPoint(200, 150);
    QTest::newRow("24-bit at 100 %, scrolled")
        << QImage::Format_BGR888 << QSize(900, 700) << 100 << QPoint(333, 222);
    QTest::newRow("32-bit at 800 %, scrolled")
        << QImage::Format_ARGB32 << QSize(900, 700) << 800 << QPoint(97, 61);
    // The width limits the enlargement to about 3.3, which makes the picture some 134 pixels high
    // and leaves bare bands above and below it.
    QTest::newRow("small picture enlarged to fit, centred")
        << QImage::Format_BGR888 << QSize(120, 40) << 0 << QPoint();
}

void TestImageViewRepaint::partialRepaintEqualsWholePaint()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    QFETCH(int, percent);
    QFETCH(QPoint, scroll);
    const QSize surface(401, 301);
    ViewFixture f(surface.width(), surface.height(), percent == 0);
    f.show(Picture(format, size));
    if (percent) {
        f.view->SetZoomPercent(percent);
        f.view->HorzScrollBar()->SetPosition(scroll.x());
        f.view->VertScrollBar()->SetPosition(scroll.y());
    }
    // Delivers paints still pending from the setup before the recorder exists, so they are not
    // counted against the first change.
    QCoreApplication::processEvents();
    PaintRecorder recorder(f.view->image);

    // Small changes all over: at the corners, the edges, the middle, and one out of sight.
    const int W = size.width(), H = size.height();
    const RectList changes{QRect(0, 0, 6, 6),
                           QRect(W - 5, H - 4, 5, 4),
                           QRect(W / 2, H / 2, 9, 3),
                           QRect(W / 3, 0, 2, H / 4),
                           QRect(scroll.x() + 40, scroll.y() + 30, 7, 7),
                           QRect(W - 1, H / 2, 1, 1)};
    int seed = 1;
    for (const QRect &r : changes) {
        const QRect touched = Scribble(f.view->Bitmap(), r, seed++);
        // Cleared for each change, since the limit below applies to one change and not to their
        // sum.
        recorder.painted = QRegion();
        f.view->PictureChanged(touched);
        // The limit is 401 * 301 / 4 = 30175 pixels. At 800 % a 7 x 7 change, grown to 13 x 13,
        // covers at most 104 x 104 = 10816. An area of zero passes too, as it must for a change
        // out of sight; a missed repaint is caught by the surface comparison further down.
        QCoreApplication::processEvents();
        // Only the part that shows the change is painted again.
        QVERIFY2(Area(recorder.painted) < qint64(surface.width()) * surface.height() / 4,
                 qPrintable(QStringLiteral("%1 pixels painted for %2 x %3")
                                .arg(Area(recorder.painted))
                                .arg(r.width())
                                .arg(r.height())));
    }

    // The same picture painted from scratch in a view of its own.
    ViewFixture g(surface.width(), surface.height(), percent == 0);
    g.show(f.view->Bitmap().copy());
    if (percent) {
        g.view->SetZoomPercent(percent);
        g.view->HorzScrollBar()->SetPosition(scroll.x());
        g.view->VertScrollBar()->SetPosition(scroll.y());
    }
    // Compared first, so that a different scroll position is not mistaken for a painting error.
    QCOMPARE(g.view->XScrollPos(), f.view->XScrollPos());
    QCOMPARE(g.view->YScrollPos(), f.view->YScrollPos());
    // This has to precede the DoPaint below, which would paint over any mistake left by the
    // partial repaints.
    QCOMPARE(f.view->SurfaceImage(), g.view->SurfaceImage());
    // And the view's own next whole paint agrees (its patched copies are right).
    f.view->DoPaint(nullptr);
    QCOMPARE(f.view->SurfaceImage(), g.view->SurfaceImage());
}

void TestImageViewRepaint::repaintingAPartWipesWhatAHostDrewThere()
{
    ViewFixture f(401, 301);
    f.show(Picture(QImage::Format_BGR888, QSize(1200, 900)));
    // A deep copy, so drawing on the canvas can't alter the expected image.
    const QImage clean = f.view->SurfaceImage().copy();
    {
        QPainter p(&f.view->Canvas());
        p.fillRect(QRect(100, 100, 50, 40), Qt::magenta);
    }
    QVERIFY(f.view->SurfaceImage() != clean);
    // The rectangle surrounds the magenta patch by 10 pixels at the sides and 5 above and below,
    // so pixels the host left alone must come out the same as well.
    f.view->RepaintSurfaceRect(QRect(90, 95, 70, 50));
    QCOMPARE(f.view->SurfaceImage(), clean);
}

void TestImageViewRepaint::unreportedChangeIsNotHiddenByAPatch()
{
    // A host that changes the picture without reporting it and then repaints the whole view
    // gets copies built afresh, so a later reported change shows both.
    ViewFixture f(401, 301);
    f.show(Picture(QImage::Format_BGR888, QSize(1600, 1200)));
    // The touched rectangle is dropped on purpose: the view is not told of this change.
    Scribble(f.view->Bitmap(), QRect(0, 0, 800, 600), 5);
    f.view->DoPaint(nullptr);
    // This change lies well clear of the first, so patching its rectangle alone could not bring
    // the first one into the reduced copies. No events are processed before the comparison, so the
    // surface must be up to date when the call returns.
    f.view->PictureChanged(Scribble(f.view->Bitmap(), QRect(1000, 900, 20, 20), 6));
    ViewFixture g(401, 301);
    g.show(f.view->Bitmap().copy());
    QCOMPARE(f.view->SurfaceImage(), g.view->SurfaceImage());
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestImageViewRepaint)
#include "tst_imageview_repaint.moc"
