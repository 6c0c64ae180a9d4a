// Fitting, painting, zoom and scrolling of the image view.
#include "tst_imageview_support.h"

#include <QSignalSpy>
#include <cmath>

// Checks how the image view lays out its surface and scroll bars, fits and paints a picture, zooms
// and scrolls. Tests build a ViewFixture from a surface size, with a false third argument when the
// picture should start at 100 % instead of fitted, then drive the view by method calls or
// synthetic events and compare state, signal counts or pixels of SurfaceImage. ZoomAmount is image
// pixels per surface pixel, so a smaller number means a larger picture. Qt Test runs a function
// once per row of its _data partner. Signal spies are attached after a picture is shown, so
// showing it is not counted.
class TestImageViewGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layoutGivesSurfaceTheRest();
    void fit_data();
    void fit();
    void fitDrawsOneToOneWithStripAtRightAndBottom();
    void wideImageIsCentredVertically();
    void zoomInStepsAndLimit();
    void zoomOutLimit();
    void zoomAboutCentre();
    void zoomAboutMouseKeepsPointUnderMouse();
    void wheelZooms_data();
    void wheelZooms();
    void zoomPercent_data();
    void zoomPercent();
    void scrollMethods();
    void scrollBarMovesPicture();
    void shrinkingAverages_data();
    void shrinkingAverages();
    void enlargingReplicates();
    void emptyImageDrawsNothing();
    void annotationIsDrawn();
};

void TestImageViewGeometry::layoutGivesSurfaceTheRest()
{
    ViewFixture f(401, 301);
    // The fixture takes the size of the surface, not of the view. The two bars add 18 pixels each,
    // so the whole comes to 419 × 319; its centre, (209, 159), is what zoomAboutCentre relies on.
    QCOMPARE(f.view->image->size(), QSize(401, 301));
    QCOMPARE(f.view->HorzScrollBar()->geometry(), QRect(0, 301, 401, 18));
    QCOMPARE(f.view->VertScrollBar()->geometry(), QRect(401, 0, 18, 301));
}

// The expected zoom is the larger of picture width / (surface width - 1) and picture height /
// (surface height - 1), so that both sides fit. For 50 × 20 in 201 × 201 that is the larger of 50
// / 200 and 20 / 200, or 0.25: fitting enlarges as well as shrinks.
void TestImageViewGeometry::fit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<double>("zoom");
    QTest::newRow("one pixel larger surface") << QSize(400, 300) << QSize(401, 301) << 1.0;
    QTest::newRow("wide picture fits by width") << QSize(1000, 100) << QSize(500, 500) << 1000.0 / 499;
    QTest::newRow("tall picture fits by height") << QSize(100, 1000) << QSize(500, 500) << 1000.0 / 499;
    QTest::newRow("small picture is enlarged") << QSize(50, 20) << QSize(201, 201) << 50.0 / 200;
}

void TestImageViewGeometry::fit()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, surface);
    QFETCH(double, zoom);
    ViewFixture f(surface.width(), surface.height());
    f.show(PatternImage(picture.width(), picture.height()));
    QCOMPARE(f.view->ZoomAmount(), zoom);
    // isHidden looks at the bar's own flag. A check with !isVisible would also pass when merely a
    // parent is not shown.
    QVERIFY(f.view->HorzScrollBar()->isHidden());
    QVERIFY(f.view->VertScrollBar()->isHidden());
}

void TestImageViewGeometry::fitDrawsOneToOneWithStripAtRightAndBottom()
{
    ViewFixture f(401, 301);
    const QImage pic = PatternImage(400, 300);
    f.show(pic);
    const QImage &canvas = f.view->SurfaceImage();
    const QRgb colour = f.view->Color().rgb();
    for (const QPoint p : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299), QPoint(123, 231)})
        QCOMPARE(canvas.pixel(p), pic.pixel(p));
    // The fit counts the surface one pixel smaller each way, so the picture covers columns 0 to
    // 399 and rows 0 to 299. Column 400 and row 300 keep the view's colour.
    for (int y = 0; y < 301; y += 50)
        QCOMPARE(canvas.pixel(400, y), colour);
    for (int x = 0; x < 401; x += 50)
        QCOMPARE(canvas.pixel(x, 300), colour);
}

