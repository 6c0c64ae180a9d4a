#include "TestImages.h"
#include "imaging/ColorCorrections.h"

#include <QRandomGenerator>
#include <QtTest>

static QImage Filled(int w, int h, QRgb c, QImage::Format f = QImage::Format_ARGB32)
{
    return FilledImage(w, h, c, f);
}

static QImage Random(int w, int h, quint32 seed, QImage::Format f = QImage::Format_ARGB32)
{
    return RandomImage(w, h, seed, f);
}

class TestColors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toneCurveDefaults()
    {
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
        const TLut dark = ToneCurveLUT(-100, 0, 0, 0, 127, 255, 0, 255);
        QCOMPARE(int(dark[255]), 0);
        const TLut levels = ToneCurveLUT(0, 0, 0, 50, 127, 200, 10, 240);
        QCOMPARE(int(levels[20]), 10);   // below input black: 0, lifted to output black
        QCOMPARE(int(levels[220]), 240); // above input white: 1, limited to output white
        // equal input levels divide by zero: no crash, a table all the same
        const TLut flat = ToneCurveLUT(0, 0, 0, 127, 127, 127, 0, 255);
        QCOMPARE(int(flat[0]), 0);
        QCOMPARE(int(flat[255]), 255);
    }

    void channelBalance()
    {
        const TLut same = ChannelBalanceLUT(128);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(same[size_t(i)]), i);
        const TLut doubled = ChannelBalanceLUT(255);
        QCOMPARE(int(doubled[100]), 199); // 199.22
        QCOMPARE(int(doubled[200]), 255);
        QCOMPARE(int(ChannelBalanceLUT(0)[200]), 0);
        const TLut half = ChannelBalanceLUT(64);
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
        QTest::newRow("grey lighter") << QColor(100, 100, 100) << 0 << 0 << 28 << QColor(128, 128, 128);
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
        AdjustHSL(a, 128, 0, 0);
        AdjustHSL(b, -128, 0, 0);
        QCOMPARE(a, b);
        QImage c = src.copy();
        AdjustHSL(c, 0, 0, 0);
        QVERIFY(!(a == c));
    }

    void grayscaleAndNegative()
    {
        QImage img = Filled(3, 2, qRgb(200, 100, 50));
        GrayscaleImage(img);
        QCOMPARE(img.pixel(0, 0), qRgb(119, 119, 119)); // (12200 + 17400 + 1050) div 256
        const QImage src = Random(5, 4, 3, QImage::Format_BGR888);
        QImage neg = src.copy();
        NegativeImage(neg, QRect(1, 1, 2, 2));
        QCOMPARE(QColor(neg.pixel(1, 1)).red(), 255 - QColor(src.pixel(1, 1)).red());
        QCOMPARE(neg.pixel(0, 0), src.pixel(0, 0));
        QCOMPARE(neg.pixel(3, 3), src.pixel(3, 3));
        NegativeImage(neg, QRect(1, 1, 2, 2));
        QCOMPARE(neg, src);
        QCOMPARE(neg.format(), QImage::Format_BGR888);
        QImage sel = Filled(4, 4, qRgb(200, 100, 50));
        GrayscaleImage(sel, QRect(2, 0, 10, 1));
        QCOMPARE(sel.pixel(3, 0), qRgb(119, 119, 119));
        QCOMPARE(sel.pixel(1, 0), qRgb(200, 100, 50));
        QCOMPARE(sel.pixel(3, 1), qRgb(200, 100, 50));
    }

    void equalize()
    {
        // one colour: every channel with pixels becomes 255
        QImage one = Filled(4, 3, qRgb(30, 0, 200), QImage::Format_BGR888);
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
        EqualizeExposure(empty, 0.3);
    }

    void autoExposureOnSelection()
    {
        QImage img = Filled(6, 6, qRgb(40, 50, 60));
        img.setPixel(0, 0, qRgb(1, 2, 3));
        AutoAdjustExposure(img, QRect(2, 2, 3, 3));
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        QCOMPARE(img.pixel(3, 3), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(1, 1), qRgb(40, 50, 60));
        QCOMPARE(img.pixel(5, 5), qRgb(40, 50, 60));
        QImage whole = Filled(3, 3, qRgb(40, 50, 60));
        AutoAdjustExposure(whole);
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
        QCOMPARE(d2.pixel(0, 0), qRgb(199, 99, 99));
        QVERIFY(DoAllChanges(QImage(), red).isNull());
    }

    void applyToSourceSelection()
    {
        const QImage src = Random(6, 5, 21, QImage::Format_BGR888);
        TColorCorrectionValues v;
        v.hue = 60;
        const QImage dest = DoAllChanges(src, v);
        QImage target = src.copy();
        ApplyToSource(target, dest, QRect(1, 1, 2, 3));
        QCOMPARE(target.format(), QImage::Format_BGR888);
        QCOMPARE(target.pixel(2, 3), dest.pixel(2, 3));
        QCOMPARE(target.pixel(3, 3), src.pixel(3, 3));
        QImage all = src.copy();
        ApplyToSource(all, dest, std::nullopt);
        QCOMPARE(all.pixel(5, 4), dest.pixel(5, 4));
    }
};

QTEST_GUILESS_MAIN(TestColors)
#include "tst_colors.moc"
