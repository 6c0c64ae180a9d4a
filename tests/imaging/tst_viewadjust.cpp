/*
 * Checks the rounding helpers and the picture adjustments built for the view: brightness,
 * contrast, sharpening, smoothing and Gaussian blur. Small generated pictures go through an
 * adjustment and the resulting pixels are compared with worked numbers. For the blur, they are
 * compared with a slow reference written here, which takes its weights from the same
 * BuildBlurKernel as the tests of the real one. The reference therefore checks how the weights are
 * applied, while the kernel has its own test for length and matching ends. Adjustments work in
 * place, except sharpening, which writes to a second picture.
 */
#include "imaging/pixels/GBlur.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/ViewAdjustments.h"

#include "base/NembrelError.h"

#include <QRandomGenerator>
#include <QtTest>
#include <limits>

// With a width or height of 0 the result is a null QImage, which the "empty" row of the sharpen
// errors relies on.
static QImage Gray24(int w, int h, int v)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(qRgb(v, v, v));
    return img;
}

// The seed fixes the sequence, so a failing picture can be made again. Just the w * 3 pixel bytes
// of a line are set, not its padding.
static QImage Random24(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            img.scanLine(y)[x] = uchar(rng.bounded(256));
    return img;
}

// Plain one-line-at-a-time blur, as the rule reads.
static void NaiveBlurLine(std::vector<uint8_t *> px, const TBlurKernel &k)
{
    const int n = int(px.size());
    // Results are collected apart and copied back at the end, because later pixels still need the
    // unblurred values of their neighbours.
    std::vector<uint8_t> out(size_t(n) * 3);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            // Weights run from -size to +size, stored from index 0. Positions past an end use the
            // end pixel: with n = 5 and i = 0, j = 2 gives -2, read as 0.
            for (int j = -k.size; j <= k.size; ++j)
                s += double(k.weights[size_t(j + k.size)]) * px[size_t(std::clamp(i - j, 0, n - 1))][c];
            // The conversion drops the fraction, so 99.9 becomes 99. Rounding here would no longer
            // match GBlur byte for byte.
            out[size_t(i) * 3 + c] = uint8_t(std::clamp(s, 0.0, 255.0));
        }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            px[size_t(i)][c] = out[size_t(i) * 3 + c];
}

// Rows first, then columns on the row results, which are already cut to whole bytes. That loss
// between the passes makes their order part of the expected result.
static void NaiveGBlur(QImage &img, float radius)
{
    const TBlurKernel k = BuildBlurKernel(radius);
    for (int y = 0; y < img.height(); ++y) {
        std::vector<uint8_t *> line;
        for (int x = 0; x < img.width(); ++x)
            line.push_back(img.scanLine(y) + x * 3);
        NaiveBlurLine(line, k);
    }
    for (int x = 0; x < img.width(); ++x) {
        std::vector<uint8_t *> col;
        for (int y = 0; y < img.height(); ++y)
            col.push_back(img.scanLine(y) + x * 3);
        NaiveBlurLine(col, k);
    }
}