void TestImageViewGeometry::wideImageIsCentredVertically()
{
    ViewFixture f(500, 500);
    const QRgb red = qRgb(255, 0, 0);
    f.show(UniformImage(1000, 100, red));
    const QImage &canvas = f.view->SurfaceImage();
    const QRgb colour = f.view->Color().rgb();
    // 100 rows at 1000/499 image pixels per surface pixel are 50 rows, centred at 225.
    QCOMPARE(canvas.pixel(250, 0), colour);
    QCOMPARE(canvas.pixel(250, 224), colour);
    QCOMPARE(canvas.pixel(250, 225), red);
    QCOMPARE(canvas.pixel(250, 274), red);
    QCOMPARE(canvas.pixel(250, 275), colour);
    QCOMPARE(canvas.pixel(250, 499), colour);
    // 1000 / (1000 / 499) gives 499 columns, 0 to 498, so the last column of the surface is not
    // covered.
    QCOMPARE(canvas.pixel(0, 250), red);
    QCOMPARE(canvas.pixel(498, 250), red);
    QCOMPARE(canvas.pixel(499, 250), colour);
}

void TestImageViewGeometry::zoomInStepsAndLimit()
{
    ViewFixture f(401, 301);
    f.show(PatternImage(400, 300));
    QSignalSpy zooms(f.view.get(), &TMyImageScrollBox::OnZoom);
    double expected = 1.0;
    for (int i = 0; i < 10; ++i) {
        f.view->zoomin(TMyImageScrollBox::CentreOfView, TMyImageScrollBox::CentreOfView, false);
        // The factor is the float 0.7f widened to double, about 0.699999988. QCOMPARE lets doubles
        // differ by only about one part in 10^12, so a plain 0.7 here would not match the view.
        expected *= 0.7f;
    }
    QCOMPARE(f.view->ZoomAmount(), expected);
    // 0.7^10 is about 0.02825, and 100 / 0.02825 rounds to 3540.
    QCOMPARE(f.view->ZoomPercent(), 3540.0);
    QCOMPARE(zooms.count(), 10);
    int allowed = 10;
    // A step is allowed while the current zoom is above 0.01, and may itself end below that. From
    // 0.0282 the zoom goes to 0.0198, 0.0138 and 0.0097, which makes 13 steps; the last 7 of the
    // 20 calls must change nothing and emit nothing.
    while (expected > 0.01) {
        expected *= 0.7f;
        ++allowed;
    }
    for (int i = 0; i < 10; ++i)
        f.view->zoomin(TMyImageScrollBox::CentreOfView, TMyImageScrollBox::CentreOfView, false);
    QCOMPARE(zooms.count(), allowed);
    QCOMPARE(f.view->ZoomAmount(), expected);
    QVERIFY(f.view->ZoomAmount() <= 0.01);
}

void TestImageViewGeometry::zoomOutLimit()
{
    ViewFixture f(401, 301, false);
    f.show(PatternImage(400, 300));
    QSignalSpy zooms(f.view.get(), &TMyImageScrollBox::OnZoom);
    // The limit here applies to the zoom a step would lead to, unlike zooming in, where the zoom
    // before the step decides. The remaining 8 of the 20 calls are refused without a signal.
    for (int i = 0; i < 20; ++i)
        f.view->zoomout(TMyImageScrollBox::CentreOfView, TMyImageScrollBox::CentreOfView, false);
    // 1 / 0.7^12 is about 72; one more step would pass 100 image pixels per surface pixel.
    QCOMPARE(zooms.count(), 12);
    QVERIFY(f.view->ZoomAmount() > 70 && f.view->ZoomAmount() < 75);
}

