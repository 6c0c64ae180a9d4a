/*
 * Checks the arithmetic that decides where a window goes on a screen. Windows and screens are
 * plain rectangles passed to free functions, so no real window or display is involved. The first
 * tests use windows that fit and look mainly at the top left corner, while the later ones compare
 * whole rectangles, because a window too large for its screen must also be cut. Several rows use a
 * screen that starts at x = 1920, which catches code that takes the screen's corner to be 0, 0.
 */
#include "base/WindowPlacement.h"

#include <QtTest>

class TestPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void centred_data();
    void centred();
    void keptOnScreen_data();
    void keptOnScreen();
    void placedBeside();
    void cutToTheScreen_data();
    void cutToTheScreen();
    void restoredOnScreen_data();
    void restoredOnScreen();
};

void TestPlacement::centred_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    // Half the screen less half the window: 960 - 200 = 760 and 540 - 150 = 390. QRect::center()
    // would give 959 for this screen, one pixel less, because right() is left() + width() - 1.
    QTest::newRow("even") << QRect(0, 0, 400, 300) << QRect(0, 0, 1920, 1080) << QPoint(760, 390);
    // Each half is rounded towards zero on its own.
    QTest::newRow("odd sizes") << QRect(0, 0, 401, 301) << QRect(0, 0, 1367, 769)
                               << QPoint(683 - 200, 384 - 150);
    // The screen's own offset is added: 1920 + 640 - 200 = 2360.
    QTest::newRow("second screen") << QRect(0, 0, 400, 300) << QRect(1920, 0, 1280, 1024)
                                   << QPoint(2360, 362);
}

void TestPlacement::centred()
{
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(CentredOnScreen(window, screen).topLeft(), expected);
    // A window that fits is only moved, never resized.
    QCOMPARE(CentredOnScreen(window, screen).size(), window.size());
}

void TestPlacement::keptOnScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<bool>("lenient");
    QTest::addColumn<QPoint>("expected");
    // Screen 1000 x 800.
    QTest::newRow("strict inside") << QRect(10, 10, 200, 100) << false << QPoint(10, 10);
    QTest::newRow("strict negative") << QRect(-5, -7, 200, 100) << false << QPoint(0, 0);
    // Moved back just far enough to be wholly visible: 1000 - 200 = 800 and 800 - 100 = 700.
    QTest::newRow("strict right and bottom") << QRect(900, 750, 200, 100) << false << QPoint(800, 700);
    QTest::newRow("lenient slightly off left stays") << QRect(-50, 10, 200, 100) << true << QPoint(-50, 10);
    // With 150 of 200 pixels hidden the window returns to the edge, while 50 hidden in the row
    // above are accepted.
    QTest::newRow("lenient mostly off left") << QRect(-150, 10, 200, 100) << true << QPoint(0, 10);
    // The top is handled more tightly than the sides: 30 of 100 pixels above the edge are enough
    // to bring the window down to 0.
    QTest::newRow("lenient mostly off top") << QRect(10, -30, 200, 100) << true << QPoint(10, 0);
    QTest::newRow("lenient slightly off right stays") << QRect(850, 10, 200, 100) << true << QPoint(850, 10);
    // Only 50 pixels would be visible, so the window goes to 300 pixels from the right edge, 1000
    // - 300 = 700, whatever its own width. The next row does the same at the bottom: 800 - 300 =
    // 500.
    QTest::newRow("lenient far right") << QRect(950, 10, 200, 100) << true << QPoint(700, 10);
    QTest::newRow("lenient far bottom") << QRect(10, 750, 200, 100) << true << QPoint(10, 500);
}

void TestPlacement::keptOnScreen()
{
    QFETCH(QRect, window);
    QFETCH(bool, lenient);
    QFETCH(QPoint, expected);
    QCOMPARE(KeptOnScreen(window, QRect(0, 0, 1000, 800), lenient).topLeft(), expected);
}

void TestPlacement::placedBeside()
{
    const QRect screen(0, 0, 1000, 800);
    // The window goes to the right of the other rectangle, 100 + 300 = 400, and keeps its own y.
    QCOMPARE(PlacedBeside(QRect(0, 50, 200, 100), QRect(100, 10, 300, 300), screen).topLeft(),
             QPoint(400, 50));
    // The right side would be x = 900, where 200 pixels do not fit into 1000. The window is pushed
    // back to 800 and may then cover part of its neighbour.
    QCOMPARE(PlacedBeside(QRect(0, 50, 200, 100), QRect(600, 10, 300, 300), screen).topLeft(),
             QPoint(800, 50));
}

enum class Rule { Centred, Strict, Lenient, Beside, Fitted };
// Makes the enum known to Qt's meta type system, so that it can be a column of the data table. The
// macro has to stand outside any class or namespace.
Q_DECLARE_METATYPE(Rule)