class TestViewAdjust : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mulDivRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("expected");
        // 25 * 2 / 100 is exactly 0.5 and goes to 1, its negative to -1. A tie moves away from
        // zero, unlike in RoundHalfEven below.
        QTest::newRow("0.5") << 25 << 2 << 100 << 1;
        QTest::newRow("-0.5") << 25 << -2 << 100 << -1;
        QTest::newRow("1.5") << 3 << 1 << 2 << 2;
        QTest::newRow("2.5") << 5 << 1 << 2 << 3;
        QTest::newRow("0.49") << 49 << 1 << 100 << 0;
        // 5 / -2 is -2.5, so the sign of the divisor counts too and the result is -3.
        QTest::newRow("neg divisor") << 5 << 1 << -2 << -3;
        // A zero divisor gives -1 instead of a division fault, so a caller cannot tell it from a
        // true -1.
        QTest::newRow("by zero") << 5 << 1 << 0 << -1;
    }
    void mulDivRoundsHalfAwayFromZero()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, expected);
        QCOMPARE(MulDiv(a, b, c), expected);
    }

    void roundHalfEven()
    {
        // Ties go to the even neighbour, 2.5 to 2 but 3.5 to 4; 2.51 is no tie and rounds up as
        // usual.
        QCOMPARE(RoundHalfEven(2.5), 2);
        QCOMPARE(RoundHalfEven(3.5), 4);
        QCOMPARE(RoundHalfEven(-2.5), -2);
        QCOMPARE(RoundHalfEven(2.51), 3);
    }

    void brightnessAndContrast_data()
    {
        QTest::addColumn<bool>("brightness");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // Brightness adds n percent of the level itself: 250 * 2 / 100 = 5 gives 255, and 25 gets
        // 0.5, rounded to 1. Black has nothing to scale and stays 0.
        QTest::newRow("bright 250 up") << true << 2 << 250 << 255;
        QTest::newRow("bright 25 up") << true << 2 << 25 << 26;
        QTest::newRow("bright 25 down") << true << -2 << 25 << 24;
        QTest::newRow("bright 0") << true << 2 << 0 << 0;
        QTest::newRow("bright 100 up") << true << 2 << 100 << 102;
        // Contrast scales the distance from 127, which therefore never moves. 227 is 100 away and
        // gains 2; 128 is 1 away and its 0.02 rounds to 0.
        QTest::newRow("contrast 127") << false << 2 << 127 << 127;
        QTest::newRow("contrast 128") << false << 2 << 128 << 128;
        QTest::newRow("contrast 227") << false << 2 << 227 << 229;
        QTest::newRow("contrast 27") << false << 2 << 27 << 25;
        QTest::newRow("contrast 227 down") << false << -2 << 227 << 225;
        QTest::newRow("contrast 27 down") << false << -2 << 27 << 29;
        QTest::newRow("contrast 0") << false << 2 << 0 << 0; // 127*2/100 = 2.54 -> 3, 0 - 3 clamps
        // 128 * 2 / 100 = 2.56 rounds to 3, and 258 is clamped to 255.
        QTest::newRow("contrast 255") << false << 2 << 255 << 255;
        // the whole range of n: at the limits every level is where it can go furthest
        constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
        QTest::newRow("bright 1 by most") << true << most << 1 << 255;
        QTest::newRow("bright 0 by most") << true << most << 0 << 0;
        QTest::newRow("bright 1 by 25500") << true << 25500 << 1 << 255;
        QTest::newRow("bright 1 by 25499") << true << 25499 << 1 << 255; // 1 + round(254.99), clamped
        // 255 times the smallest int does not fit in 32 bits, so this row fails if the product is
        // formed in plain int and wraps.
        QTest::newRow("bright 255 by least") << true << least << 255 << 0;
        QTest::newRow("bright 255 by -100") << true << -100 << 255 << 0;
        QTest::newRow("bright 255 by -99") << true << -99 << 255 << 3; // 255 - 252.45
        QTest::newRow("contrast 128 by most") << false << most << 128 << 255;
        QTest::newRow("contrast 126 by most") << false << most << 126 << 0;
        QTest::newRow("contrast 127 by most") << false << most << 127 << 127;
        QTest::newRow("contrast 255 by least") << false << least << 255 << 127; // flat grey
        QTest::newRow("contrast 0 by least") << false << least << 0 << 127;
        QTest::newRow("contrast 255 by -100") << false << -100 << 255 << 127;
        // At -100 every level has reached 127. Going on to -150 would take 192 from 255 and give
        // 63, with dark and light exchanged, so lower values act like -100.
        QTest::newRow("contrast 255 by -150") << false << -150 << 255 << 127; // not a negative
    }
    void brightnessAndContrast()
    {
        QFETCH(bool, brightness);
        QFETCH(int, n);
        QFETCH(int, in);
        QFETCH(int, out);
        QImage img(2, 1, QImage::Format_ARGB32);
        // Red and blue carry the level under test and green a fixed 7. Reading red from the second
        // pixel and blue from the first covers both channels and more than the first pixel.
        img.fill(qRgba(in, 7, in, 255));
        if (brightness)
            AdjustBrightness(img, n);
        else
            AdjustContrast(img, n);
        // The 32-bit input comes back as 24-bit, so a caller must not count on the format it
        // passed in.
        QCOMPARE(img.format(), QImage::Format_BGR888);
        QCOMPARE(qRed(img.pixel(1, 0)), out);
        QCOMPARE(qBlue(img.pixel(0, 0)), out);
    }

    void emptyPicturesAreLeftAlone()
    {
        QImage empty;
        AdjustBrightness(empty, 2);
        AdjustContrast(empty, 2);
        SmoothImage(empty);
        BlurImage(empty, std::nullopt, 3);
        BlurImage(empty, QRect(0, 0, 5, 5), 3);
        QVERIFY(empty.isNull());
        // A 0 x 0 QImage is null and has no valid format, whatever was asked for, so this call
        // also shows that an empty picture does not raise the 24-bit layout error.
        QImage e24(0, 0, QImage::Format_BGR888);
        GBlur(e24, 3);
    }

    void sharpenErrors_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<float>("alpha");
        QTest::addColumn<QString>("message");
        QTest::newRow("2x5") << 2 << 5 << 2.0f << "Bitmap must be at least 3x3";
        QTest::newRow("5x2") << 5 << 2 << 2.0f << "Bitmap must be at least 3x3";
        QTest::newRow("empty") << 0 << 0 << 2.0f << "Bitmap must be at least 3x3";
        // Both limits are excluded, so exactly 1 and exactly 6 are errors. The size is the
        // smallest allowed, which leaves alpha as the cause.
        QTest::newRow("alpha 1") << 3 << 3 << 1.0f << "Alpha must be >1 and <6";
        QTest::newRow("alpha 6") << 3 << 3 << 6.0f << "Alpha must be >1 and <6";
    }
    void sharpenErrors()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(float, alpha);
        QFETCH(QString, message);
        const QImage src = Gray24(w, h, 50);
        QImage dst = Gray24(1, 1, 9);
        try {
            SharpenBitmap(src, dst, alpha);
            QFAIL("no error");
        } catch (const NembrelError &e) {
            QCOMPARE(e.message(), message);
        }
        // The error has to come before anything is written: dst still is the 1 x 1 picture it was.
        QCOMPARE(dst, Gray24(1, 1, 9));
    }

    void sharpenCentre()
    {
        // alpha 2: ia = 131072, ib = round(0.2f * 65536) = 13107.
        QImage src = Gray24(3, 3, 50);
        src.setPixel(1, 1, qRgb(100, 100, 100));
        QImage dst;
        SharpenBitmap(src, dst, 2.0f);
        // (100*131072 + 32767) >> 16 = 200; S = 300: (300*13107 + 32767) >> 16 = 60
        QCOMPARE(qRed(dst.pixel(1, 1)), 140);
        QCOMPARE(qRed(dst.pixel(0, 1)), 50); // border copied
        QVERIFY(!(src == dst));
        // uniform area keeps its value; an edge clamps
        QImage flat = Gray24(4, 4, 100);
        // For a flat 100 the parts are 200 and 500 * 0.2 = 100, which leaves 100 again.
        SharpenBitmap(flat, dst, 2.0f);
        QCOMPARE(dst, flat);
        QImage spot = Gray24(3, 3, 0);
        spot.setPixel(1, 1, qRgb(200, 0, 0));
        // The centre alone brings 200 * 5.5 = 1100, far above a byte, so the result has to be
        // clamped and not wrap.
        SharpenBitmap(spot, dst, 5.5f);
        QCOMPARE(qRed(dst.pixel(1, 1)), 255);
    }

    void blurTapCounts_data()
    {
        QTest::addColumn<float>("radius");
        QTest::addColumn<int>("size");
        // The size is the number of taps on one side of the centre; radius 1 gives 2 and therefore
        // 5 weights.
        QTest::newRow("1") << 1.0f << 2;
        QTest::newRow("2") << 2.0f << 5;
        QTest::newRow("5") << 5.0f << 14;
        QTest::newRow("20") << 20.0f << 61;
    }
    void blurTapCounts()
    {
        QFETCH(float, radius);
        QFETCH(int, size);
        const TBlurKernel k = BuildBlurKernel(radius);
        QCOMPARE(k.size, size);
        QCOMPARE(int(k.weights.size()), 2 * size + 1);
        // The two ends must be exactly equal, since a blur may not lean to one side.
        QCOMPARE(k.weights.front(), k.weights.back());
    }

    void gblurRefusesOtherLayouts()
    {
        // GBlur itself does not convert; BlurImage accepts 32-bit pictures, as the tests further
        // down show.
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::white);
        try {
            GBlur(img, 2);
            QFAIL("no error");
        } catch (const NembrelError &e) {
            QCOMPARE(e.message(), QStringLiteral("GBlur only works for 24-bit bitmaps"));
        }
    }

    void gblurMatchesPlainRule_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<float>("radius");
        QTest::newRow("1x1") << 1 << 1 << 3.0f;
        QTest::newRow("single row") << 17 << 1 << 2.0f;
        QTest::newRow("single column") << 1 << 9 << 1.0f;
        // Radius 20 has 61 taps on each side, many times the 7 x 5 picture, so nearly every sample
        // is a repeated edge pixel.
        QTest::newRow("small, wide kernel") << 7 << 5 << 20.0f;
        QTest::newRow("several strips") << 300 << 40 << 5.0f;
        // A radius near zero must still give a usable kernel and not fail on the small divisor.
        QTest::newRow("tiny radius") << 6 << 6 << 0.05f;
    }
    void gblurMatchesPlainRule()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(float, radius);
        // The seed comes from the size, so each row has its own picture, the same in every run.
        QImage img = Random24(w, h, quint32(w * 131 + h));
        QImage expected = img.copy();
        NaiveGBlur(expected, radius);
        GBlur(img, radius);
        // The match must be exact, with no tolerance, so a faster GBlur has to keep the clamping
        // at the edges and the dropped fractions.
        QCOMPARE(img, expected);
    }

    void gblurImpulse()
    {
        // A lone white pixel spreads to w(dx) * w(dy) * 255, truncated.
        QImage img = Gray24(5, 5, 0);
        img.setPixel(2, 2, qRgb(255, 255, 255));
        GBlur(img, 1.0f);
        // Radius 1 has 2 taps per side, so weights[2] is the centre and weights[0] the end, which
        // just reaches the corners from pixel (2, 2).
        const TBlurKernel k = BuildBlurKernel(1.0f);
        const uint8_t rowPass = uint8_t(double(k.weights[2]) * 255); // centre of the row pass
        // The row pass first leaves w[0] * 255 at (0, 2), cut to a byte; the column pass then
        // takes w[0] of that up to the corner.
        const uint8_t corner = uint8_t(double(k.weights[0]) * uint8_t(double(k.weights[0]) * 255));
        QCOMPARE(qRed(img.pixel(2, 2)), int(uint8_t(double(k.weights[2]) * rowPass)));
        QCOMPARE(qRed(img.pixel(0, 0)), int(corner));
        QCOMPARE(img.pixel(1, 0), img.pixel(3, 0));
    }

    void blurSelectionOnly()
    {
        QImage img = Random24(12, 10, 7);
        img = img.convertToFormat(QImage::Format_ARGB32);
        const QImage before = img.copy();
        BlurImage(img, QRect(2, 3, 5, 4), 1.0f);
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        // The selection is cut out before it is blurred, so its own edges are repeated and no
        // colour flows in from the surrounding pixels.
        QImage part = before.copy(2, 3, 5, 4).convertToFormat(QImage::Format_BGR888);
        NaiveGBlur(part, 20.0f); // selections always blur at radius 20
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // QRect takes a width and height, so columns 2 to 6 and rows 3 to 6 are inside.
                const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
                QCOMPARE(img.pixel(x, y), inside ? part.pixel(x - 2, y - 3) : before.pixel(x, y));
            }
        // a selection reaching past the picture is limited to it
        QImage img2 = before.copy();
        // Of the 50 x 50 asked for, 4 x 2 pixels lie in the 12 x 10 picture.
        BlurImage(img2, QRect(8, 8, 50, 50), 1.0f);
        QCOMPARE(img2.pixel(0, 0), before.pixel(0, 0));
        QImage img3 = before.copy();
        // Nothing is left of this selection after limiting it. That must leave the picture alone
        // and not fall back to blurring the whole of it.
        BlurImage(img3, QRect(20, 20, 5, 5), 1.0f);
        QCOMPARE(img3, before);
    }

    void blurWholeBecomes24Bit()
    {
        QImage img = Random24(9, 7, 3).convertToFormat(QImage::Format_ARGB32);
        QImage expected = img.convertToFormat(QImage::Format_BGR888);
        NaiveGBlur(expected, 2.0f);
        // With no selection the given radius is used and the picture ends up 24-bit, whereas a
        // selection keeps the format. Comparing QImages includes the format.
        BlurImage(img, std::nullopt, 2.0f);
        QCOMPARE(img, expected);
    }

    void smoothKeepsSizeAndFlatAreas()
    {
        QImage img = Gray24(6, 4, 90);
        SmoothImage(img);
        QCOMPARE(img.size(), QSize(6, 4));
        // Smoothing changes the format to 32-bit even when no pixel value changes.
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        QCOMPARE(img.pixel(3, 2), qRgb(90, 90, 90));
        // A single pixel has no neighbours, so this checks that sampling stays inside the picture.
        QImage one = Gray24(1, 1, 40);
        SmoothImage(one);
        QCOMPARE(one.pixel(0, 0), qRgb(40, 40, 40));
        // an edge is softened
        QImage edge = Gray24(8, 8, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                edge.setPixel(x, y, qRgb(200, 200, 200));
        SmoothImage(edge);
        // Columns 3 and 4 lie on either side of the step from 0 to 200. A change on one side is
        // enough, so the test does not fix the filter's exact numbers.
        QVERIFY(qRed(edge.pixel(3, 4)) > 0 || qRed(edge.pixel(4, 4)) < 200);
    }
};

QTEST_GUILESS_MAIN(TestViewAdjust)
#include "tst_viewadjust.moc"
