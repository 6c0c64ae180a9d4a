/*
 * Paints on small single-colour pictures with the brush, arrow, highlight, shape, fill and
 * picture-insert functions, then compares single pixels, point lists or whole images with values
 * worked out by hand. Slots ending in _data supply rows, and QtTest runs the slot of the same name
 * once per row, fetching the columns by name, so the names and types in the two must agree. Each
 * slot builds its own pictures and the class has no fields, so slots depend on no order. Pictures
 * without pixels are passed in several places to pin down that the functions simply return.
 */
#include "TestImages.h"
#include "imaging/pixels/BrushStroke.h"
#include "imaging/pixels/DrawArrow.h"
#include "imaging/pixels/HighlightArea.h"
#include "imaging/pixels/PictureInsert.h"
#include "imaging/pixels/Shapes.h"

#include <QPainter>
#include <QtTest>

// The default BGR888 has no alpha channel, so pixel() reports alpha 255 and results can be
// compared directly with qRgb() values.
static QImage Filled(int w, int h, QRgb c, QImage::Format f = QImage::Format_BGR888)
{
    return FilledImage(w, h, c, f);
}

class TestDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One odd and one even size, since only the odd one has a middle pixel.
    void smallTipsAreFlat_data()
    {
        QTest::addColumn<int>("s");
        QTest::newRow("3") << 3;
        QTest::newRow("4") << 4;
    }
    void smallTipsAreFlat()
    {
        QFETCH(int, s);
        const QImage tip = MakeBrushTip(QColor(200, 100, 0), s);
        QCOMPARE(tip.size(), QSize(s, s));
        QCOMPARE(tip.format(), QImage::Format_ARGB32_Premultiplied);
        int inside = 0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                // pixel() would un-premultiply; read the stored word
                const QRgb raw = reinterpret_cast<const QRgb *>(tip.constScanLine(y))[x];
                // Two alpha values are allowed and nothing in between, so the edge of a small tip
                // is hard, without antialiasing.
                QVERIFY(qAlpha(raw) == 45 || qAlpha(raw) == 0);
                if (qAlpha(raw) == 45) {
                    ++inside;
                    // Stored channels are premultiplied with truncation, not rounding: 200 * 45 /
                    // 255 = 35.3 gives 35, and 100 * 45 / 255 = 17.6 gives 17.
                    QCOMPARE(qRed(raw), 200 * 45 / 255);
                    QCOMPARE(qGreen(raw), 100 * 45 / 255);
                } else {
                    // Outside the disc the whole word is zero. In a premultiplied format a colour
                    // left over at alpha 0 would still be added when the tip is blended.
                    QCOMPARE(raw, 0u);
                }
            }
        QVERIFY(inside > s * s / 2); // the disc; its rim pixels are the rasteriser's
    }

    // Alpha falls from the centre outwards. The squared column and row distances D are added, c is
    // the rounded root of the sum, and the alpha is round(0.45 * (255 - c)); pixels outside the
    // disc get 0 whatever c is.
    void rampedTip()
    {
        // s = 11: D = 182^2, 145^2, 109^2, 73^2, 36^2, 0 (400/11 * n rounded)
        const QImage tip = MakeBrushTip(QColor(0, 0, 0), 11);
        auto alpha = [&](int x, int y) {
            return qAlpha(reinterpret_cast<const QRgb *>(tip.constScanLine(y))[x]);
        };
        QCOMPARE(alpha(5, 5), 115); // round(0.45 * 255)
        QCOMPARE(alpha(5, 4), 99);  // c = 36: round(0.45 * 219) = round(98.55)
        QCOMPARE(alpha(4, 4), 92);  // c = round(sqrt(2 * 1296)) = 51: round(91.8)
        QCOMPARE(alpha(5, 0), 33);  // c = 182: round(32.85)
        QCOMPARE(alpha(5, 10), 33); // mirrored
        QCOMPARE(alpha(0, 0), 0);   // outside the disc
        // The columns on both sides of the middle one match, as the rows did above.
        QCOMPARE(alpha(6, 5), alpha(4, 5));
    }

    void stampBlends()
    {
        // black tip of width 3 (alpha 45, channels 0) on white: 255 * (65025 - 45 * 230) / 65025 = 214.4
        QImage img = Filled(5, 5, qRgb(255, 255, 255));
        TPenStroke stroke;
        // Width 1 still stamps a tip 3 pixels wide, which is why (1, 1), one step diagonally from
        // the stamp point, darkens as well.
        stroke.StartStroke(2, 2, img, 1, Qt::black);
        // Starting a stroke already leaves one stamp, so a click without a move draws a dot.
        QCOMPARE(stroke.LastStamps(), QList<QPoint>{QPoint(2, 2)});
        QCOMPARE(img.pixel(2, 2), qRgb(214, 214, 214));
        QCOMPARE(img.pixel(1, 1), qRgb(214, 214, 214));
        QCOMPARE(img.pixel(4, 4), qRgb(255, 255, 255));
        // stamping near the corner stays inside the picture
        stroke.StartStroke(0, 0, img, 30, Qt::black);
        // A picture without pixels must be accepted too. Neither of the last two strokes has a
        // check after it; the test passes when they return.
        QImage empty;
        stroke.StartStroke(0, 0, empty, 5, Qt::black);
    }

    // The coloured rows use channels of 0 or 255 only, so from a middle grey every channel has a
    // clear direction to move in. Width 3 takes the flat tip and width 12 the ramped one.
    void everyPenColourDraws_data()
    {
        QTest::addColumn<QColor>("pen");
        QTest::addColumn<int>("width");
        QTest::newRow("magenta, flat tip") << QColor(255, 0, 255) << 3;
        QTest::newRow("magenta, ramped tip") << QColor(255, 0, 255) << 12;
        QTest::newRow("green, ramped tip") << QColor(0, 255, 0) << 12;
        QTest::newRow("black") << QColor(0, 0, 0) << 12;
        QTest::newRow("white") << QColor(255, 255, 255) << 12;
    }
    void everyPenColourDraws()
    {
        QFETCH(QColor, pen);
        QFETCH(int, width);
        // The tip carries the pen colour wherever it has alpha; its centre is never empty.
        const QImage tip = MakeBrushTip(pen, width);
        // Integer halving gives the centre for the odd width (3 gives 1) and the pixel just right
        // of and below the middle for the even one (12 gives 6).
        const QRgb centre = reinterpret_cast<const QRgb *>(tip.constScanLine(width / 2))[width / 2];
        QVERIFY(qAlpha(centre) > 0);
        // Same truncating premultiplication as for the small tips. With a channel of 255 the
        // stored value equals the alpha, with 0 it stays 0.
        QCOMPARE(qRed(centre), pen.red() * qAlpha(centre) / 255);
        QCOMPARE(qGreen(centre), pen.green() * qAlpha(centre) / 255);
        QCOMPARE(qBlue(centre), pen.blue() * qAlpha(centre) / 255);
        // A stroke moves the picture's pixels towards the pen colour, from a grey in between.
        QImage img = Filled(40, 20, qRgb(128, 128, 128));
        // A deep copy is taken before drawing, so the later comparisons see the untouched pixels.
        const QImage before = img.copy();
        TPenStroke stroke;
        stroke.StartStroke(10, 10, img, width, pen);
        stroke.ContinueStroke(30, 10, img, width);
        stroke.EndStroke();
        // Samples the line the pointer followed, both end points included, at 10, 15, 20, 25 and
        // 30, so a gap in the stroke or a missing end shows.
        for (int x = 10; x <= 30; x += 5) {
            const QRgb p = img.pixel(x, 10);
            QVERIFY2(p != before.pixel(x, 10), qPrintable(QString("unchanged at x = %1").arg(x)));
            using Channel = int (*)(QRgb);
            // The casts give the three functions one common pointer type, which the braced list
            // needs in order to be looped over.
            for (const Channel channel : {Channel(qRed), Channel(qGreen), Channel(qBlue)}) {
                const int target = channel(pen.rgb());
                // The comparison is strict: a channel left at 128 fails, and so does one that
                // moved away from the pen colour. The starting gap is 128 for a target of 0 and
                // 127 for 255.
                QVERIFY(std::abs(channel(p) - target) < std::abs(128 - target));
            }
        }
        // Row 0 lies 10 rows above the stroke, more than a tip 12 wide can reach from its centre.
        QCOMPARE(img.pixel(20, 0), before.pixel(20, 0)); // far from the stroke
    }

    // The expected lists hold the stamps of the last ContinueStroke alone. They begin with the
    // starting point again when the move is long enough, because the continued line is stamped
    // from its first point to its last.
    void strokePositions_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("stamps");
        QTest::newRow("horizontal") << QPoint(5, 5) << QPoint(8, 5) << 10
                                    << QList<QPoint>{{5, 5}, {6, 5}, {7, 5}, {8, 5}};
        QTest::newRow("vertical up") << QPoint(8, 5) << QPoint(8, 2) << 10
                                     << QList<QPoint>{{8, 5}, {8, 4}, {8, 3}, {8, 2}};
        QTest::newRow("45 degrees") << QPoint(8, 2) << QPoint(11, 5) << 10
                                    << QList<QPoint>{{8, 2}, {9, 3}, {10, 4}, {11, 5}};
        // The longer axis advances by one and the other is interpolated: x is 0, 0.25, 0.5, 0.75,
        // 1 for y from 0 to 4. Halves round to even, so 0.5 becomes 0 and x turns to 1 only at y =
        // 3.
        QTest::newRow("steep") << QPoint(0, 0) << QPoint(1, 4) << 10
                               << QList<QPoint>{
                                      {0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}; // round(0.5)=0, round(2.5/4..)
        // A move of 2 is shorter than the stamp distance of such a wide brush, yet the end point
        // still gets one stamp.
        QTest::newRow("within spacing") << QPoint(5, 5) << QPoint(7, 5) << 100 << QList<QPoint>{{7, 5}};
        // With start and end equal there is no direction to step along; one stamp is expected.
        QTest::newRow("no move") << QPoint(5, 5) << QPoint(5, 5) << 10 << QList<QPoint>{{5, 5}};
    }
    void strokePositions()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, width);
        QFETCH(QList<QPoint>, stamps);
        QImage img = Filled(20, 20, qRgb(255, 255, 255));
        TPenStroke stroke;
        stroke.StartStroke(from.x(), from.y(), img, width, Qt::red);
        stroke.ContinueStroke(to.x(), to.y(), img, width);
        QCOMPARE(stroke.LastStamps(), stamps);
        stroke.EndStroke();
        // After EndStroke a further move must draw nothing, and it must also clear the list
        // instead of leaving the stamps of the previous move in it.
        stroke.ContinueStroke(1, 1, img, width);
        QVERIFY(stroke.LastStamps().isEmpty());
    }

    // The rows fit L = 7w at width 1, 5w at 2 and 3, 4w at 4 and 5, and 3w from 6 on. D is L times
    // 1.2 up to width 3, 1 at 4 and 5, 0.9 from 6 to 9 and 0.8 from 10, rounded: width 8 gives L =
    // 24 and D = round(21.6) = 22. The head therefore shrinks from width 5 to 6, where the factor
    // changes.
    void arrowSizeRules_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("L");
        QTest::addColumn<int>("D");
        QTest::newRow("1") << 1 << 7 << 8;
        QTest::newRow("2") << 2 << 10 << 12;
        QTest::newRow("3") << 3 << 15 << 18;
        QTest::newRow("4") << 4 << 16 << 16;
        QTest::newRow("5") << 5 << 20 << 20;
        QTest::newRow("6") << 6 << 18 << 16;
        QTest::newRow("7") << 7 << 21 << 19;
        QTest::newRow("8") << 8 << 24 << 22;
        QTest::newRow("9") << 9 << 27 << 24;
        QTest::newRow("10") << 10 << 30 << 24;
        QTest::newRow("11") << 11 << 33 << 26;
        QTest::newRow("12") << 12 << 36 << 29;
    }
    void arrowSizeRules()
    {
        QFETCH(int, w);
        QFETCH(int, L);
        QFETCH(int, D);
        // In the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 for width 1,
        // 7.5 gives 8 for width 3, 12.5 gives 12 for width 5.
        const int editorL = int(std::nearbyint(w * 2.5)); // the editor's round(2.5 w)
        const TArrowGeometry g = ArrowGeometry(QPoint(0, 0), QPoint(200, 0), w, editorL);
        QCOMPARE(g.headLength, L);
        QCOMPARE(g.headDepth, D);
        QVERIFY(g.draw);
    }

    // For width 1 the head is 8 deep, and that is where the limit falls: a distance of 7 is
    // refused, exactly 8 is drawn.
    void arrowTooShort()
    {
        QVERIFY(!ArrowGeometry(QPoint(0, 0), QPoint(7, 0), 1, 2).draw);
        QVERIFY(ArrowGeometry(QPoint(0, 0), QPoint(8, 0), 1, 2).draw);
        QImage img = Filled(20, 20, qRgb(255, 255, 255));
        const QImage before = img.copy();
        {
            // The inner block destroys the painter, which ends painting on img before its pixels
            // are read. The distance here is 5, so the picture must stay untouched.
            QPainter p(&img);
            DrawArrow(p, Qt::black, QPoint(2, 2), QPoint(7, 2), 1, 2);
        }
        QCOMPARE(img, before);
    }

    // The base B lies D = 16 back from the tip, at 40 - 16 = 24. The outline runs from the tip
    // over one wing, along the shaft to the tail and back over the other wing, and repeats the tip
    // to close itself; h is the half height of the head and q that of the shaft.
    void arrowPolygon()
    {
        // w 4: L = D = 16, h = max(6, 16) div 2 = 8, q = 2; horizontal: B = (24, 0)
        const TArrowGeometry g = ArrowGeometry(QPoint(0, 0), QPoint(40, 0), 4, 10);
        const QPolygon expected{QPoint(40, 0), QPoint(24, 8),  QPoint(24, 2),  QPoint(0, 2),
                                QPoint(0, -2), QPoint(24, -2), QPoint(24, -8), QPoint(40, 0)};
        QCOMPARE(g.base, QPoint(24, 0));
        QCOMPARE(g.polygon, expected);
        // drawn: the shaft and the head are in the arrow colour
        QImage img = Filled(60, 30, qRgb(255, 255, 255));
        {
            QPainter p(&img);
            // The painter's own pen is red, so blue pixels below prove that the colour argument
            // decides, not the pen that was set.
            p.setPen(QPen(Qt::red, 4));
            DrawArrow(p, Qt::blue, QPoint(5, 15), QPoint(45, 15), 4, 10);
            QCOMPARE(p.brush(), QBrush()); // restored
        }
        QCOMPARE(img.pixel(10, 15), qRgb(0, 0, 255));
        QCOMPARE(img.pixel(40, 15), qRgb(0, 0, 255));
        // The base is at x = 45 - 16 = 29, so at x = 30 the head still reaches 8 * 15 / 16 = 7.5
        // to each side. Row 21 is 6 below the axis, while the shaft with its pen ends at 4.
        QCOMPARE(img.pixel(30, 21), qRgb(0, 0, 255)); // inside the head, beyond the shaft
        QCOMPARE(img.pixel(10, 25), qRgb(255, 255, 255));
    }

    void thickArrowIsOutlinedWithThePen_data()
    {
        // Pen width 8 from (20, 50) to (180, 50): L = 24, D = 22, h = 12, q = 4, so the polygon is
        // the shaft rows 46..54 from x = 20 to the base x = 158 and the head up to y = 38 and 62
        // with its tip at x = 180. The pen (half width 4, mitred joins) widens all of it by 4.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("inked");
        QTest::newRow("shaft middle") << QPoint(100, 50) << true;
        QTest::newRow("shaft top edge, widened") << QPoint(100, 43) << true;
        QTest::newRow("shaft bottom edge, widened") << QPoint(100, 56) << true;
        // The widened shaft spans y = 42 to 58, so 43 and 56 are inside while 40 and 60 are
        // outside. The sample points keep at least a pixel from the expected edges, so how the
        // rasteriser treats the edge itself does not matter.
        QTest::newRow("above the shaft") << QPoint(100, 40) << false;
        QTest::newRow("below the shaft") << QPoint(100, 60) << false;
        QTest::newRow("tail, widened") << QPoint(17, 50) << true;
        QTest::newRow("tail corner, widened") << QPoint(17, 43) << true;
        // The tail at x = 20 is widened to 16, which puts 17 inside and 13 outside.
        QTest::newRow("before the tail") << QPoint(13, 50) << false;
        QTest::newRow("tip, mitred") << QPoint(186, 50) << true; // mitre reaches 4 / sin(28.6) = 8.4
        QTest::newRow("beyond the tip") << QPoint(191, 50) << false;
        QTest::newRow("head base, lower wing widened") << QPoint(155, 60) << true;
        QTest::newRow("head base, upper wing widened") << QPoint(155, 40) << true;
        // The base edge moves back from 158 to 154, so x = 155 above is inked and 150 is not; at y
        // = 60 the shaft does not cover it either.
        QTest::newRow("behind the head base") << QPoint(150, 60) << false;
        QTest::newRow("slanted edge, 3 out") << QPoint(170, 58) << true;
        QTest::newRow("slanted edge, 6 out") << QPoint(172, 61) << false;
        QTest::newRow("lower wing corner") << QPoint(158, 64) << true;
    }
    void thickArrowIsOutlinedWithThePen()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, inked);
        QImage img = Filled(200, 100, qRgb(255, 255, 255));
        {
            QPainter p(&img);
            const QPen before(Qt::red, 8);
            p.setPen(before); // the editor sets the canvas pen width to the pen width
            DrawArrow(p, Qt::blue, QPoint(20, 50), QPoint(180, 50), 8, 20);
            // DrawArrow has to put back the caller's pen, colour and width alike, although it
            // outlines in the arrow colour.
            QCOMPARE(p.pen(), before);
        }
        QCOMPARE(img.pixel(at), inked ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
    }

    void colorDistanceAndBlend()
    {
        QCOMPARE(ColorDistancePercent(qRgb(0, 0, 0), qRgb(255, 255, 255)), 100);
        QCOMPARE(ColorDistancePercent(qRgb(255, 255, 255), qRgb(255, 255, 255)), 0);
        // 130050 is 2 * 255 * 255, so this difference in blue alone counts double under the root.
        QCOMPARE(ColorDistance(qRgb(255, 255, 255), qRgb(255, 255, 0)), std::sqrt(130050.0));
        QCOMPARE(BlendColor(qRgb(255, 255, 0), qRgb(255, 255, 255), 70), qRgb(255, 255, 77));
        QCOMPARE(BlendColor(qRgb(255, 255, 0), qRgb(0, 0, 0), 5), qRgb(12, 12, 0));
    }

    void dominantCorner()
    {
        QImage img = Filled(4, 4, qRgb(255, 255, 255), QImage::Format_ARGB32);
        // The corners are the last pixels inside the rectangle, so (3, 0) is one of them in a
        // picture 4 wide. Three white corners outvote this black one.
        img.setPixel(3, 0, qRgb(0, 0, 0));
        QCOMPARE(DominantCornerColor(img, QRect(0, 0, 4, 4)), qRgb(255, 255, 255));
        // two and two: the first in order, (left, bottom)
        img.setPixel(0, 3, qRgb(0, 0, 0));
        QCOMPARE(DominantCornerColor(img, QRect(0, 0, 4, 4)), qRgb(0, 0, 0));
    }

    // The area is given by two corner points, with the right column belonging to it and the bottom
    // row not. On a light background white turns yellowish, and the results equal the two blends
    // tested above: 70% for a pixel at distance 0 from the background, 5% for one at distance 100.
    void highlightLight()
    {
        QImage img = Filled(6, 6, qRgb(255, 255, 255));
        img.setPixel(2, 1, qRgb(0, 0, 0));
        HighlightArea(img, 1, 1, 3, 3);
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        QCOMPARE(img.pixel(1, 1), qRgb(255, 255, 77));
        QCOMPARE(img.pixel(3, 2), qRgb(255, 255, 77));  // right column included
        QCOMPARE(img.pixel(2, 1), qRgb(12, 12, 0));     // dark text barely moves
        QCOMPARE(img.pixel(1, 3), qRgb(255, 255, 255)); // bottom row excluded
        QCOMPARE(img.pixel(4, 1), qRgb(255, 255, 255));
    }

    // On a dark background red and green stay and blue is inverted: 30 becomes 255 - 30 = 225 and
    // 0 becomes 255.
    void highlightDark()
    {
        QImage img = Filled(6, 6, qRgb(0, 0, 0));
        img.setPixel(2, 2, qRgb(10, 20, 30));
        HighlightArea(img, 1, 1, 4, 4);
        QCOMPARE(img.pixel(2, 2), qRgb(10, 20, 225));
        QCOMPARE(img.pixel(1, 1), qRgb(0, 0, 255));
        QCOMPARE(img.pixel(5, 5), qRgb(0, 0, 0));
        // off the picture: no crash, only the part on it changes
        HighlightArea(img, 4, 4, 40, 40);
        QImage empty;
        HighlightArea(empty, 0, 0, 5, 5);
    }

    // The points go round in steps of 36 degrees starting straight down, inner points at even and
    // outer ones at odd indices, so the fifth step lands straight up. Coordinates are truncated:
    // 74.98 gives 74 and 8.55 gives 8.
    void starPoints()
    {
        const QPolygon p = StarPoints(QRect(0, 0, 104, 104));
        QCOMPARE(p.size(), 10);
        // r = min(0.48 * 100, 0.5 * 100) = 48, centre (52, (102 * 1.2 + 2) / 2.2 = 56.545)
        QCOMPARE(p[0], QPoint(52, 74)); // inner point below: 56.545 + 18.432
        QCOMPARE(p[5], QPoint(52, 8));  // outer point above: 56.545 - 48
        QCOMPARE(p[1],
                 QPoint(int(std::sin(M_PI / 5) * 48 + 52), int(std::cos(M_PI / 5) * 48 + 56.545454545)));
    }

    void lightningPoints()
    {
        const QPolygon p = LightningPoints(QRect(10, 20, 100, 50));
        QCOMPARE(p.size(), 11);
        // The shape reaches x + width and y + height, one beyond QRect::right() and bottom(),
        // which are 109 and 69 here.
        QCOMPARE(p[0], QPoint(110, 70));
        QCOMPARE(p[1], QPoint(60, 58)); // 57.5 rounds to even
        QCOMPARE(p[5], QPoint(10, 30));
        QCOMPARE(p[6], QPoint(45, 20));
        // Halves go to the even neighbour, so 53.5 goes up here, and 57.5 went up to 58 above.
        QCOMPARE(p[10], QPoint(79, 54)); // 78.99.., 53.5 -> 54
    }

    void heartPoints()
    {
        // A very flat selection squeezes the curve's height without changing the number of points;
        // the width must still be used in full, up to x = 100.
        const QPolygon p = HeartPoints(QRect(0, 0, 100, 3));
        QCOMPARE(p.size(), 200);
        QCOMPARE(p.boundingRect().left(), 0);
        QCOMPARE(p.boundingRect().right(), 100);
        QVERIFY(p.boundingRect().bottom() <= 3);
    }

    void shapesCoverTheSelection()
    {
        QImage img = Filled(20, 20, qRgb(255, 255, 255));
        // The rectangle covers x from 2 to 6 and y from 3 to 6. The checks take the last pixel
        // inside and its first neighbours to the right and below, so an extra row or column would
        // show.
        DrawShape(img, TShapeKind::RectangleFilled, QRect(2, 3, 5, 4), Qt::red, 1);
        QCOMPARE(img.pixel(2, 3), qRgb(255, 0, 0));
        QCOMPARE(img.pixel(6, 6), qRgb(255, 0, 0));
        QCOMPARE(img.pixel(7, 6), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(6, 7), qRgb(255, 255, 255));
        // Neither the red nor the width of 9 may have any effect for this kind. Comparing whole
        // images also proves that the format was kept.
        DrawShape(img, TShapeKind::ClearWithWhite, QRect(0, 0, 20, 20), Qt::red, 9);
        QCOMPARE(img, Filled(20, 20, qRgb(255, 255, 255)));
        DrawShape(img, TShapeKind::EllipseOutline, QRect(2, 2, 10, 10), Qt::blue, 1);
        QCOMPARE(img.pixel(7, 7), qRgb(255, 255, 255)); // inside untouched
        QCOMPARE(img.pixel(2, 7), qRgb(0, 0, 255));
        DrawStar(img, QRect(0, 0, 0, 0), Qt::red); // empty selection: nothing
        QImage empty;
        DrawSmiley(empty, QRect(0, 0, 50, 50));
        // The green ground differs from both the yellow of the face and the white of the other
        // canvases.
        QImage face = Filled(60, 60, qRgb(0, 128, 0));
        DrawSmiley(face, QRect(0, 0, 60, 60));
        QCOMPARE(face.pixel(1, 1), qRgb(0, 128, 0));     // outside the shrunk box
        QCOMPARE(face.pixel(10, 30), qRgb(255, 255, 0)); // face fill
    }

    void floodFillStopsAtPen()
    {
        QImage img = Filled(10, 10, qRgb(255, 255, 255));
        DrawShape(img, TShapeKind::RectangleOutline, QRect(2, 2, 6, 6), Qt::black, 1);
        // The outline occupies 2 to 7 in both directions, which leaves 3 to 6 inside, 4 * 4 = 16
        // pixels. The last colour is the boundary at which the fill stops, and the return value
        // counts the filled pixels.
        QCOMPARE(FloodFill(img, QPoint(4, 4), Qt::red, Qt::black), 16LL);
        QCOMPARE(img.pixel(4, 4), qRgb(255, 0, 0));
        QCOMPARE(img.pixel(0, 0), qRgb(255, 255, 255));
        // a gap lets it out
        img.setPixel(2, 4, qRgb(255, 0, 0));
        // The outline had 20 pixels and one is now red, so 19 black ones remain and 81 are filled.
        // The fill crosses both the red inside and the white outside, since only the boundary
        // colour stops it.
        QCOMPARE(FloodFill(img, QPoint(4, 4), Qt::green, Qt::black), 100LL - 19);
        QCOMPARE(img.pixel(0, 0), qRgb(0, 255, 0));
        // This start point lies on the outline itself and the next one outside the picture; both
        // fill nothing.
        QCOMPARE(FloodFill(img, QPoint(2, 2), Qt::green, Qt::black), 0LL);
        QCOMPARE(FloodFill(img, QPoint(-1, 2), Qt::green, Qt::black), 0LL);
    }

    void speechBubbleFillsInside()
    {
        // The dark grey is neither the white of the fill nor the black of the pen, so either of
        // them leaking outside would be seen.
        QImage img = Filled(120, 80, qRgb(40, 40, 40));
        DrawSpeechBubble(img, QRect(5, 5, 100, 60), true, Qt::black, 2);
        QCOMPARE(img.pixel(55, 35), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(1, 1), qRgb(40, 40, 40)); // outside stays
        QCOMPARE(img.pixel(115, 75), qRgb(40, 40, 40));
    }

    // The picture is scaled by the smaller of the two side ratios and centred. For 200 x 100 in
    // 100 x 100 that is 0.5, giving 100 x 50 and a margin of 25 above; for 10 x 40 in 80 x 80 it
    // is 2, giving 20 x 80 and x = 10 + 30.
    void fitRect_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide into square")
            << QSize(200, 100) << QRect(0, 0, 100, 100) << QRect(0, 25, 100, 50);
        QTest::newRow("tall into square") << QSize(10, 40) << QRect(10, 10, 80, 80) << QRect(40, 10, 20, 80);
        QTest::newRow("same shape") << QSize(30, 20) << QRect(5, 5, 60, 40) << QRect(5, 5, 60, 40);
        // No ratio can be formed from a side of 0, so the selection comes back unchanged.
        QTest::newRow("empty picture") << QSize(0, 5) << QRect(1, 2, 3, 4) << QRect(1, 2, 3, 4);
    }
    void fitRect()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, selection);
        QFETCH(QRect, expected);
        QCOMPARE(FitRect(picture, selection), expected);
    }

    // A flat picture must stay exactly flat at any size, which holds only if the weights for each
    // target pixel add up to one, also at the borders where the kernel reaches past the picture.
    void lanczos()
    {
        const QImage flat = Filled(13, 7, qRgb(90, 30, 200));
        const QImage up = LanczosResample(flat, QSize(40, 21));
        QCOMPARE(up.size(), QSize(40, 21));
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 40; ++x)
                QCOMPARE(up.pixel(x, y), qRgb(90, 30, 200));
        const QImage down = LanczosResample(flat, QSize(3, 2));
        QCOMPARE(down.pixel(2, 1), qRgb(90, 30, 200));
        // At equal size the result is the plain format conversion, with no resampling loss.
        QCOMPARE(LanczosResample(flat, flat.size()), flat.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(LanczosResample(flat, QSize(0, 3)).isNull());
        QImage target = Filled(100, 100, qRgb(255, 255, 255));
        // The insert combines fitting and resampling: 200 x 100 becomes 100 x 50 in rows 25 to 74.
        // The checks take the first and last of these rows and the white rows next to them.
        QVERIFY(InsertPictureIntoSelection(target, Filled(200, 100, qRgb(0, 0, 0)), QRect(0, 0, 100, 100)));
        QCOMPARE(target.pixel(50, 24), qRgb(255, 255, 255));
        QCOMPARE(target.pixel(50, 25), qRgb(0, 0, 0));
        QCOMPARE(target.pixel(99, 74), qRgb(0, 0, 0));
        QCOMPARE(target.pixel(50, 75), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
