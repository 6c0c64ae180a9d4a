/*
 * Checks the colour corrections of the imaging library on small pictures and on lookup tables.
 * Expected values are mostly worked by hand from the rounding and truncation rules, with the sums
 * noted beside them; equalisation is also compared byte for byte with a slow reference written
 * here in exact integer arithmetic. The tests feed extreme, reversed and non-finite parameters,
 * expecting them to act as the nearest usable value or to leave the picture alone. Selections are
 * probed just inside and just outside their edges. The tests share no state, so they can run in
 * any order.
 */
#include "TestImages.h"
#include "imaging/pixels/ColorCorrections.h"
#include "imaging/pixels/PixelMath.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

static QImage Filled(int w, int h, QRgb c, QImage::Format f = QImage::Format_ARGB32)
{
    return FilledImage(w, h, c, f);
}

static QImage Random(int w, int h, quint32 seed, QImage::Format f = QImage::Format_ARGB32)
{
    return RandomImage(w, h, seed, f);
}

// trunc(255 / W × c) in exact arithmetic on the two numbers: their integer mantissas compared.
static int ExactLevel(long double c, long double total)
{
    // Levels below the darkest used one have a sum of 0 and map to 0. As no cumulative sum exceeds
    // the total, returning here also keeps a zero total out of the division below.
    if (c <= 0)
        return 0;
    int ec = 0, et = 0;
    // frexp yields a fraction in [0.5, 1), so scaling by 2^64 gives a whole number from 2^63 up to
    // below 2^64. It fits quint64, and a 64-bit mantissa loses no bit.
    const auto mc = (unsigned __int128)(quint64)std::ldexp(std::frexp(c, &ec), 64);
    const auto mt = (unsigned __int128)(quint64)std::ldexp(std::frexp(total, &et), 64);
    // 255 * mc needs 72 bits at most, hence the 128-bit type.
    unsigned __int128 num = 255 * mc, den = mt;
    // Brings both mantissas to one exponent before dividing. For c = 1 and total = 2 both
    // mantissas are 2^63 and the exponents 1 and 2, so den doubles to 2^64 and the result is 255 /
    // 2 = 127. A shift of up to 64 places still fits den.
    if (et >= ec)
        den <<= (et - ec);
    else
        num <<= (ec - et);
    return int(num / den);
}

// The equalisation rule as it stands: w[i] = count[i]^p (0 for an empty level), W = Σ w,
// c[i] = w[0] + … + w[i], and each level v of the channel becomes trunc(255 / W × c[v]). The
// sums are kept in 64-bit mantissas, which hold a few hundred equal weights without rounding.
static QImage LiterallyEqualized(const QImage &src, double p)
{
    // Works on packed three-byte pixels, so x * 3 + channel addresses one colour byte and any
    // alpha is gone before counting.
    QImage img = To24Bit(src);
    for (int channel = 0; channel < 3; ++channel) {
        long long count[256] = {};
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ++count[img.constScanLine(y)[x * 3 + channel]];
        long double c[256];
        // Doubles carry 53-bit mantissas, so adding up 200 equal weights takes at most 61 bits.
        // That fits the 64 available, and the sums of the equal-count pictures stay exact.
        long double total = 0;
        for (int i = 0; i < 256; ++i) {
            // Empty levels are tested explicitly because pow(0, p) is 1 for p = 0 and infinite for
            // a negative p such as -0.7, which would ruin the total.
            total += count[i] > 0 ? std::pow(double(count[i]), p) : 0.0;
            c[i] = total;
        }
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The reference reads the old level and then overwrites it in place. This is sound
                // because the counts and sums of this channel are finished and the other channels
                // use other bytes.
                uchar &v = img.scanLine(y)[x * 3 + channel];
                v = uchar(ExactLevel(c[v], total));
            }
    }
    return img;
}

