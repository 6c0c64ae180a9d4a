#include "imaging/TextFit.h"

#include <QFontMetrics>
#include <QtTest>

static QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(QColor(255, 255, 255));
    return img;
}

static int Ag(const TTextSettings &s, int size, const QImage &dev)
{
    return QFontMetrics(TextFont(s, size), &dev).size(Qt::TextSingleLine, "Ag").height();
}

class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trailingBlankLinesDropped()
    {
        QCOMPARE(DropTrailingBlankLines({"a", "", "b", "  ", "\t", ""}), QStringList({"a", "", "b"}));
        QCOMPARE(DropTrailingBlankLines({" ", ""}), QStringList());
        QCOMPARE(DropTrailingBlankLines({}), QStringList());
    }

    void fitThreeLinesInNinetyPixels()
    {
        const QImage dev = White(200, 200);
        TTextSettings s;
        s.fontName = "DejaVu Sans";
        const TTextFit fit = FitTextSize(s, 3, 90, dev);
        QVERIFY(fit.pointSize > 7);
        QCOMPARE(fit.lineHeight, Ag(s, fit.pointSize, dev));
        QVERIFY(fit.lineHeight >= 30);               // three lines reach 90 pixels
        QVERIFY(Ag(s, fit.pointSize - 1, dev) < 30); // one point less does not
    }

    void tinySelectionKeepsSevenPoints()
    {
        const QImage dev = White(50, 50);
        TTextSettings s;
        const TTextFit fit = FitTextSize(s, 2, 3, dev);
        QCOMPARE(fit.pointSize, 7);
        QCOMPARE(fit.lineHeight, Ag(s, 7, dev));
    }

    void styleBits()
    {
        TTextSettings s;
        s.style = tsBold | tsUnderline;
        const QFont f = TextFont(s, 12);
        QVERIFY(f.bold());
        QVERIFY(!f.italic());
        QVERIFY(f.underline());
        QVERIFY(!f.strikeOut());
        QCOMPARE(f.pointSize(), 12);
    }

    void linesArePlacedByLineHeight()
    {
        QImage img = White(300, 120);
        TTextSettings s;
        s.fontName = "DejaVu Sans";
        s.colour = Qt::black;
        s.antialiased = false;
        // trailing blank line does not count: two lines share 80 pixels
        const TTextFit fit = InsertTextLines(img, QRect(10, 20, 200, 80), {"Ag", "Ag", "   "}, s);
        QCOMPARE(fit.pointSize, FitTextSize(s, 2, 80, img).pointSize);
        // ink only inside the two line boxes starting at x = 11, y = 20 and 20 + f
        int inkRows[2] = {0, 0};
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                    QVERIFY(x >= 11);
                    QVERIFY(y >= 20 && y < 20 + 2 * fit.lineHeight);
                    ++inkRows[(y - 20) / fit.lineHeight];
                }
        QVERIFY(inkRows[0] > 0);
        QVERIFY(inkRows[1] > 0);
        QImage none = White(10, 10);
        QCOMPARE(InsertTextLines(none, QRect(0, 0, 10, 10), {" ", ""}, s).lineHeight, 0);
        QCOMPARE(none, White(10, 10));
    }

    void darkenedBackground()
    {
        QImage img = White(300, 60);
        TTextSettings s;
        s.fontName = "DejaVu Sans";
        s.colour = Qt::white;
        s.darkenedBackground = true;
        const TTextFit fit = InsertTextLines(img, QRect(0, 0, 300, 30), {"x"}, s);
        const QFont font = TextFont(s, fit.pointSize);
        const int w = QFontMetrics(font, &img).horizontalAdvance(" x "); // a blank added on each side
        // the box is darkened: 255 * 195 / 255 = 195 where no glyph lies (its first blank)
        QCOMPARE(img.pixel(2, 1), qRgb(195, 195, 195));
        QCOMPARE(img.pixel(1 + w - 1, 1), qRgb(195, 195, 195));
        QCOMPARE(img.pixel(1 + w + 2, 1), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(0, 1), qRgb(255, 255, 255)); // the box starts at selection left + 1
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
