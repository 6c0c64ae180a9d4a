#include "TestImages.h"
#include "imaging/pixels/KernelFilters.h"
#include "imaging/pixels/Transforms.h"

#include <QRandomGenerator>
#include <QtTest>
#include <limits>

static QImage Gray(int w, int h, int v, QImage::Format f = QImage::Format_BGR888)
{
    return FilledImage(w, h, qRgb(v, v, v), f);
}

static QImage Random(int w, int h, quint32 seed, QImage::Format f = QImage::Format_BGR888)
{
    return RandomImage(w, h, seed, f);
}

// (30 R + 59 G + 11 B) / 100 to the nearest integer, halves to even, in integers only.
static int ExactLuma(int r, int g, int b)
{
    const int v = 30 * r + 59 * g + 11 * b;
    const int q = v / 100, rest = v % 100;
    return rest > 50 || (rest == 50 && q % 2 == 1) ? q + 1 : q;
}

static int Luma(QRgb p)
{
    return ExactLuma(qRed(p), qGreen(p), qBlue(p));
}

// Median by brute force: sort the window's luminances; the colour is that of the last pixel
// with the median luminance in the order the rule adds pixels (initial window row by row, then
// column by column with rows top to bottom).
static QImage NaiveMedian(const QImage &src, int a, int b)
{
    const int hx = a - 1, hy = b - 1;
    const int w = src.width(), h = src.height();
    QImage out(src.size(), QImage::Format_BGR888);
    auto px = [&](int x, int y) { return src.rect().contains(x, y) ? src.pixel(x, y) : qRgb(0, 0, 0); };
    for (int r = 0; r < h; ++r) {
        std::map<int, QRgb> last; // luminance -> last added colour
        for (int y = r - hy; y <= r + hy; ++y)
            for (int x = -hx; x <= hx; ++x)
                last[Luma(px(x, y))] = px(x, y);
        for (int c = 0; c < w; ++c) {
            if (c > 0)
                for (int y = r - hy; y <= r + hy; ++y)
                    last[Luma(px(c + hx, y))] = px(c + hx, y);
            std::vector<int> lums;
            for (int y = r - hy; y <= r + hy; ++y)
                for (int x = c - hx; x <= c + hx; ++x)
                    lums.push_back(Luma(px(x, y)));
            std::sort(lums.begin(), lums.end());
            out.setPixel(c, r, last[lums[(lums.size() - 1) / 2]]);
        }
    }
    return out;
}