// Small pictures whose levels share few distinct counts, so many cumulative sums land on or
// beside a whole level.
static QImage EqualCountsPicture(const QString &kind)
{
    if (kind == QLatin1String("gradient")) { // 3 × 200, each row one step lighter
        // Red and green each use 200 levels of 3 pixels, blue uses 100 levels of 6. In red the
        // 40th level gives 255 * 40 / 200 = 51 exactly.
        QImage img(3, 200, QImage::Format_BGR888);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 3; ++x)
                img.setPixel(x, y, qRgb(y, y * 255 / 199, 50 + y / 2));
        return img;
    }
    if (kind == QLatin1String("noise with alpha")) { // 200 × 3
        QImage img(200, 3, QImage::Format_ARGB32);
        // The fixed seed makes the picture repeatable from run to run. The varying alpha shows
        // that transparency has no influence on the equalised colours.
        QRandomGenerator rng(2417);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 200; ++x)
                img.setPixel(x, y,
                             qRgba(rng.bounded(256), rng.bounded(256), rng.bounded(256), rng.bounded(256)));
        return img;
    }
    if (kind == QLatin1String("seventeen levels")) { // 255 / 17 = 15: every boundary a whole level
        // Green runs downwards while red and blue rise, so the order of the rows does not matter
        // to the rule, just the order of the levels. The darkest level in each channel becomes 15,
        // the next 30.
        QImage img(4, 17, QImage::Format_BGR888);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 4; ++x)
                img.setPixel(x, y, qRgb(y * 15, 255 - y * 15, y * 7));
        return img;
    }
    // "bands": 51 levels of 5 pixels each, 255 / 51 = 5
    QImage img(5, 51, QImage::Format_BGR888);
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, qRgb(y * 5, y, 200 - y * 3));
    return img;
}

