/*
 * Checks how text is sized and drawn into a rectangle of a picture. The box height is shared among
 * the lines left after trailing blank ones are dropped, a point size is chosen from that share,
 * and the lines are drawn one line height apart. Expected heights are measured with the same font
 * that TextFont builds, so the tests depend on few fixed font numbers. Glyph sizes follow the
 * screen's resolution and not the one stored in the picture.
 */
#include "imaging/pixels/TextFit.h"

#include <QFontMetrics>
#include <QScreen>
#include <QtTest>

// QImage stores its resolution in dots per metre, so the value is divided by 0.0254 and rounded:
// 96 per inch becomes 3780. The pixels are the same whatever resolution is given.
static QImage White(int w, int h, int dotsPerInch = 96)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(QColor(255, 255, 255));
    img.setDotsPerMeterX(int(std::lround(dotsPerInch / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dotsPerInch / 0.0254)));
    return img;
}

// The rows holding any pixel that is not white.
static std::pair<int, int> InkRows(const QImage &img)
{
    // Both stay -1 for a picture without ink.
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = y;
                last = y;
                // Leaves only the column loop: one inked pixel settles the row, and the search
                // goes on with the next row.
                break;
            }
    return {first, last};
}

// Line height of the font at the given size, measured on dev. "Ag" has both a tall letter and one
// reaching below the baseline.
static int Ag(const TTextSettings &s, int size, const QImage &dev)
{
    return QFontMetrics(TextFont(s, size), &dev).size(Qt::TextSingleLine, "Ag").height();
}

