/*
 * Runs the kernel filters and the degrain filter on small grey, random or few-coloured pictures
 * and compares the results with hand-worked numbers or with a slow reference. NaiveKernel and
 * NaiveDegrain apply the rules one pixel at a time, and their output must match the real filters
 * exactly, ties and rounding included. They return opaque ARGB32 because the filters deliver that
 * format and QCOMPARE on images needs comparable ones. Each slot makes its own filter, sets it up
 * before Apply and shares nothing with the others.
 */
#include "TestImages.h"
#include "imaging/pixels/KernelFilters.h"
#include "imaging/pixels/TDegrainFilter.h"

#include <QRandomGenerator>
#include <QtTest>

static QImage Gray(int w, int h, int v, QImage::Format f = QImage::Format_BGR888)
{
    return FilledImage(w, h, qRgb(v, v, v), f);
}

// The same seed gives the same picture again, so a failing row can be repeated.
static QImage Random(int w, int h, quint32 seed, QImage::Format f = QImage::Format_BGR888)
{
    return RandomImage(w, h, seed, f);
}

// The kernel rule pixel by pixel: outside positions use the centre pixel.
static QImage NaiveKernel(const QImage &src, const TImageBaseFilter &f)
{
    // Takes size, weights, scale factor and bias from the filter under test, so both sides work
    // with the same settings. Only kernel 1 is read, which limits the comparison to filters with a
    // single kernel.
    const int kw = f.KernelWidth(), kh = f.KernelHeight();
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            long long s[3] = {0, 0, 0};
            for (int r = 1; r <= kh; ++r)
                for (int c = 1; c <= kw; ++c) {
                    // An even window is not centred: it has one more column on the left and one
                    // more row below. Size 4 covers columns x - 2 to x + 1 and rows y - 1 to y +
                    // 2; size 5 covers two on each side.
                    const int xx = x - kw / 2 + (c - 1);
                    const int yy = y - (kh - 1) / 2 + (r - 1);
                    const QRgb p = src.rect().contains(xx, yy) ? src.pixel(xx, yy) : src.pixel(x, y);
                    const int kv = f.KernelValue(1, r, c);
                    s[0] += kv * qRed(p);
                    s[1] += kv * qGreen(p);
                    s[2] += kv * qBlue(p);
                }
            // The order counts: divide, add the bias, then clamp. The division truncates towards
            // zero, so a sum of -10 with factor 7 and bias 7 gives -1 + 7 = 6, where rounding down
            // would give 5.
            int v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = int(std::clamp<long long>(s[i] / f.ScaleFactor() + f.Bias(), 0, 255));
            out.setPixel(x, y, qRgb(v[0], v[1], v[2]));
        }
    return out;
}

// The noise rule pixel by pixel, arm by arm, as it is stated: the candidates keep their place in
// the scan and a later pixel wins only when strictly darker or brighter.
static QImage NaiveDegrain(const QImage &src, int box)
{
    const int w = src.width(), h = src.height();
    // The arm lengths add up to box - 1 in each direction. Box 3 gives 1 on all sides, box 4 gives
    // 1 up, 2 down, 2 left and 1 right, and boxes 0 and 1 give no neighbours at all.
    const int up = (box - 1) / 2, down = box / 2, left = box / 2, right = (box - 1) / 2;
    // Luminance is a whole number from 0 to 100% of 255, cut after the weighted sum, so different
    // colours can share a value and the choice among them becomes visible.
    auto lum = [&](int x, int y) {
        const QRgb p = src.pixel(x, y);
        return (qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) / 100;
    };
    struct Cand {
        int x, y, lum;
    };
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Cand P{x, y, lum(x, y)};
            // A collects the brightest of the arms' darkest pixels and B the darkest of their
            // brightest ones, so A starts at the lowest luminance and B at the highest.
            Cand A{-1, -1, 0}, B{-2, -2, 255};
            // Each arm starts from the pixel P itself, so an arm that is empty or lies outside the
            // picture contributes P. Only the last arm may also replace A or B on equal luminance,
            // which makes the order of the four calls below part of the rule.
            auto arm = [&](const std::vector<QPoint> &points, bool last) {
                Cand dark = P, bright = P;
                for (const QPoint &q : points) {
                    if (!src.rect().contains(q))
                        continue;
                    const int l = lum(q.x(), q.y());
                    if (l < dark.lum)
                        dark = Cand{q.x(), q.y(), l};
                    if (l > bright.lum)
                        bright = Cand{q.x(), q.y(), l};
                }
                if (dark.lum > A.lum || (last && dark.lum == A.lum))
                    A = dark;
                if (bright.lum < B.lum || (last && bright.lum == B.lum))
                    B = bright;
            };
            std::vector<QPoint> above, below, toLeft, toRight;
            // Each arm is listed top to bottom or left to right, so the upper and left arms begin
            // at their far end. Because the first of equals is kept, listing them from P outwards
            // would pick other pixels.
            for (int i = up; i >= 1; --i)
                above.push_back(QPoint(x, y - i));
            for (int i = 1; i <= down; ++i)
                below.push_back(QPoint(x, y + i));
            for (int i = left; i >= 1; --i)
                toLeft.push_back(QPoint(x - i, y));
            for (int i = 1; i <= right; ++i)
                toRight.push_back(QPoint(x + i, y));
            arm(above, false);
            arm(below, false);
            arm(toLeft, false);
            arm(toRight, true);
            // B differs from P exactly when each of the four arms holds something brighter: P is
            // then a dark speck and takes the least bright of those. Otherwise A is used, which is
            // P again unless each arm holds something darker.
            const Cand &pick = (B.x != P.x || B.y != P.y) ? B : A;
            QRgb px = pick.x == -1   ? qRgb(0, 0, 0)
                      : pick.x == -2 ? qRgb(255, 255, 255)
                                     : src.pixel(pick.x, pick.y);
            out.setPixel(x, y, px | 0xff000000u);
        }
    return out;
}