// Qt Test runs the private slots as test functions. A slot whose name ends in _data fills the
// table for the slot of the same name without that ending, which then runs once per row and reads
// its columns with QFETCH.
class TestColors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toneCurveDefaults()
    {
        // Arguments are brightness, contrast, gamma, the input black, middle and white levels,
        // then output black and white. The input range is scaled in two halves: 127 steps lead up
        // to 0.5 and 128 steps lead on to 1, which is why the expected values around the middle
        // come from different divisors.
        const TLut t = ToneCurveLUT(0, 0, 0, 0, 127, 255, 0, 255);
        QCOMPARE(int(t[0]), 0);
        QCOMPARE(int(t[255]), 255);
        QCOMPARE(int(t[127]), 128); // the input middle maps to 0.5 -> 127.5 -> 128
        QCOMPARE(int(t[126]), 126); // 126/254 * 255 = 126.5 - a little
        QCOMPARE(int(t[128]), 128); // (1/256 + 0.5) * 255 = 128.49
        QCOMPARE(int(t[200]), 200); // (73/256 + 0.5) * 255 = 200.2
    }

    void toneCurveBrightnessContrast()
    {
        const TLut t = ToneCurveLUT(4, 7, 0, 0, 127, 255, 0, 255);
        QCOMPARE(int(t[0]), 1);     // (-0.5 * 1.07 + 0.5 + 0.04) * 255 = 1.275
        QCOMPARE(int(t[255]), 255); // 1.075, limited
        QCOMPARE(int(t[127]), 138); // (0.5 + 0.04) * 255 = 137.7
        // Brightness counts in hundredths of the full scale, so -100 takes 1 away and even white
        // falls to 0.
        const TLut dark = ToneCurveLUT(-100, 0, 0, 0, 127, 255, 0, 255);
        QCOMPARE(int(dark[255]), 0);
        const TLut levels = ToneCurveLUT(0, 0, 0, 50, 127, 200, 10, 240);
        QCOMPARE(int(levels[20]), 10);   // below input black: 0, lifted to output black
        QCOMPARE(int(levels[220]), 240); // above input white: 1, limited to output white
        // equal input levels: a threshold at that level
        const TLut flat = ToneCurveLUT(0, 0, 0, 127, 127, 127, 0, 255);
        QCOMPARE(int(flat[0]), 0);
        QCOMPARE(int(flat[255]), 255);
    }

    void toneCurveMiddleAtWhite()
    {
        // the middle at the white level: the lower half spans all of 0..255, white stays white
        const TLut t = ToneCurveLUT(0, 0, 0, 0, 255, 255, 0, 255);
        QCOMPARE(int(t[0]), 0);
        QCOMPARE(int(t[254]), 127); // 254 / 255 / 2 * 255 = 127
        QCOMPARE(int(t[255]), 255);
        // levels off the scale are taken at its ends: the same curve
        constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
        QCOMPARE(ToneCurveLUT(0, 0, 0, least, most, most, least, most), t);
        // all three input levels at 127: a threshold
        const TLut step = ToneCurveLUT(0, 0, 0, 127, 127, 127, 0, 255);
        QCOMPARE(int(step[126]), 0);
        QCOMPARE(int(step[127]), 255);
        QCOMPARE(int(step[128]), 255);
    }

    void toneCurveAbsurdParameters_data()
    {
        constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
        QTest::addColumn<QList<int>>("args"); // b, c, gp, l, m, h, ol, oh
        QTest::addColumn<int>("at0");
        QTest::addColumn<int>("at127");
        QTest::addColumn<int>("at255");
        QTest::newRow("brightest") << QList<int>{most, 0, 0, 0, 127, 255, 0, 255} << 255 << 255 << 255;
        QTest::newRow("darkest") << QList<int>{least, 0, 0, 0, 127, 255, 0, 255} << 0 << 0 << 0;
        // Contrast scales the distance from 0.5, and its factor stops at 0 instead of turning the
        // curve upside down. Each entry is then 0.5 * 255 = 127.5, rounded to 128.
        QTest::newRow("no contrast at all")
            << QList<int>{0, least, 0, 0, 127, 255, 0, 255} << 128 << 128 << 128;
        QTest::newRow("contrast -150 is flat")
            << QList<int>{0, -150, 0, 0, 127, 255, 0, 255} << 128 << 128 << 128;
        // Input 127 sits exactly on the pivot 0.5, so no contrast factor can move it from 128,
        // while both ends run to their limits.
        QTest::newRow("utmost contrast") << QList<int>{0, most, 0, 0, 127, 255, 0, 255} << 0 << 128 << 255;
        // 0.5 raised to a huge power vanishes, but 1 stays 1, so white survives. In the next row
        // the power is close to 0 and lifts 0.5 to about 1.
        QTest::newRow("huge gamma") << QList<int>{0, 0, most, 0, 127, 255, 0, 255} << 0 << 0 << 255;
        QTest::newRow("tiny gamma") << QList<int>{0, 0, least, 0, 127, 255, 0, 255} << 0 << 255
                                    << 255; // 0^g = 0
        // The black level takes precedence over a middle and white below it: 127 still lies under
        // 200 and gives 0.
        QTest::newRow("levels reversed") << QList<int>{0, 0, 0, 200, 100, 50, 0, 255} << 0 << 0 << 255;
        // With output black above output white the black value wins, and the whole table is flat
        // at 200.
        QTest::newRow("output reversed") << QList<int>{0, 0, 0, 0, 127, 255, 200, 100} << 200 << 200 << 200;
        QTest::newRow("everything at the top")
            << QList<int>{most, most, most, most, most, most, most, most} << 255 << 255 << 255;
        QTest::newRow("everything at the bottom")
            << QList<int>{least, least, least, least, least, least, least, least} << 0 << 0 << 0;
    }
    void toneCurveAbsurdParameters()
    {
        QFETCH(QList<int>, args);
        QFETCH(int, at0);
        QFETCH(int, at127);
        QFETCH(int, at255);
        const TLut t = ToneCurveLUT(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
        QCOMPARE(int(t[0]), at0);
        QCOMPARE(int(t[127]), at127);
        QCOMPARE(int(t[255]), at255);
        // Equal neighbours are allowed, since flat and threshold curves are valid results. The
        // index starts at 1 because each entry is compared with the one before it.
        for (size_t i = 1; i < 256; ++i) // never a negative: the curve only rises
            QVERIFY2(t[i] >= t[i - 1], qPrintable(QString("entry %1").arg(i)));
    }

    void channelBalanceAbsurd()
    {
        const TLut most = ChannelBalanceLUT(std::numeric_limits<int>::max());
        QCOMPARE(int(most[0]), 0);
        QCOMPARE(int(most[1]), 255);
        QCOMPARE(int(most[255]), 255);
        // The table holds i * value / 128, rounded and limited to 255. 32640 is 255 * 128, the
        // smallest value that takes entry 1 to exactly 255; one less gives 254.99, which rounds to
        // the same level.
        QCOMPARE(int(ChannelBalanceLUT(32640)[1]), 255); // 1 * 32640 / 128 = 255
        QCOMPARE(int(ChannelBalanceLUT(32639)[1]), 255); // 254.99
        for (const uint8_t v : ChannelBalanceLUT(std::numeric_limits<int>::min()))
            QCOMPARE(int(v), 0);
    }

    void hslAbsurdChanges_data()
    {
        constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
        QTest::addColumn<QList<int>>("absurd");     // dh, ds, dl
        QTest::addColumn<QList<int>>("equivalent"); // the same change within range
        // Hue is cyclic with a period of 256, so large changes wrap, whereas saturation and
        // lightness changes stop at -255 and 255. Thus 1000 acts as 1000 - 1024 = -24.
        QTest::newRow("hue most") << QList<int>{most, 0, 0} << QList<int>{-1, 0, 0}; // 2^31 - 1 = -1 mod 256
        QTest::newRow("hue least") << QList<int>{least, 0, 0} << QList<int>{0, 0, 0};
        QTest::newRow("hue 1000") << QList<int>{1000, 0, 0} << QList<int>{1000 - 1024, 0, 0};
        QTest::newRow("saturation most") << QList<int>{0, most, 0} << QList<int>{0, 255, 0};
        QTest::newRow("saturation least") << QList<int>{0, least, 0} << QList<int>{0, -255, 0};
        QTest::newRow("lightness most") << QList<int>{0, 0, most} << QList<int>{0, 0, 255};
        QTest::newRow("lightness least") << QList<int>{0, 0, least} << QList<int>{0, 0, -255};
        QTest::newRow("all most") << QList<int>{most, most, most} << QList<int>{-1, 255, 255};
    }
    void hslAbsurdChanges()
    {
        QFETCH(QList<int>, absurd);
        QFETCH(QList<int>, equivalent);
        const QImage src = Random(16, 16, 21);
        QImage a = src.copy(), b = src.copy();
        AdjustHSL(a, absurd[0], absurd[1], absurd[2]);
        AdjustHSL(b, equivalent[0], equivalent[1], equivalent[2]);
        QCOMPARE(a, b);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // AdjustHSLPixel changes its arguments in place, so each pixel starts from fresh
                // copies taken from src. This ties the single-pixel function to the result of the
                // whole-image one.
                int r = qRed(src.pixel(x, y)), g = qGreen(src.pixel(x, y)), bl = qBlue(src.pixel(x, y));
                AdjustHSLPixel(r, g, bl, absurd[0], absurd[1], absurd[2]);
                // qRgb yields an opaque value, so the alpha bits of the image pixel are set as
                // well and the comparison covers the colours alone.
                QCOMPARE(qRgb(r, g, bl), a.pixel(x, y) | 0xff000000u);
            }
    }

    void hslExtremes()
    {
        // lightness at either end leaves white or black, saturation at the bottom leaves grey
        int r = 200, g = 100, b = 50;
        AdjustHSLPixel(r, g, b, 0, 0, std::numeric_limits<int>::max());
        QCOMPARE(QColor(r, g, b), QColor(255, 255, 255));
        r = 200, g = 100, b = 50;
        AdjustHSLPixel(r, g, b, 0, 0, std::numeric_limits<int>::min());
        QCOMPARE(QColor(r, g, b), QColor(0, 0, 0));
        r = 200, g = 100, b = 50;
        AdjustHSLPixel(r, g, b, 0, std::numeric_limits<int>::min(), 0);
        QCOMPARE(QColor(r, g, b), QColor(125, 125, 125)); // L = (200 + 50) div 2
        // channels off the scale count as their nearest level
        r = std::numeric_limits<int>::max(), g = -5, b = 100000;
        int r2 = 255, g2 = 0, b2 = 255;
        AdjustHSLPixel(r, g, b, 7, 9, 11);
        AdjustHSLPixel(r2, g2, b2, 7, 9, 11);
        QCOMPARE(QColor(r, g, b), QColor(r2, g2, b2));
    }

    void channelBalance()
    {
        // 128 is the neutral setting: i * 128 / 128 leaves each level as it is.
        const TLut same = ChannelBalanceLUT(128);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(same[size_t(i)]), i);
        const TLut doubled = ChannelBalanceLUT(255);
        QCOMPARE(int(doubled[100]), 199); // 199.22
        QCOMPARE(int(doubled[200]), 255);
        QCOMPARE(int(ChannelBalanceLUT(0)[200]), 0);
        const TLut half = ChannelBalanceLUT(64);
        // Together with the next line this fixes the treatment of halves: they go to the even
        // neighbour, so 0.5 falls to 0 while 1.5 rises to 2.
        QCOMPARE(int(half[1]), 0); // 0.5 -> 0
        QCOMPARE(int(half[3]), 2); // 1.5 -> 2
    }

    void hslPixel_data()
    {
        QTest::addColumn<QColor>("in");
        QTest::addColumn<int>("dh");
        QTest::addColumn<int>("ds");
        QTest::addColumn<int>("dl");
        QTest::addColumn<QColor>("out");
        // (200,100,50): L 125, S 153, H 14 -> V 199, m 51, f 48
        QTest::newRow("no change drifts") << QColor(200, 100, 50) << 0 << 0 << 0 << QColor(199, 99, 51);
        QTest::newRow("grey stays") << QColor(100, 100, 100) << 0 << 0 << 0 << QColor(100, 100, 100);
        // Greys have saturation 0, so V and m both equal L, here 100 + 28 = 128.
        QTest::newRow("grey lighter") << QColor(100, 100, 100) << 0 << 0 << 28 << QColor(128, 128, 128);
        // With L = 0, V is 0 too, so neither hue nor saturation can bring colour into black.
        QTest::newRow("black") << QColor(0, 0, 0) << 40 << 100 << 0 << QColor(0, 0, 0);
        // S 153 - trunc(153 * 128 / 255) = 77: V = 125 * 333 / 256 = 162, m = 88,
        // f = 74 * 84 / 256 = 24 -> (162, 112, 88)
        QTest::newRow("desaturate") << QColor(200, 100, 50) << 0 << -128 << 0 << QColor(162, 112, 88);
    }
    void hslPixel()
    {
        QFETCH(QColor, in);
        QFETCH(int, dh);
        QFETCH(int, ds);
        QFETCH(int, dl);
        QFETCH(QColor, out);
        QImage img = Filled(2, 2, in.rgb());
        AdjustHSL(img, dh, ds, dl);
        QCOMPARE(QColor(img.pixel(1, 1)), out);
    }

    void hueWrapsBothWays()
    {
        const QImage src = Random(6, 6, 9);
        QImage a = src.copy(), b = src.copy();
        // 128 and -128 lie a full turn of 256 apart and must give identical pictures.
        AdjustHSL(a, 128, 0, 0);
        AdjustHSL(b, -128, 0, 0);
        QCOMPARE(a, b);
        QImage c = src.copy();
        AdjustHSL(c, 0, 0, 0);
        // Guards against an empty success: had the hue change no effect, a and b would also be
        // equal.
        QVERIFY(!(a == c));
    }

    void grayscaleAndNegative()
    {
        QImage img = Filled(3, 2, qRgb(200, 100, 50));
        GrayscaleImage(img);
        // The weights are 61, 174 and 21, which add up to 256. 30650 div 256 = 119, with the
        // fraction 0.7 cut off.
        QCOMPARE(img.pixel(0, 0), qRgb(119, 119, 119)); // (12200 + 17400 + 1050) div 256
        const QImage src = Random(5, 4, 3, QImage::Format_BGR888);
        QImage neg = src.copy();
        // The rectangle covers columns and rows 1 and 2, so (0, 0) and (3, 3) are its diagonal
        // neighbours outside. Inverting the same area twice has to restore the source exactly.
        NegativeImage(neg, QRect(1, 1, 2, 2));
        QCOMPARE(QColor(neg.pixel(1, 1)).red(), 255 - QColor(src.pixel(1, 1)).red());
        QCOMPARE(neg.pixel(0, 0), src.pixel(0, 0));
        QCOMPARE(neg.pixel(3, 3), src.pixel(3, 3));
        NegativeImage(neg, QRect(1, 1, 2, 2));
        QCOMPARE(neg, src);
        QCOMPARE(neg.format(), QImage::Format_BGR888);
        QImage sel = Filled(4, 4, qRgb(200, 100, 50));
        // The selection reaches past the right edge of a picture four pixels wide and must be
        // clipped to columns 2 and 3.
        GrayscaleImage(sel, QRect(2, 0, 10, 1));
        QCOMPARE(sel.pixel(3, 0), qRgb(119, 119, 119));
        QCOMPARE(sel.pixel(1, 0), qRgb(200, 100, 50));
        QCOMPARE(sel.pixel(3, 1), qRgb(200, 100, 50));
    }

    void equalize()
    {
        // one colour: every channel with pixels becomes 255
        QImage one = Filled(4, 3, qRgb(30, 0, 200), QImage::Format_BGR888);
        // The single used level of each channel holds the entire sum, so c equals the total and
        // the result is 255, even for green, which starts at 0.
        EqualizeExposure(one, 0.3);
        QCOMPARE(one.pixel(2, 2), qRgb(255, 255, 255));
        // 3 pixels of 10 and 1 of 200: w = 3^0.3 and 1; 10 -> trunc(255 * 3^0.3 / (3^0.3 + 1))
        QImage two(4, 1, QImage::Format_BGR888);
        for (int x = 0; x < 3; ++x)
            two.setPixel(x, 0, qRgb(10, 10, 10));
        two.setPixel(3, 0, qRgb(200, 200, 200));
        EqualizeExposure(two, 0.3);
        const double w = std::pow(3.0, 0.3);
        QCOMPARE(qRed(two.pixel(0, 0)), int(255 * w / (w + 1)));
        QCOMPARE(qRed(two.pixel(0, 0)), 148);
        QCOMPARE(qGreen(two.pixel(3, 0)), 255);
        QImage empty;
        // Passes if the call returns: a null image has no pixels to count.
        EqualizeExposure(empty, 0.3);
    }

    void equalizeExactToTheLevel_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<double>("p");
        const char *pictures[] = {"gradient", "noise with alpha", "seventeen levels", "bands"};
        // Twenty rows, four pictures by five exponents. The negative exponent gives rare levels
        // the larger weight.
        for (const char *picture : pictures)
            for (const double p : {0.3, 0.5, 1.0, 2.0, -0.7})
                QTest::addRow("%s, p %g", picture, p) << QString::fromLatin1(picture) << p;
    }
    void equalizeExactToTheLevel()
    {
        QFETCH(QString, picture);
        QFETCH(double, p);
        const QImage src = EqualCountsPicture(picture);
        QImage img = src.copy();
        EqualizeExposure(img, p);
        const QImage expected = LiterallyEqualized(src, p);
        // The byte comparison below relies on both images having the same three-byte layout, so
        // the format is settled first.
        QCOMPARE(img.format(), expected.format());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width() * 3; ++x)
                if (img.constScanLine(y)[x] != expected.constScanLine(y)[x])
                    QFAIL(qPrintable(QStringLiteral("byte %1 of row %2: %3, the rule gives %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(img.constScanLine(y)[x])
                                         .arg(expected.constScanLine(y)[x])));
    }

    void equalizeAbsurdExponents_data()
    {
        // 3 pixels of 10 and 1 of 200, the weights (3^p, 1) for the two levels
        QTest::addColumn<double>("p");
        QTest::addColumn<int>("ten");
        QTest::addColumn<int>("twoHundred");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("0: levels in use spread evenly") << 0.0 << 127 << 255;
        QTest::newRow("1: plain equalisation") << 1.0 << 191 << 255; // 255 * 3 / 4 = 191.25
        // 3^1000 is about 10^477, beyond the range of a double, so the plain formula would divide
        // infinity by infinity. The expected values are the limits of 3^p / (3^p + 1): 1 for large
        // p, 0 for very negative p. The 200 stays at 255 as the highest used level.
        QTest::newRow("1000: only the fullest counts") << 1000.0 << 255 << 255;
        QTest::newRow("infinite") << inf << 255 << 255;
        QTest::newRow("largest") << std::numeric_limits<double>::max() << 255 << 255;
        QTest::newRow("-1") << -1.0 << 63 << 255; // 255 * (1/3) / (4/3) = 63.75
        QTest::newRow("-1000: only the emptiest counts") << -1000.0 << 0 << 255;
        QTest::newRow("minus infinite") << -inf << 0 << 255;
        // So small an exponent makes 3^p equal to 1, the same case as p = 0: 255 / 2 = 127.5,
        // truncated to 127.
        QTest::newRow("smallest") << std::numeric_limits<double>::denorm_min() << 127 << 255;
    }
    void equalizeAbsurdExponents()
    {
        QFETCH(double, p);
        QFETCH(int, ten);
        QFETCH(int, twoHundred);
        QImage two(4, 1, QImage::Format_BGR888);
        for (int x = 0; x < 3; ++x)
            two.setPixel(x, 0, qRgb(10, 10, 10));
        two.setPixel(3, 0, qRgb(200, 200, 200));
        EqualizeExposure(two, p);
        QCOMPARE(two.pixel(0, 0), qRgb(ten, ten, ten));
        QCOMPARE(two.pixel(2, 0), qRgb(ten, ten, ten));
        QCOMPARE(two.pixel(3, 0), qRgb(twoHundred, twoHundred, twoHundred));
    }

    void equalizeWithoutExponent()
    {
        const QImage src = Random(5, 4, 3, QImage::Format_BGR888);
        QImage img = src.copy();
        // NaN gives no weights at all, so the picture has to come back unchanged.
        EqualizeExposure(img, std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(img, src);
    }

    void autoExposureOnSelection()
    {
        QImage img = Filled(6, 6, qRgb(40, 50, 60));
        img.setPixel(0, 0, qRgb(1, 2, 3));
        // The selection spans columns and rows 2 to 4 and is of one colour, so it turns white. (1,
        // 1) and (5, 5) lie just outside its corners and keep their colour.
        AutoAdjustExposure(img, QRect(2, 2, 3, 3));
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        QCOMPARE(img.pixel(3, 3), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(1, 1), qRgb(40, 50, 60));
        QCOMPARE(img.pixel(5, 5), qRgb(40, 50, 60));
        QImage whole = Filled(3, 3, qRgb(40, 50, 60));
        AutoAdjustExposure(whole);
        // QImage equality includes the format, so this also requires the ARGB32 format to survive
        // the adjustment.
        QCOMPARE(whole, Filled(3, 3, qRgb(255, 255, 255)));
    }

    void autoEnhanceFlatArea()
    {
        // a flat picture: sharpening changes nothing; tone (4, 7): 100 -> ?, computed by the rule
        const TLut tone = ToneCurveLUT(4, 7, 0, 0, 127, 255, 0, 255);
        QImage img = Filled(5, 5, qRgb(100, 100, 100));
        AutoEnhance(img, false);
        QCOMPARE(int(tone[100]), 109);
        // grey 109 with saturation 0 + 4 and hue 0: V = 109 * 260 div 256 = 110, m = 218 - 110;
        // the rule tints greys slightly red
        QCOMPARE(img.pixel(2, 2), qRgb(110, 108, 108));
        QImage more = Filled(5, 5, qRgb(100, 100, 100));
        AutoEnhance(more, true);
        // 100 / 254 = 0.3937, and (-0.1063 * 1.25 + 0.5 - 0.05) * 255 = 80.9, so t2 is 81. A
        // saturation of 14 then gives V = 81 * 270 div 256 = 85 and 162 - 85 = 77 for green and
        // blue.
        const int t2 = ToneCurveLUT(-5, 25, 0, 0, 127, 255, 0, 255)[100];
        QVERIFY(t2 < 100); // darker and more contrast below the middle
        const int V = t2 * (256 + 14) / 256;
        QCOMPARE(more.pixel(0, 0), qRgb(V, 2 * t2 - V, 2 * t2 - V));
    }

    void doAllChanges()
    {
        QImage grey = Filled(3, 3, qRgb(127, 127, 127), QImage::Format_BGR888);
        const QImage dest = DoAllChanges(grey, TColorCorrectionValues());
        QCOMPARE(dest.format(), QImage::Format_ARGB32);
        QCOMPARE(dest.pixel(1, 1), qRgb(128, 128, 128)); // defaults move 127 to 128
        TColorCorrectionValues red;
        red.red = 255;
        // 100 -> tone 100 -> red 199 -> HSL of (199,100,100): L 149, S 119, H 0 -> (199, 99, 99)
        const QImage d2 = DoAllChanges(Filled(2, 2, qRgb(100, 100, 100)), red);
        // Green and blue drop by one level in the HSL step, as 2 * 149 - 199 = 99.
        QCOMPARE(d2.pixel(0, 0), qRgb(199, 99, 99));
        QVERIFY(DoAllChanges(QImage(), red).isNull());
    }

    void applyToSourceSelection()
    {
        const QImage src = Random(6, 5, 21, QImage::Format_BGR888);
        TColorCorrectionValues v;
        v.hue = 60;
        // dest covers the whole picture, so ApplyToSource can take pixels at the same coordinates
        // in both images.
        const QImage dest = DoAllChanges(src, v);
        QImage target = src.copy();
        ApplyToSource(target, dest, QRect(1, 1, 2, 3));
        QCOMPARE(target.format(), QImage::Format_BGR888);
        // (2, 3) is the last pixel inside the rectangle and (3, 3) the first one to its right. The
        // target keeps its own 24-bit format although dest is ARGB32.
        QCOMPARE(target.pixel(2, 3), dest.pixel(2, 3));
        QCOMPARE(target.pixel(3, 3), src.pixel(3, 3));
        QImage all = src.copy();
        // Without a selection the whole picture is replaced, down to its last pixel (5, 4).
        ApplyToSource(all, dest, std::nullopt);
        QCOMPARE(all.pixel(5, 4), dest.pixel(5, 4));
    }
};

// Runs without a GUI application object, which QImage and QColor do not need. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestColors)
#include "tst_colors.moc"