class TestTransforms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void medianLuminanceOfEveryColour()
    {
        QCOMPARE(MedianLuminance(31, 131, 81), 96); // exactly 95.5: to the even 96
        QCOMPARE(MedianLuminance(255, 255, 255), 255);
        QCOMPARE(MedianLuminance(0, 0, 0), 0);
        long long wrong = 0, halves = 0;
        QString first;
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; ++b) {
                    const int expected = ExactLuma(r, g, b);
                    halves += (30 * r + 59 * g + 11 * b) % 100 == 50;
                    if (MedianLuminance(r, g, b) != expected && wrong++ == 0)
                        first = QString("(%1, %2, %3): %4 instead of %5")
                                    .arg(r)
                                    .arg(g)
                                    .arg(b)
                                    .arg(MedianLuminance(r, g, b))
                                    .arg(expected);
                }
        QVERIFY2(wrong == 0, qPrintable(QString("%1 colours off, first %2").arg(wrong).arg(first)));
        QVERIFY(halves > 100000); // the exact halves were all among them
    }

    void medianPicksByExactLuminance()
    {
        // a = 2, b = 1: a 3 x 1 window. X = (31, 131, 81) has luminance 95.5, which is 96; a
        // luminance of 95 would make X the median of the window around column 1 instead of B.
        QImage src(3, 1, QImage::Format_BGR888);
        src.setPixel(0, 0, qRgb(95, 95, 95));  // A, 95
        src.setPixel(1, 0, qRgb(31, 131, 81)); // X, 96
        src.setPixel(2, 0, qRgb(96, 96, 96));  // B, 96
        const QImage out = MedianBitmap(src, 2, 1);
        QCOMPARE(out.pixel(0, 0), qRgb(95, 95, 95)); // black, A, X: 95
        QCOMPARE(out.pixel(1, 0), qRgb(96, 96, 96)); // A, X, B: 96, the last added is B
        QCOMPARE(out.pixel(2, 0), qRgb(96, 96, 96)); // X, B, black: 96, still B
    }

    void medianIdentity()
    {
        const QImage src = Random(7, 5, 1);
        QCOMPARE(MedianBitmap(src, 1, 1), src);
        QCOMPARE(MedianBitmap(src, 0, -4), src);
        QCOMPARE(MedianBitmap(src, 1, 1).format(), QImage::Format_BGR888);
    }

    void medianMatchesBruteForce_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::newRow("3x3 window") << 9 << 7 << 2 << 2;
        QTest::newRow("5x3 window") << 11 << 6 << 3 << 2;
        QTest::newRow("window larger than picture") << 3 << 2 << 4 << 5;
        QTest::newRow("1 pixel") << 1 << 1 << 2 << 2;
        // around the reach at which every median is black
        QTest::newRow("reach one short of the width") << 5 << 6 << 5 << 2;
        QTest::newRow("reach as wide as the picture") << 5 << 6 << 6 << 1;
        QTest::newRow("reach one short of the height") << 6 << 4 << 2 << 4;
        QTest::newRow("reach as high as the picture") << 6 << 4 << 1 << 5;
    }
    void medianMatchesBruteForce()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, a);
        QFETCH(int, b);
        // few distinct grey-ish levels so that equal luminances with different colours occur
        QRandomGenerator rng(quint32(w * 31 + a));
        QImage src(w, h, QImage::Format_BGR888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = int(rng.bounded(4)) * 60;
                src.setPixel(x, y, rng.bounded(2) ? qRgb(v, v, v) : qRgb(v + 1, v, v - (v ? 3 : 0)));
            }
        const QImage src2 = src.copy();
        QCOMPARE(MedianBitmap(src, a, b), NaiveMedian(src, a, b));
        QCOMPARE(src, src2); // source untouched
    }

    void hugeSettingsDoNotExplode()
    {
        const QImage src = Random(4, 3, 8);
        QImage black(4, 3, QImage::Format_BGR888);
        black.fill(QColor(0, 0, 0));
        QCOMPARE(MedianBitmap(src, 1000000, 1000000), black); // nearly every window pixel is outside
        QCOMPARE(MedianBitmap(src, 1, 1000000), black);
        constexpr int most = std::numeric_limits<int>::max();
        QCOMPARE(MedianBitmap(src, most, most), black);
        QCOMPARE(MedianBitmap(src, most, 1), black);
        QCOMPARE(MedianBitmap(src, std::numeric_limits<int>::min(), 1), src); // taken as 1
        // one block covering everything: the picture's mean everywhere
        int sum[3] = {0, 0, 0};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                sum[0] += qRed(src.pixel(x, y));
                sum[1] += qGreen(src.pixel(x, y));
                sum[2] += qBlue(src.pixel(x, y));
            }
        const QImage big = PixelateBitmap(src, 1 << 30);
        QCOMPARE(big.pixel(3, 2), qRgb(sum[0] / 12, sum[1] / 12, sum[2] / 12));
        QCOMPARE(big.pixel(0, 0), big.pixel(3, 2));
        QCOMPARE(PosterizeBitmap(src, 1 << 30), black); // round(v / s) = 0
        QVERIFY(MedianBitmap(QImage(), 3, 3).isNull());
    }

    void medianBorderDarkens()
    {
        const QImage out = MedianBitmap(Gray(5, 5, 200), 2, 2);
        QCOMPARE(out.pixel(0, 0), qRgb(0, 0, 0)); // 5 of 9 are outside: black
        QCOMPARE(out.pixel(2, 2), qRgb(200, 200, 200));
        QCOMPARE(out.pixel(2, 0), qRgb(200, 200, 200)); // 3 outside, 6 inside
    }

    void medianTakesLastAddedColour()
    {
        // 3x1 window (a = 2, b = 1) along one row: [red-ish, green-ish, X] with equal luminance.
        // Both (255,0,0)-like colours chosen to have the same Y: (10,0,0) Y=3, (0,5,0) Y=3.
        QImage src(3, 1, QImage::Format_BGR888);
        src.setPixel(0, 0, qRgb(10, 0, 0));
        src.setPixel(1, 0, qRgb(0, 5, 0));
        src.setPixel(2, 0, qRgb(10, 0, 0));
        // column 0: window -1..1 = black, A, B -> median Y=3, last added with Y 3 is B.
        const QImage out = MedianBitmap(src, 2, 1);
        QCOMPARE(out.pixel(0, 0), qRgb(0, 5, 0));
        // column 1 adds pixel 2 (A colour) -> A
        QCOMPARE(out.pixel(1, 0), qRgb(10, 0, 0));
        // column 2 adds outside black; median Y 3 keeps the last added colour A
        QCOMPARE(out.pixel(2, 0), qRgb(10, 0, 0));
    }

    void pixelate()
    {
        QVERIFY(PixelateBitmap(Random(5, 5, 2), 2).isNull());
        QVERIFY(PixelateBitmap(QImage(), 5).isNull());
        // box 3 on 4 wide: block 0 averages columns 0..3 (reaches column 3); block at 3 is skipped.
        QImage src(4, 1, QImage::Format_BGR888);
        const int v[4] = {10, 20, 30, 45};
        for (int x = 0; x < 4; ++x)
            src.setPixel(x, 0, qRgb(v[x], 0, 255 - v[x]));
        const QImage out = PixelateBitmap(src, 3);
        for (int x = 0; x < 4; ++x)
            QCOMPARE(out.pixel(x, 0), qRgb(105 / 4, 0, (1020 - 105) / 4));
        // overlap: on a 7-wide picture block 0 covers 0..3 and block 3 covers 3..6 (later wins)
        QImage row(7, 1, QImage::Format_BGR888);
        for (int x = 0; x < 7; ++x)
            row.setPixel(x, 0, qRgb(x * 10, x * 10, x * 10));
        const QImage o2 = PixelateBitmap(row, 3);
        QCOMPARE(qRed(o2.pixel(0, 0)), 15);                      // (0+10+20+30)/4
        QCOMPARE(qRed(o2.pixel(3, 0)), (30 + 40 + 50 + 60) / 4); // second block wins
        QCOMPARE(qRed(o2.pixel(6, 0)), 45);
        // narrow block (width < 3 columns) stays as it was
        QImage five(5, 1, QImage::Format_BGR888);
        for (int x = 0; x < 5; ++x)
            five.setPixel(x, 0, qRgb(x * 40, 0, 0));
        const QImage o3 = PixelateBitmap(five, 3);
        QCOMPARE(qRed(o3.pixel(3, 0)), (0 + 40 + 80 + 120) / 4);
        QCOMPARE(qRed(o3.pixel(4, 0)), 160);
    }

    void posterize_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("249") << 100 << 249 << 200;
        QTest::newRow("250 half to even") << 100 << 250 << 200;
        QTest::newRow("251 limited") << 100 << 251 << 255;
        QTest::newRow("150 half to even") << 100 << 150 << 200;
        QTest::newRow("50 half to even") << 100 << 50 << 0;
        QTest::newRow("step 3") << 3 << 4 << 3;
        QTest::newRow("step 200") << 200 << 100 << 0;
        QTest::newRow("step 0 unchanged") << 0 << 77 << 77;
    }
    void posterize()
    {
        QFETCH(int, step);
        QFETCH(int, in);
        QFETCH(int, out);
        QImage src(2, 2, QImage::Format_ARGB32);
        src.fill(qRgb(in, in, 0));
        const QImage res = PosterizeBitmap(src, step);
        QCOMPARE(res.format(), QImage::Format_BGR888);
        QCOMPARE(qRed(res.pixel(1, 1)), out);
        QCOMPARE(qBlue(res.pixel(1, 1)), 0);
    }

    void flip()
    {
        const QImage src = Random(5, 4, 3);
        QImage img = src.copy();
        FlipImage(img);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(img.pixel(x, y), src.pixel(4 - x, y));
        FlipImage(img);
        QCOMPARE(img, src);
        // selection (1,1) 3x2: only that area mirrors
        QImage part = src.copy();
        FlipImage(part, QRect(1, 1, 3, 2));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const bool in = x >= 1 && x < 4 && y >= 1 && y < 3;
                QCOMPARE(part.pixel(x, y), in ? src.pixel(1 + (3 - 1 - (x - 1)), y) : src.pixel(x, y));
            }
        FlipImage(part, QRect(1, 1, 3, 2));
        QCOMPARE(part, src);
        QImage out = src.copy();
        FlipImage(out, QRect(3, -2, 10, 10)); // limited to columns 3..4, rows 0..3
        QCOMPARE(out.pixel(3, 0), src.pixel(4, 0));
        QCOMPARE(out.pixel(2, 0), src.pixel(2, 0));
        QImage empty;
        FlipImage(empty);
    }

    void rotate()
    {
        const QImage src = Random(4, 3, 5, QImage::Format_ARGB32);
        QImage l = src.copy();
        RotateLeft(l);
        QCOMPARE(l.size(), QSize(3, 4));
        QCOMPARE(l.pixel(0, 0), src.pixel(3, 0)); // top-right corner goes to top-left
        QCOMPARE(l.pixel(0, 3), src.pixel(0, 0)); // top-left goes to bottom-left
        QImage r = src.copy();
        RotateRight(r);
        QCOMPARE(r.pixel(2, 0), src.pixel(0, 0)); // top-left goes to top-right
        QCOMPARE(r.pixel(0, 0), src.pixel(0, 2)); // bottom-left goes to top-left
        QImage four = src.copy();
        for (int i = 0; i < 4; ++i)
            RotateLeft(four);
        QCOMPARE(four, src);
        RotateLeft(l);
        RotateRight(l);
        RotateRight(l);
        QCOMPARE(l, src);
        QImage same = src.copy();
        RotateBitmap(same, 45);
        QCOMPARE(same, src);
        QImage one = Gray(1, 1, 3);
        RotateLeft(one);
        QCOMPARE(one.size(), QSize(1, 1));
    }

    void sharpenMoreOnSelectionSeesNeighbours()
    {
        // Bright left half, dark right half; selection = the dark column next to the edge.
        QImage src = Gray(10, 6, 40);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 5; ++x)
                src.setPixel(x, y, qRgb(220, 220, 220));
        QImage img = src.copy();
        QVERIFY(SharpenMorePicture(img, QRect(5, 0, 2, 6)));
        QCOMPARE(img.format(), QImage::Format_BGR888);
        TUnsharpMaskFilter f;
        f.SetRadius(3.0f);
        QImage whole;
        QVERIFY(f.Apply(whole, src));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool in = x == 5 || x == 6;
                QCOMPARE(img.pixel(x, y), in ? whole.pixel(x, y) : src.pixel(x, y));
            }
        QVERIFY(qRed(img.pixel(5, 2)) < 40); // undershoot next to the bright edge
    }

    void smoothWholePicture()
    {
        QImage img = Gray(4, 4, 100);
        QVERIFY(SmoothPicture(img));
        QCOMPARE(img, Gray(4, 4, 91));
        QImage sharp = Gray(4, 4, 100);
        QVERIFY(SharpenPicture(sharp));
        QCOMPARE(sharp, Gray(4, 4, 100));
        QImage empty;
        QVERIFY(!SmoothPicture(empty));
        QImage outside = Gray(4, 4, 100);
        QVERIFY(!SmoothPicture(outside, QRect(10, 10, 3, 3)));
        QCOMPARE(outside, Gray(4, 4, 100));
    }
};

QTEST_GUILESS_MAIN(TestTransforms)
#include "tst_transforms.moc"