// Colours from a few levels per channel: many pixels share a luminance with different colours,
// so a wrong choice among equals shows.
static QImage FewLevels(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    // Blue below draws from the first two levels only, while red and green use all four.
    const int levels[] = {0, 50, 100, 200};
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(levels[rng.bounded(4)], levels[rng.bounded(4)], levels[rng.bounded(2)]));
    return img;
}

class TestFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void smoothFlatGray()
    {
        TSmoothFilter f;
        QImage dst;
        QVERIFY(f.Apply(dst, Gray(5, 5, 100)));
        QCOMPARE(dst.format(), QImage::Format_ARGB32);
        // The weights are 3 for the pixel and 1 for each of its 8 neighbours, 11 in all, but the
        // factor is 12: 1100 / 12 = 91.7, cut to 91. A flat picture is therefore darkened
        // slightly.
        QCOMPARE(dst, Gray(5, 5, 91, QImage::Format_ARGB32)); // borders included
    }

    void smoothSpot()
    {
        // centre 200 on 20: centre = (3*200 + 8*20) div 12 = 63; a corner of the 3x3 sees
        // itself 3 + 5 outside (as centre) + 2 edge + 1 centre:
        QImage src = Gray(3, 3, 20);
        src.setPixel(1, 1, qRgb(200, 200, 200));
        TSmoothFilter f;
        QImage dst;
        QVERIFY(f.Apply(dst, src));
        QCOMPARE(qRed(dst.pixel(1, 1)), (3 * 200 + 8 * 20) / 12);
        QCOMPARE(qRed(dst.pixel(0, 0)), (10 * 20 + 200) / 12);
        // An edge pixel has 3 neighbours outside and 5 inside, one of them the bright centre. That
        // makes 3 + 3 + 4 = 10 shares of 20 and one of 200, the same sum as in the corner: 400 /
        // 12 = 33.
        QCOMPARE(qRed(dst.pixel(1, 0)), (10 * 20 + 200) / 12);
    }

    void unsharpRadiusOneKernel()
    {
        TUnsharpMaskFilter f;
        QCOMPARE(f.Radius(), 1.0f);
        QCOMPARE(f.KernelSize(), 5);
        QCOMPARE(f.ScaleFactor(), 331);
        // The Gaussian weights add up to 331, the scale factor. Each enters negatively except at
        // the centre, which holds 2 * 331 - 55 = 607, so the whole kernel again sums to 331.
        const int g[5][5] = {
            {1, 4, 7, 4, 1}, {4, 20, 33, 20, 4}, {7, 33, 55, 33, 7}, {4, 20, 33, 20, 4}, {1, 4, 7, 4, 1}};
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 5; ++c)
                QCOMPARE(f.KernelValue(1, r, c), (r == 3 && c == 3) ? 607 : -g[r - 1][c - 1]);
    }

    void unsharpFlatAndSpot()
    {
        TUnsharpMaskFilter f;
        QImage dst;
        QVERIFY(f.Apply(dst, Gray(6, 6, 77)));
        // Since weights and factor agree, a flat area comes out unchanged, also at the border
        // where outside positions repeat the centre pixel.
        QCOMPARE(dst, Gray(6, 6, 77, QImage::Format_ARGB32));
        QImage spot = Gray(7, 7, 0);
        spot.setPixel(3, 3, qRgb(255, 255, 255));
        QVERIFY(f.Apply(dst, spot));
        QCOMPARE(dst.pixel(3, 3), qRgb(255, 255, 255)); // 607*255/331 clamps
        // The other pixels see the spot through a negative weight or not at all, so they are
        // clamped to 0 or stay there.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (x != 3 || y != 3)
                    QCOMPARE(dst.pixel(x, y), qRgb(0, 0, 0));
    }

    void radiusChanges()
    {
        TUnsharpMaskFilter f;
        int changes = 0;
        f.OnChange = [&](TImageBaseProcess *) { ++changes; };
        // The radius is already 1, and the next two values are not positive. All three calls must
        // leave radius, kernel and listener alone.
        f.SetRadius(1.0f);
        f.SetRadius(0.0f);
        f.SetRadius(-2.0f);
        QCOMPARE(changes, 0);
        QCOMPARE(f.Radius(), 1.0f);
        QCOMPARE(f.KernelSize(), 5);
        f.SetRadius(3.0f);
        QCOMPARE(changes, 1); // one notice for the whole rebuild
        QVERIFY(f.KernelSize() > 5);
        // The size must stay odd so that the kernel has a middle element; KernelSize() / 2 + 1
        // finds it because rows and columns count from 1.
        QCOMPARE(f.KernelSize() % 2, 1);
        // the centre carries 2c - g(centre)
        const int mid = f.KernelSize() / 2 + 1;
        long long sum = 0;
        for (int r = 1; r <= f.KernelSize(); ++r)
            for (int c = 1; c <= f.KernelSize(); ++c)
                sum += f.KernelValue(1, r, c);
        QCOMPARE(sum, (long long)f.ScaleFactor()); // weights add up to c: flat areas keep their value
        QVERIFY(f.KernelValue(1, mid, mid) > 0);
        TUnsharpMaskFilter other;
        // Copying has to carry over the radius as well as the kernel data, or the copy would
        // report a radius that does not fit its weights.
        other.Assign(f);
        QCOMPARE(other.Radius(), 3.0f);
        QCOMPARE(other.ScaleFactor(), f.ScaleFactor());
    }

    void tinyRadiusStaysUsable()
    {
        TUnsharpMaskFilter f;
        // So narrow a Gaussian has practically no weight beside the centre, so sharpening has
        // nothing to subtract and must return the source pixels exactly.
        f.SetRadius(0.01f);
        const QImage src = Random(6, 5, 4);
        QImage dst;
        QVERIFY(f.Apply(dst, src));
        QCOMPARE(dst, src.convertToFormat(QImage::Format_ARGB32));
    }

    void updateBracketsFoldChanges()
    {
        TSmoothFilter f;
        int changes = 0;
        f.OnChange = [&](TImageBaseProcess *) { ++changes; };
        // Inside the bracket both setters stay silent, and closing it sends a single notice for
        // the two changes.
        f.BeginUpdate();
        f.SetBias(3);
        f.SetScaleFactor(5);
        QCOMPARE(changes, 0);
        f.EndUpdate();
        QCOMPARE(changes, 1);
        f.SetBias(3); // same value: no notice
        QCOMPARE(changes, 1);
        // Outside a bracket each real change notifies at once. Kernel, row and column count from
        // 1, so (1, 2, 2) is the middle of the 3 x 3 window.
        f.SetKernelValue(1, 2, 2, 4);
        QCOMPARE(changes, 2);
        QCOMPARE(f.KernelValue(1, 2, 2), 4);
        f.SetKernelValue(1, 9, 9, 4); // outside the window: ignored
        QCOMPARE(changes, 2);
    }

    // The rows cover odd and even windows, a window larger than the picture so that many positions
    // fall outside, a single pixel, and symmetric kernels on a narrow and a very wide picture.
    // Positive and negative biases shift the results against both clamps.
    void engineMatchesRule_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("ksize");
        QTest::addColumn<int>("bias");
        QTest::addColumn<bool>("symmetric");
        QTest::newRow("odd kernel") << 23 << 17 << 5 << 0 << false;
        QTest::newRow("even kernel") << 19 << 13 << 4 << 7 << false;
        QTest::newRow("kernel larger than picture") << 3 << 2 << 7 << -5 << false;
        QTest::newRow("1 pixel") << 1 << 1 << 3 << 0 << false;
        QTest::newRow("wide") << 300 << 9 << 3 << 1 << false;
        QTest::newRow("mirror-symmetric") << 31 << 12 << 7 << 2 << true;
        QTest::newRow("mirror-symmetric, wider than a chunk") << 900 << 8 << 5 << 0 << true;
    }
    void engineMatchesRule()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, ksize);
        QFETCH(int, bias);
        QFETCH(bool, symmetric);
        TImageBaseFilter f;
        f.SetKernelDimensions(1, ksize, ksize);
        QRandomGenerator rng(ksize * 7 + w);
        std::vector<int> values;
        // Weights run from -6 to 14, so a sum can be negative and the lower clamp is reached.
        for (int i = 0; i < ksize * ksize; ++i)
            values.push_back(int(rng.bounded(21)) - 6);
        if (symmetric) // mirror the top-left quarter both ways
            for (int r = 0; r < ksize; ++r)
                for (int c = 0; c < ksize; ++c)
                    values[size_t(r * ksize + c)] =
                        values[size_t(std::min(r, ksize - 1 - r) * ksize + std::min(c, ksize - 1 - c))];
        f.SetKernelValues(values);
        // Many sums are not multiples of 7, so a difference in how the two sides round would show.
        f.SetScaleFactor(7);
        f.SetBias(bias);
        const QImage src = Random(w, h, quint32(w * h));
        QImage dst;
        QVERIFY(f.Apply(dst, src));
        QCOMPARE(dst, NaiveKernel(src, f));
    }

    void evenWindowReachesLeftAndDown()
    {
        // 2x2 kernel with weight only at row 2, column 1: the pixel one row down, one column left.
        TImageBaseFilter f;
        f.SetKernelDimensions(1, 2, 2);
        f.SetKernelValues({0, 0, 1, 0});
        QImage src = Gray(3, 3, 0);
        src.setPixel(0, 2, qRgb(90, 90, 90));
        QImage dst;
        QVERIFY(f.Apply(dst, src));
        // For size 2 the window starts 2 / 2 = 1 column to the left and (2 - 1) / 2 = 0 rows up.
        // Row 2, column 1 as seen from (1, 1) is therefore (0, 2), the grey pixel.
        QCOMPARE(qRed(dst.pixel(1, 1)), 90);
        QCOMPARE(qRed(dst.pixel(0, 1)), 0); // outside: the pixel itself (0)
    }

    void mergeOperations_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("expected");
        // sums of the three kernels for a flat 10 picture: 10*3 = 30, 10*(-5) = -50, 10*4 = 40
        QTest::newRow("sum") << int(TKernelMergeOp::opSUM) << 20;
        QTest::newRow("abs") << int(TKernelMergeOp::opABS) << 120;
        QTest::newRow("dif") << int(TKernelMergeOp::opDIF) << 40; // |30 - -50| = 80, |80 - 40| = 40
        // No mean is taken despite the name: the root is of the plain sum 5000, whereas dividing
        // by three kernels first would give 40.
        QTest::newRow("rms") << int(TKernelMergeOp::opRMS) << 70; // sqrt(900 + 2500 + 1600) = 70.7
    }
    void mergeOperations()
    {
        QFETCH(int, op);
        QFETCH(int, expected);
        TImageBaseFilter f;
        // Three kernels of 1 x 1: the first argument is their number, and the three values that
        // follow are one weight for each.
        f.SetKernelDimensions(3, 1, 1);
        f.SetKernelValues({3, -5, 4});
        f.SetKernelMergeOp(TKernelMergeOp(op));
        f.SetScaleFactor(1);
        QImage dst;
        QVERIFY(f.Apply(dst, Gray(2, 2, 10)));
        QCOMPARE(qRed(dst.pixel(1, 1)), std::min(255, expected));
    }

    void emptySourceFails()
    {
        TSmoothFilter f;
        QImage dst = Gray(2, 2, 5);
        QVERIFY(!f.Apply(dst, QImage()));
        // A failed Apply must leave the caller's picture as it was.
        QCOMPARE(dst, Gray(2, 2, 5));
        TDegrainFilter d;
        QVERIFY(!d.Apply(dst, QImage(0, 0, QImage::Format_BGR888)));
    }

    void zeroScaleFactorDoesNotDivideByZero()
    {
        TSmoothFilter f;
        f.SetScaleFactor(0);
        QImage dst;
        QVERIFY(f.Apply(dst, Gray(3, 3, 10)));
        // A factor of 0 acts like 1: the weights sum to 11, so 11 * 10 = 110 comes out undivided.
        QCOMPARE(qRed(dst.pixel(1, 1)), 110);
    }

    void degrainRemovesSpeck()
    {
        TDegrainFilter f;
        QCOMPARE(f.SamplingBox(), 3);
        QImage src = Gray(5, 5, 0);
        src.setPixel(2, 2, qRgb(255, 255, 255));
        QImage dst;
        QVERIFY(f.Apply(dst, src));
        // Each arm of the white pixel holds one black neighbour, so nothing is brighter than it
        // and the brightest of the darkest is black. The neighbours stay black, as three of their
        // arms hold nothing brighter.
        QCOMPARE(dst, Gray(5, 5, 0, QImage::Format_ARGB32));
    }

    void degrainPicksDarkestOfBrightest()
    {
        // Row of lums around P=200 (x=2): arms left (x=1: 50), right (x=3: 100); above/below: 10.
        // Arm brightest: up P, down P, left P, right P -> Bx is P -> take A = brightest of darkest:
        // darkest of up 10, down 10, left 50, right 100 -> A = the right neighbour (100).
        QImage src = Gray(5, 3, 0);
        src.setPixel(2, 1, qRgb(200, 200, 200));
        src.setPixel(1, 1, qRgb(50, 50, 50));
        src.setPixel(3, 1, qRgb(100, 100, 100));
        src.setPixel(2, 0, qRgb(10, 10, 10));
        src.setPixel(2, 2, qRgb(10, 10, 10));
        TDegrainFilter f;
        QImage dst;
        QVERIFY(f.Apply(dst, src));
        QCOMPARE(dst.pixel(2, 1), qRgb(100, 100, 100));
        // The left pixel (50): arms up 0, down 0, left (x=0) 0, right (x=2) 200.
        // Brightest per arm: P, P, P, 200 -> Bx = P after the first arm (50 < 255), stays P
        // (later arms give P again, the last with <= keeps P since 200 > 50) -> A:
        // darkest per arm 0,0,0,P(50) -> A = P at the last arm (50 > 0) -> unchanged.
        QCOMPARE(dst.pixel(1, 1), qRgb(50, 50, 50));
    }

    // Sizes 0 and 1 have no arms, 2 to 10 alternate between even and uneven arm lengths, and 100
    // reaches far beyond the 9 x 6 picture on all sides.
    void degrainBoxSizes_data()
    {
        QTest::addColumn<int>("box");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
        QTest::newRow("4") << 4;
        QTest::newRow("7") << 7;
        QTest::newRow("10") << 10;
        QTest::newRow("100") << 100;
    }
    void degrainBoxSizes()
    {
        QFETCH(int, box);
        TDegrainFilter f;
        f.SetSamplingBox(box);
        const QImage src = Random(9, 6, 11);
        QImage dst;
        QVERIFY(f.Apply(dst, src));
        QCOMPARE(dst.size(), src.size());
        if (box <= 1)
            QCOMPARE(dst, src.convertToFormat(QImage::Format_ARGB32)); // no neighbours: unchanged
        else
            QCOMPARE(dst, NaiveDegrain(src, box));
    }

    // Wide and tall pictures whose colours often share a luminance: the rows work in parallel and
    // the pixel chosen among equals must be the one the scan order picks.
    void degrainMatchesTheRuleAmongEquals_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("box");
        QTest::newRow("wide 3") << 257 << 19 << 3;
        QTest::newRow("wide 8") << 257 << 19 << 8;
        QTest::newRow("tall 5") << 11 << 301 << 5;
        QTest::newRow("tall 12") << 11 << 301 << 12;
        QTest::newRow("square 7") << 120 << 120 << 7;
        // In a picture one pixel wide the left and right arms lie wholly outside, so they
        // contribute P itself; in the single row below, the same happens to the arms above and
        // below.
        QTest::newRow("thin line 9") << 1 << 40 << 9;
        QTest::newRow("one row 6") << 40 << 1 << 6;
    }
    void degrainMatchesTheRuleAmongEquals()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, box);
        TDegrainFilter f;
        f.SetSamplingBox(box);
        // The seed depends on size and box, so each row gets its own picture and the same one in
        // each run.
        const QImage src = FewLevels(w, h, quint32(w * 31 + h + box));
        QImage dst;
        QVERIFY(f.Apply(dst, src));
        QCOMPARE(dst, NaiveDegrain(src, box));
    }
};

QTEST_GUILESS_MAIN(TestFilters)
#include "tst_filters.moc"