class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A line of spaces or tabs counts as blank. Blank lines between text are kept, and a list with
    // nothing but blank lines becomes empty.
    void trailingBlankLinesDropped()
    {
        QCOMPARE(DropTrailingBlankLines({"a", "", "b", "  ", "\t", ""}), QStringList({"a", "", "b"}));
        QCOMPARE(DropTrailingBlankLines({" ", ""}), QStringList());
        QCOMPARE(DropTrailingBlankLines({}), QStringList());
    }

    // Each line gets 90 / 3 = 30 pixels, and the size chosen is the first whose line height
    // reaches that share, so the text may end up slightly taller than the box.
    void fitThreeLinesInNinetyPixels()
    {
        const QImage dev = White(200, 200);
        TTextSettings s;
        s.fontName = "DejaVu Sans";
        const TTextFit fit = FitTextSize(s, 3, 90);
        // Above the lower limit of 7 points, so the size really comes from the fit and one point
        // less is a fair comparison.
        QVERIFY(fit.pointSize > 7);
        QCOMPARE(fit.lineHeight, Ag(s, fit.pointSize, dev));
        QVERIFY(fit.lineHeight >= 30);               // three lines reach 90 pixels
        QVERIFY(Ag(s, fit.pointSize - 1, dev) < 30); // one point less does not
    }

    // Two lines in 3 pixels leave 1.5 pixels each, which any readable size exceeds. The result
    // stops at 7 points, and the text then runs past the box.
    void tinySelectionKeepsSevenPoints()
    {
        const QImage dev = White(50, 50);
        TTextSettings s;
        const TTextFit fit = FitTextSize(s, 2, 3);
        QCOMPARE(fit.pointSize, 7);
        QCOMPARE(fit.lineHeight, Ag(s, 7, dev));
    }

    void styleBits()
    {
        TTextSettings s;
        // Styles are combined as bits; the two left out must stay off in the font.
        s.style = tsBold | tsUnderline;
        const QFont f = TextFont(s, 12);
        QVERIFY(f.bold());
        QVERIFY(!f.italic());
        QVERIFY(f.underline());
        QVERIFY(!f.strikeOut());
        QCOMPARE(f.pixelSize(), 16); // 12 points at 96 pixels per inch
        // Points turn into pixels as size x resolution / 72, rounded: 12 x 120 / 72 = 20, and
        // below 7 x 96 / 72 = 9.33 gives 9.
        QCOMPARE(TextFont(s, 12, 120).pixelSize(), 20);
        QCOMPARE(TextFont(s, 7, 96).pixelSize(), 9); // 9.33
        QCOMPARE(TextFont(s, 9, 96).pixelSize(), 12);
        QCOMPARE(TextFont(s, 15, 120).pixelSize(), 25);
        // Without a resolution argument, the screen's is used.
        QCOMPARE(TextFont(s, 12).pixelSize(), TextFont(s, 12, ScreenPixelsPerInch()).pixelSize());
    }

    void screenResolution()
    {
        // the offscreen platform stands in for the screen
        QCOMPARE(ScreenPixelsPerInch(),
                 int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY())));
        QVERIFY(ScreenPixelsPerInch() > 0);
    }

    void storedResolutionDoesNotMatter_data()
    {
        QTest::addColumn<int>("dotsPerInch");
        QTest::newRow("72 dpi") << 72;
        QTest::newRow("300 dpi") << 300;
        QTest::newRow("1200 dpi") << 1200;
    }
    void storedResolutionDoesNotMatter()
    {
        QFETCH(int, dotsPerInch);
        TTextSettings s;
        s.fontName = "DejaVu Sans";
        s.antialiased = false;
        // the same text into the same 90-pixel box on a picture of the screen's resolution ...
        QImage screenLike = White(300, 200, ScreenPixelsPerInch());
        const TTextFit expected = InsertTextLines(screenLike, QRect(10, 10, 280, 90), {"Ag", "Ag", "Ag"}, s);
        // ... and on one that stores another resolution: the same size, the same pixels
        QImage img = White(300, 200, dotsPerInch);
        const TTextFit fit = InsertTextLines(img, QRect(10, 10, 280, 90), {"Ag", "Ag", "Ag"}, s);
        QCOMPARE(fit.pointSize, expected.pointSize);
        QCOMPARE(fit.lineHeight, expected.lineHeight);
        QVERIFY(fit.lineHeight >= 30);
        // The size is the smallest that fills the box: with one point less, three lines stay below
        // 90 pixels.
        QVERIFY(3 * Ag(s, fit.pointSize - 1, img) < 90);
        const auto rows = InkRows(img);
        QCOMPARE(rows, InkRows(screenLike));
        // The box starts at row 10, so ink must lie between there and the end of the third line.
        QVERIFY(rows.first >= 10);
        QVERIFY(rows.second < 10 + 3 * fit.lineHeight);
        QVERIFY(rows.second >= 10 + 2 * fit.lineHeight); // the third line is inked too
        QCOMPARE(img.convertToFormat(QImage::Format_RGB32), screenLike.convertToFormat(QImage::Format_RGB32));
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
        QCOMPARE(fit.pointSize, FitTextSize(s, 2, 80).pointSize);
        // ink only inside the two line boxes starting at x = 11, y = 20 and 20 + f
        int inkRows[2] = {0, 0};
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                    QVERIFY(x >= 11);
                    QVERIFY(y >= 20 && y < 20 + 2 * fit.lineHeight);
                    // The row check above keeps this index at 0 or 1, because a failed QVERIFY
                    // leaves the test before the array is touched.
                    ++inkRows[(y - 20) / fit.lineHeight];
                }
        QVERIFY(inkRows[0] > 0);
        QVERIFY(inkRows[1] > 0);
        QImage none = White(10, 10);
        // With only blank lines there is nothing to draw: the line height comes back as 0 and the
        // picture stays untouched.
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
        // The box is as wide as the text with its two added blanks and starts at column 1, so its
        // last column is 1 + w - 1. That column and column 2 lie in the blanks, where no glyph
        // covers the darkened background.
        const int w = QFontMetrics(font, &img).horizontalAdvance(" x "); // a blank added on each side
        // the box is darkened: 255 * 195 / 255 = 195 where no glyph lies (its first blank)
        QCOMPARE(img.pixel(2, 1), qRgb(195, 195, 195));
        QCOMPARE(img.pixel(1 + w - 1, 1), qRgb(195, 195, 195));
        QCOMPARE(img.pixel(1 + w + 2, 1), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(0, 1), qRgb(255, 255, 255)); // the box starts at selection left + 1
    }
};

// Fonts and the primary screen need a running GUI application, which this main function creates.
QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