void TestImageViewGeometry::zoomAboutCentre()
{
    // A big picture at 100 %, not scrolled: the centre of the view (209, 159) is image point (209, 159).
    ViewFixture a(401, 301, false);
    a.show(PatternImage(2000, 2000));
    ViewFixture b(401, 301, false);
    b.show(PatternImage(2000, 2000));
    // One view works out the centre from CentreOfView, the other gets the same point spelled out.
    // Both must land on the same scroll position.
    a.view->zoomin(TMyImageScrollBox::CentreOfView, TMyImageScrollBox::CentreOfView, false);
    b.view->zoomin(209, 159, false);
    // New visible size 281 × 211: the point moves to the middle, 209 - 140 and 159 - 106.
    QCOMPARE(a.view->XScrollPos(), 69);
    QCOMPARE(a.view->YScrollPos(), 53);
    QCOMPARE(b.view->XScrollPos(), a.view->XScrollPos());
    QCOMPARE(b.view->YScrollPos(), a.view->YScrollPos());
    QCOMPARE(a.view->HorzScrollBar()->Position(), 69);
    QCOMPARE(a.view->VertScrollBar()->Position(), 53);
}

void TestImageViewGeometry::zoomAboutMouseKeepsPointUnderMouse()
{
    ViewFixture f(400, 300, false);
    f.show(PatternImage(3000, 3000));
    f.view->SetZoomPercent(50);
    f.view->HorzScrollBar()->SetPosition(700);
    f.view->VertScrollBar()->SetPosition(400);
    const QPoint mouse(300, 60);
    // At 50 % a surface pixel spans two image pixels, so the mouse is over about 700 + 2 × 300 =
    // 1300 and 400 + 2 × 60 = 520. The picture is large enough for that point to reach the middle
    // without the scroll position hitting an end.
    const QPoint before = f.view->ImagePoint(mouse.x(), mouse.y());
    f.view->zoomin(mouse.x(), mouse.y(), false);
    // The point that was under the mouse is now in the middle of the surface.
    const QPoint middle = f.view->ImagePoint(200, 150);
    QVERIFY2(std::abs(middle.x() - before.x()) <= 1 && std::abs(middle.y() - before.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                            .arg(middle.x())
                            .arg(middle.y())
                            .arg(before.x())
                            .arg(before.y())));
}

void TestImageViewGeometry::wheelZooms_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<double>("zoom");
    QTest::newRow("up") << 120 << false << double(0.7f);
    QTest::newRow("up with ctrl") << 120 << true << double(0.7f / 1.5f);
    QTest::newRow("down") << -120 << false << 1 / double(0.7f);
    QTest::newRow("down with ctrl") << -120 << true << 1 / double(0.7f / 1.5f);
}

void TestImageViewGeometry::wheelZooms()
{
    QFETCH(int, delta);
    QFETCH(bool, ctrl);
    QFETCH(double, zoom);
    ViewFixture f(401, 301, false);
    f.show(PatternImage(1000, 1000));
    Wheel(f.view.get(), QPoint(100, 100), delta, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(f.view->ZoomAmount(), zoom);
}

void TestImageViewGeometry::zoomPercent_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("zoom");
    QTest::newRow("200 %") << 200.0 << 0.5;
    QTest::newRow("25 %") << 25.0 << 4.0;
    QTest::newRow("zero is refused") << 0.0 << 1.0;
    QTest::newRow("negative is refused") << -50.0 << 1.0;
    // NaN compares false with everything, so a guard written as percent <= 0 would let it through.
    QTest::newRow("nan is refused") << double(NAN) << 1.0;
}

void TestImageViewGeometry::zoomPercent()
{
    QFETCH(double, percent);
    QFETCH(double, zoom);
    ViewFixture f(401, 301, false);
    f.show(PatternImage(800, 600));
    QSignalSpy zooms(f.view.get(), &TMyImageScrollBox::OnZoom);
    f.view->SetZoomPercent(percent);
    QCOMPARE(f.view->ZoomAmount(), zoom);
    // A refused percentage leaves the zoom at 1.0, and this then expects 100.
    QCOMPARE(f.view->ZoomPercent(), std::round(100 / zoom));
    // Setting the zoom by percentage is silent; OnZoom belongs to the zoom steps.
    QCOMPARE(zooms.count(), 0);
}