// A window larger than the screen it opens on (a small laptop screen, a large
// scale) is cut to the screen and lies wholly on it, whichever rule places it.
void TestPlacement::cutToTheScreen_data()
{
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    // 1600 x 1000 at scale 1.5: 1067 x 667 logical pixels.
    const QRect scaled(0, 0, 1067, 667);
    const QRect small(0, 0, 1024, 600);
    const QRect second(1920, 0, 1024, 600);
    QTest::newRow("centred, main window at scale 1.5")
        << Rule::Centred << QRect(0, 0, 1311, 793) << scaled << QRect(0, 0, 1067, 667);
    // Each direction is cut on its own. The width drops from 1140 to 1024, while the height stays
    // 300 and is centred: 300 - 150 = 150.
    QTest::newRow("centred, too wide only")
        << Rule::Centred << QRect(0, 0, 1140, 300) << small << QRect(0, 150, 1024, 300);
    QTest::newRow("centred, too tall only")
        << Rule::Centred << QRect(0, 0, 794, 871) << small << QRect(115, 0, 794, 600);
    QTest::newRow("centred, second screen")
        << Rule::Centred << QRect(0, 0, 1263, 639) << second << QRect(1920, 0, 1024, 600);
    QTest::newRow("strict, too large above and left")
        << Rule::Strict << QRect(-50, -50, 2000, 1000) << small << QRect(0, 0, 1024, 600);
    // The cut has to come before the move. At 1024 wide the window fits only at x = 0, while y =
    // 100 already fits and stays.
    QTest::newRow("strict, too wide at the right")
        << Rule::Strict << QRect(500, 100, 1200, 300) << small << QRect(0, 100, 1024, 300);
    QTest::newRow("strict, too tall on the second screen")
        << Rule::Strict << QRect(2000, 300, 487, 700) << second << QRect(2000, 0, 487, 600);
    // The lenient rule lets a window hang over the edge, but never with more than the screen's size.
    QTest::newRow("lenient, too large")
        << Rule::Lenient << QRect(900, 500, 1500, 900) << small << QRect(900, 500, 1024, 600);
    // The step back to 300 pixels from the right edge would give 280 - 300 = -20, so the left edge
    // of the screen sets the limit and x becomes 0.
    QTest::newRow("lenient, screen narrower than 300")
        << Rule::Lenient << QRect(250, 10, 200, 100) << QRect(0, 0, 280, 600) << QRect(0, 10, 200, 100);
    // The place beside the neighbour would be x = 400, but a window cut to the full 1024 x 600
    // fits only at the screen's corner.
    QTest::newRow("beside, too wide")
        << Rule::Beside << QRect(0, 50, 1172, 624) << small << QRect(0, 0, 1024, 600);
    QTest::newRow("fitted, off the bottom right")
        << Rule::Fitted << QRect(900, 500, 400, 300) << small << QRect(624, 300, 400, 300);
    QTest::newRow("fitted, above and left of the second screen")
        << Rule::Fitted << QRect(1800, -40, 400, 300) << second << QRect(1920, 0, 400, 300);
    QTest::newRow("fitted, inside stays")
        << Rule::Fitted << QRect(10, 20, 400, 300) << small << QRect(10, 20, 400, 300);
}

void TestPlacement::cutToTheScreen()
{
    QFETCH(Rule, rule);
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    QRect placed;
    switch (rule) {
    case Rule::Centred:
        placed = CentredOnScreen(window, screen);
        break;
    case Rule::Strict:
        placed = KeptOnScreen(window, screen, false);
        break;
    case Rule::Lenient:
        placed = KeptOnScreen(window, screen, true);
        break;
    case Rule::Beside:
        // The neighbour is placed relative to the screen, so a row for another screen would still
        // have it 100 pixels from the left edge.
        placed = PlacedBeside(window, QRect(screen.left() + 100, 10, 300, 300), screen);
        break;
    case Rule::Fitted:
        placed = FittedToScreen(window, screen);
        break;
    }
    QCOMPARE(placed, expected);
}

void TestPlacement::restoredOnScreen_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("expected");
    // Screen 1067 x 667.
    QTest::newRow("saved at scale 1, restored at 1.5") << QRect(100, 50, 1311, 793) << QRect(0, 0, 1067, 667);
    // The height is cut to 667, which leaves only y = 0. The x of 100 is kept because the width
    // fits.
    QTest::newRow("taller than the screen, partly below")
        << QRect(100, 300, 400, 900) << QRect(100, 0, 400, 667);
    QTest::newRow("wider than the screen, left of it")
        << QRect(-700, 10, 1200, 300) << QRect(0, 10, 1067, 300);
    // One that fits keeps the reachability rule: partly off stays, far off comes back.
    QTest::newRow("fits, partly off") << QRect(-300, 100, 400, 300) << QRect(-300, 100, 400, 300);
    // A window that is out of reach comes back wholly visible, flush with the right edge: 1067 -
    // 400 = 667. This differs from the lenient rule, which goes to 300 pixels from the edge.
    QTest::newRow("fits, far off the right") << QRect(1800, 100, 400, 300) << QRect(667, 100, 400, 300);
}

void TestPlacement::restoredOnScreen()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    QCOMPARE(RestoredOnScreen(saved, QRect(0, 0, 1067, 667)), expected);
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
