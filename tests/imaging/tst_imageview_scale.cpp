// The image view on screens scaled by 1, 1.5 and 2 (the suite runs once on each): a picture
// shown reduced is averaged down to the screen's own pixels, zoom stays in surface pixels.
#include "tst_imageview_support.h"

#include <QPixmap>

class TestImageViewScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void canvasHoldsDevicePixels();
    void fittedPictureKeepsDetailTheScreenCanShow();
    void fullSizeCoversRatioSquaredDevicePixels();
    void partialRepaintEqualsWholePaint_data();
    void partialRepaintEqualsWholePaint();
};

namespace
{

// What the surface puts on the screen, as a 32-bit picture in device pixels.
QImage Grabbed(ImageViewSurface *surface)
{
    return surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Columns two pixels wide, black and white in turn, so that a reduction by two shows one-pixel
// stripes and a reduction by four a flat grey.
QImage Stripes(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return img;
}

// Averaged over k × k blocks, rounded to nearest.
QRgb BlockAverage(const QImage &img, int x, int y, int k)
{
    int r = 0, g = 0, b = 0;
    for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx) {
            const QRgb p = img.pixel(x * k + dx, y * k + dy);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    const int n = k * k;
    return qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
}

} // namespace

void TestImageViewScale::canvasHoldsDevicePixels()
{
    ViewFixture f(401, 301);
    f.show(PatternImage(400, 300));
    const double ratio = f.view->image->devicePixelRatioF();
    const QImage &canvas = f.view->SurfaceImage();
    QCOMPARE(canvas.devicePixelRatio(), ratio);
    QCOMPARE(canvas.size(), QSize(qRound(401 * ratio), qRound(301 * ratio)));
    // The surface shows the canvas pixel for pixel.
    const QImage shown = Grabbed(f.view->image);
    QCOMPARE(shown.size(), canvas.size());
    QCOMPARE(shown, canvas.convertToFormat(QImage::Format_RGB32));
}

void TestImageViewScale::fittedPictureKeepsDetailTheScreenCanShow()
{
    const double ratio = qApp->devicePixelRatio();
    if (ratio != 1.0 && ratio != 2.0)
        QSKIP("whole reductions only");
    // Fitted, the picture takes 400 × 300 surface pixels: 1600 / 400 = 4 picture pixels to each.
    ViewFixture f(401, 301);
    const QImage pic = Stripes(1600, 1200);
    f.show(pic);
    QCOMPARE(f.view->PaintedSurfaceRect(), QRect(0, 0, 400, 300));
    const int k = int(4 / ratio);
    const QImage shown = Grabbed(f.view->image);
    const int w = 400 * int(ratio), h = 300 * int(ratio);
    for (int y = 0; y < h; y += 37)
        for (int x = 0; x < w; ++x)
            QCOMPARE(shown.pixel(x, y), BlockAverage(pic, x, y, k));
    // At scale 2 the stripes stay; at scale 1 they blend to grey.
    const int contrast = qAbs(qGray(shown.pixel(10, 10)) - qGray(shown.pixel(11, 10)));
    QCOMPARE(contrast > 200, ratio == 2.0);
}

void TestImageViewScale::fullSizeCoversRatioSquaredDevicePixels()
{
    const double ratio = qApp->devicePixelRatio();
    if (ratio != 1.0 && ratio != 2.0)
        QSKIP("whole ratios only");
    ViewFixture f(401, 301, false);
    const QImage pic = PatternImage(300, 200);
    f.show(pic);
    f.view->SetZoomPercent(100);
    QCOMPARE(f.view->ZoomPercent(), 100.0);
    const QRect on = f.view->PaintedSurfaceRect();
    QCOMPARE(on.size(), QSize(300, 200));
    const QImage shown = Grabbed(f.view->image);
    const int r = int(ratio);
    for (const QPoint p : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199), QPoint(123, 77)})
        for (int dy = 0; dy < r; ++dy)
            for (int dx = 0; dx < r; ++dx)
                QCOMPARE(shown.pixel((on.x() + p.x()) * r + dx, (on.y() + p.y()) * r + dy),
                         pic.pixel(p) | 0xff000000u);
}

void TestImageViewScale::partialRepaintEqualsWholePaint_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("reduced") << QSize(900, 500);
    QTest::newRow("enlarged with margins") << QSize(120, 50);
}

void TestImageViewScale::partialRepaintEqualsWholePaint()
{
    QFETCH(QSize, picture);
    ViewFixture f(301, 201);
    ViewFixture g(301, 201);
    f.show(PatternImage(picture.width(), picture.height()));
    // A change in place, painted again only where it shows, against a whole paint of the result.
    const QRect changed(picture.width() / 7, picture.height() / 5, picture.width() / 9, picture.height() / 8);
    QImage &bitmap = f.view->Bitmap();
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x)
            bitmap.setPixel(x, y, qRgb(0, 0, 255));
    f.view->PictureChanged(changed);
    g.show(f.view->Bitmap());
    QCOMPARE(f.view->SurfaceImage(), g.view->SurfaceImage());
}

QTEST_MAIN(TestImageViewScale)
#include "tst_imageview_scale.moc"