void TestImageViewGeometry::scrollMethods()
{
    ViewFixture f(401, 301, false);
    f.show(PatternImage(2000, 2000));
    TMyScrollBar *h = f.view->HorzScrollBar();
    TMyScrollBar *v = f.view->VertScrollBar();
    QVERIFY(h->isVisible() && v->isVisible());
    // The largest position puts the picture's last column at the right edge of the surface: 1599 +
    // 401 = 2000.
    QCOMPARE(h->Max(), 2000 - 401);
    QCOMPARE(v->Max(), 2000 - 301);
    QCOMPARE(h->LargeChange(), 80); // the visible share of the bar: 401 / 2000 × 401
    QCOMPARE(h->SmallChange(), 8);  // 401 div 50
    // The same rules for the height: 301 / 2000 × 301 is about 45.3, and 301 div 50 is 6.
    QCOMPARE(v->LargeChange(), 45);
    QCOMPARE(v->SmallChange(), 6);

    f.view->ScrollLeft(); // at the left edge already
    QCOMPARE(f.view->XScrollPos(), 0);
    f.view->ScrollRight();
    QCOMPARE(f.view->XScrollPos(), 8);
    f.view->ScrollLeft();
    QCOMPARE(f.view->XScrollPos(), 0);
    f.view->ScrollPgDn(); // one page is the 301 rows the surface shows, not the thumb's length
    QCOMPARE(f.view->YScrollPos(), 301);
    f.view->ScrollDown();
    QCOMPARE(f.view->YScrollPos(), 307);
    // 307 - 301 leaves 6, which is exactly one small step, so both calls together end at the top.
    f.view->ScrollPgUp();
    f.view->ScrollUp();
    QCOMPARE(f.view->YScrollPos(), 0);

    // From 1596 a step of 8 would reach 1604, past the maximum of 1599. The second call starts at
    // the end and must stay there.
    h->SetPosition(h->Max() - 3);
    f.view->ScrollRight(); // less than a step left: lands on the end
    QCOMPARE(f.view->XScrollPos(), h->Max());
    f.view->ScrollRight();
    QCOMPARE(f.view->XScrollPos(), h->Max());
}

void TestImageViewGeometry::scrollBarMovesPicture()
{
    ViewFixture f(401, 301, false);
    const QImage pic = PatternImage(2000, 2000);
    f.show(pic);
    f.view->HorzScrollBar()->SetPosition(300);
    f.view->VertScrollBar()->SetPosition(250);
    QCOMPARE(f.view->XScrollPos(), 300);
    QCOMPARE(f.view->YScrollPos(), 250);
    // At 100 % a surface pixel shows the image pixel at scroll position plus its own coordinates.
    // Checking the opposite corner too, 300 + 400 and 250 + 300, confirms the scale as well as the
    // offset.
    QCOMPARE(f.view->SurfaceImage().pixel(0, 0), pic.pixel(300, 250));
    QCOMPARE(f.view->SurfaceImage().pixel(400, 300), pic.pixel(700, 550));
}

// A percent of 0 means the fitted view. There the zoom is the larger of 2400 / 400 = 6 and 1600 /
// 300 = 5.33; the other rows give zooms of 2, 3.33 and 1.43, so whole and fractional ratios are
// both covered.
void TestImageViewGeometry::shrinkingAverages_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("percent");
    QTest::newRow("24-bit at fit") << QImage::Format_BGR888 << 0;
    QTest::newRow("32-bit at fit") << QImage::Format_ARGB32 << 0;
    QTest::newRow("24-bit at 50 %") << QImage::Format_BGR888 << 50;
    QTest::newRow("24-bit at 30 %") << QImage::Format_BGR888 << 30;
    QTest::newRow("32-bit at 70 %") << QImage::Format_ARGB32 << 70;
}

void TestImageViewGeometry::shrinkingAverages()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, percent);
    // One-pixel black and white checks: any sampling without averaging shows black or white.
    QImage checks(2400, 1600, format);
    // qRgb sets alpha to 255, so the 32-bit picture is opaque and its checks are as black and
    // white as the 24-bit ones.
    for (int y = 0; y < checks.height(); ++y)
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ViewFixture f(401, 301, percent == 0);
    f.show(checks);
    if (percent)
        f.view->SetZoomPercent(percent);
    for (int i = 0; i < 2; ++i) { // the second paint comes from the reduced copies kept by the first
        f.view->DoPaint(nullptr);
        const QImage &canvas = f.view->SurfaceImage();
        // An area average over at most 1.5 × 1.5 checks stays within 20 of the middle gray;
        // sampling (nearest or bilinear) reaches black or white somewhere along a row.
        for (int x = 10; x < 390; ++x) {
            // The fitted picture is about 267 rows high and centred, so row 150 and columns 10 to
            // 389 lie well inside it. The margins, painted in the view's colour, stay out of the
            // check.
            const QRgb c = canvas.pixel(x, 150);
            QVERIFY2(std::abs(qRed(c) - 128) <= 30 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c),
                     qPrintable(QStringLiteral("%1 at %2").arg(c, 0, 16).arg(x)));
        }
    }
}

void TestImageViewGeometry::enlargingReplicates()
{
    QImage checks(300, 300, QImage::Format_BGR888);
    for (int y = 0; y < checks.height(); ++y)
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ViewFixture f(401, 301, false);
    f.show(checks);
    // This is 0.125 image pixels per surface pixel: an image pixel becomes a block 8 wide, and the
    // surface shows about 50 of them in a row.
    f.view->SetZoomPercent(800);
    f.view->HorzScrollBar()->SetPosition(100);
    const QImage &canvas = f.view->SurfaceImage();
    // Only the picture's own colours, in blocks of about 401 / 51 pixels: no blending.
    int changes = 0;
    for (int x = 0; x < 401; ++x) {
        const QRgb c = canvas.pixel(x, 150);
        QVERIFY(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
        // Neighbouring checks differ in colour, so a block edge is one change. Column 0 has no
        // left neighbour to compare with. The range of 48 to 52 leaves room for where the first
        // and last blocks are cut.
        if (x > 0 && c != canvas.pixel(x - 1, 150))
            ++changes;
    }
    QVERIFY2(changes >= 48 && changes <= 52, qPrintable(QString::number(changes)));
}

void TestImageViewGeometry::emptyImageDrawsNothing()
{
    ViewFixture f(200, 100);
    QSignalSpy paints(f.view.get(), &TMyImageScrollBox::OnPaint);
    // No picture has been shown. Painting, zoom steps and a press must all leave the zoom at 1.0
    // and emit no OnPaint.
    f.view->DoPaint(nullptr);
    f.view->zoomin(10, 10, false);
    f.view->zoomout(10, 10, false);
    Press(f.view->image, Qt::LeftButton, QPoint(5, 5));
    QCOMPARE(paints.count(), 0);
    QCOMPARE(f.view->ZoomAmount(), 1.0);
    QVERIFY(f.view->IsEmptyImage());
    QVERIFY(f.view->Empty());
}

void TestImageViewGeometry::annotationIsDrawn()
{
    ViewFixture f(401, 301);
    const QRgb white = qRgb(255, 255, 255);
    f.show(UniformImage(400, 300, white));
    // The corner is plain white beforehand, so gray or lime found there later comes from the
    // annotation.
    QCOMPARE(f.view->SurfaceImage().pixel(15, 15), white);
    f.view->SetAnnotation(QStringLiteral("MMMM"));
    // Attached after SetAnnotation, so that only the explicit DoPaint below is counted.
    QSignalSpy paints(f.view.get(), &TMyImageScrollBox::OnPaint);
    f.view->DoPaint(f.view->image);
    QCOMPARE(paints.count(), 1);
    // DoPaint's argument comes back as the first argument of the signal.
    QCOMPARE(paints.first().first().value<QObject *>(), static_cast<QObject *>(f.view->image));
    bool gray = false, lime = false;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 40; ++x) {
            const QRgb p = f.view->SurfaceImage().pixel(x, y);
            // Gray has to match exactly in at least one pixel, while lime is given some room for
            // smoothed glyph edges. White does not pass as lime, because its red and blue are 255.
            gray |= p == QColor(Qt::gray).rgb();
            lime |= qGreen(p) > 200 && qRed(p) < 80 && qBlue(p) < 80;
        }
    QVERIFY(gray);
    QVERIFY(lime);
}

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included after the class for
// its meta-object to be compiled.
QTEST_MAIN(TestImageViewGeometry)
#include "tst_imageview_geometry.moc"
