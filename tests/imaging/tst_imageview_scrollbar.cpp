// The owner-drawn scroll bar of the image view.
#include "tst_imageview_support.h"

#include "imaging/pixels/PixelMath.h"

#include <QSignalSpy>

// Drives the scroll bar by synthetic mouse events and by its setters, then checks its position,
// its area rectangles, its signals and its painted pixels. Most of the numbers follow from the
// default bar: 150 pixels long, an 18-pixel button at either end and a 15-pixel thumb, which
// leaves 99 pixels of thumb travel for positions 0 to 100. Press and Release deliver their events
// before they return, while repeated steps need the event loop, which QTRY_VERIFY keeps running as
// it waits. Two tests take the bar from a whole image view, to check that the picture scrolls
// along with it. The tests share no state: each builds its own bar or view, and Qt Test pairs a
// "_data" function with the test of the same name.
class TestImageViewScrollBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void thumbGeometry_data();
    void thumbGeometry();
    void shortTrackHidesThumbButArrowsWork();
    void setterGuards();
    void arrowStepsAtPressThenRepeats_data();
    void arrowStepsAtPressThenRepeats();
    void shortClickStepsOnce_data();
    void shortClickStepsOnce();
    void pageStepMovesOneVisiblePage();
    void trackPagesUntilThumbReachesMouse();
    void disabledBarIgnoresPosition();
    void proportionalThumb();
    void thumbDrag_data();
    void thumbDrag();
    void scrollHandlerMayChangePosition();
    void verticalKindSwapsSize();
    void darkColors();
    void paintHandlerCanStop();
};

void TestImageViewScrollBar::defaults()
{
    TMyScrollBar bar;
    QCOMPARE(bar.size(), QSize(150, 18));
    QCOMPARE(bar.Min(), 0);
    QCOMPARE(bar.Max(), 100);
    QCOMPARE(bar.Position(), 0);
    QCOMPARE(bar.SmallChange(), 1);
    QCOMPARE(bar.LargeChange(), 5);
    QCOMPARE(bar.ScrollerWidth(), 15);
    // The names follow the value, not the screen: the "Down" button lowers the position and sits
    // at the left, the "Up" button raises it and starts at 150 - 18 = 132.
    QCOMPARE(bar.AreaRect(saBtnArrowDown), QRect(0, 0, 18, 18));
    QCOMPARE(bar.AreaRect(saBtnArrowUp), QRect(132, 0, 18, 18));
}

void TestImageViewScrollBar::thumbGeometry_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("thumbStart");
    // Free travel of the thumb is length - 2 × 18 - 15.
    QTest::newRow("start") << 150 << 100 << 0 << 18;
    QTest::newRow("end") << 150 << 100 << 100 << 18 + 99;
    QTest::newRow("30 %") << 150 << 100 << 30 << 18 + 30;                       // 29.7
    // The two half-way rows tell rounding to even from rounding up: 50.5 must give 50, which
    // rounding up would miss, and 51.5 must give 52, which cutting off the fraction would miss.
    QTest::newRow("half of 101 rounds to even") << 152 << 100 << 50 << 18 + 50; // 50.5
    QTest::newRow("half of 103 rounds to even") << 154 << 100 << 50 << 18 + 52; // 51.5
    // An empty range has no proportion to compute; the thumb has to rest at the start of the track
    // instead of dividing by zero.
    QTest::newRow("max 0") << 150 << 0 << 0 << 18;
}

void TestImageViewScrollBar::thumbGeometry()
{
    QFETCH(int, length);
    QFETCH(int, max);
    QFETCH(int, position);
    QFETCH(int, thumbStart);
    TMyScrollBar bar;
    bar.resize(length, 18);
    bar.SetMax(max);
    bar.SetPosition(position);
    QVERIFY(bar.ScrollerVisible());
    const QRect thumb = bar.AreaRect(saScroller);
    QCOMPARE(thumb.x(), thumbStart);
    QCOMPARE(thumb.width(), 15);
    // The areas must join without gap or overlap: the lower track runs from the first button to
    // the thumb, and the upper track begins at the pixel after the thumb.
    QCOMPARE(bar.AreaRect(saTrackDown), QRect(18, 0, thumbStart - 18, 18));
    QCOMPARE(bar.AreaRect(saTrackUp).left(), thumbStart + 15);
    // QRect::right() is the last pixel inside, so a track that ends against a button starting at
    // length - 18 gives length - 19.
    QCOMPARE(bar.AreaRect(saTrackUp).right(), length - 19);
}

void TestImageViewScrollBar::shortTrackHidesThumbButArrowsWork()
{
    TMyScrollBar bar;
    bar.resize(40, 18); // 4 pixels of track for a 15-pixel thumb
    bar.show();
    QVERIFY(!bar.ScrollerVisible());
    QCOMPARE(bar.AreaRect(saScroller).width(), 0);
    Press(&bar, Qt::LeftButton, QPoint(30, 9));
    // The press accounts for one step, so reaching 2 proves that the repeat also runs when there
    // is no thumb.
    QTRY_VERIFY(bar.Position() >= 2);
    Release(&bar, Qt::LeftButton, QPoint(30, 9));
    QVERIFY(!bar.RepeatActive());
}

void TestImageViewScrollBar::setterGuards()
{
    TMyScrollBar bar;
    QSignalSpy changes(&bar, &TMyScrollBar::OnChange);
    // A refused value leaves the old one standing; it is not clamped to the nearest allowed one.
    // The steps must satisfy 0 < SmallChange < LargeChange when the small one is set.
    bar.SetSmallChange(5); // not below LargeChange 5
    QCOMPARE(bar.SmallChange(), 1);
    bar.SetSmallChange(0);
    QCOMPARE(bar.SmallChange(), 1);
    bar.SetSmallChange(4);
    QCOMPARE(bar.SmallChange(), 4);
    bar.SetLargeChange(3); // below SmallChange
    QCOMPARE(bar.LargeChange(), 5);
    bar.SetLargeChange(0);
    QCOMPARE(bar.LargeChange(), 5);
    bar.SetMax(-1);
    QCOMPARE(bar.Max(), 100);
    bar.SetMin(101);
    QCOMPARE(bar.Min(), 0);
    // Unlike the step sizes and the limits, a position out of range is clamped: 250 becomes 100,
    // and that counts as one change.
    bar.SetPosition(250);
    QCOMPARE(bar.Position(), 100);
    QCOMPARE(changes.count(), 1);
    bar.SetPosition(100);
    QCOMPARE(changes.count(), 1); // unchanged: no event
    // Lowering the maximum below the position pulls the position along, from 100 to 40, and
    // announces it like any other change.
    bar.SetMax(40);
    QCOMPARE(bar.Position(), 40);
    QCOMPARE(changes.count(), 2);
    bar.SetMin(10);
    bar.SetMax(5); // below Min
    QCOMPARE(bar.Max(), 40);
    bar.SetPosition(0);
    QCOMPARE(bar.Position(), 10);
}

void TestImageViewScrollBar::arrowStepsAtPressThenRepeats_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::newRow("right arrow") << QPoint(140, 9) << 50 << 1;
    QTest::newRow("left arrow") << QPoint(5, 9) << 50 << -1;
}

// A press steps at once (a touchpad tap is a press and a release a few milliseconds apart);
// holding on repeats the step.
void TestImageViewScrollBar::arrowStepsAtPressThenRepeats()
{
    QFETCH(QPoint, at);
    QFETCH(int, start);
    QFETCH(int, step);
    TMyScrollBar bar;
    bar.show();
    bar.SetPosition(start);
    QList<int> seen;
    // Positions are recorded as they are announced, since a timer may step again between two reads
    // of Position().
    connect(&bar, &TMyScrollBar::OnChange, &bar, [&] { seen << bar.Position(); });
    Press(&bar, Qt::LeftButton, at);
    QCOMPARE(bar.Position(), start + step); // the first step comes with the press
    QVERIFY(bar.RepeatActive());
    QTRY_VERIFY(seen.size() >= 3);
    // Further repeats may have arrived by now, so just the first three entries are compared: for
    // the right arrow 51, 52 and 53.
    QCOMPARE(seen.mid(0, 3), QList<int>({start + step, start + 2 * step, start + 3 * step}));
    Release(&bar, Qt::LeftButton, at);
    QVERIFY(!bar.RepeatActive());
    QCOMPARE(bar.MouseDownAt(), saNone);
}

void TestImageViewScrollBar::shortClickStepsOnce_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("arrow");
    QTest::addColumn<bool>("forward");
    QTest::newRow("right arrow") << false << true << true;
    QTest::newRow("left arrow") << false << true << false;
    QTest::newRow("down arrow") << true << true << true;
    QTest::newRow("track after the thumb") << false << false << true;
}

// A click on the view's bar shorter than any timer tick scrolls exactly one step.
void TestImageViewScrollBar::shortClickStepsOnce()
{
    QFETCH(bool, vertical);
    QFETCH(bool, arrow);
    QFETCH(bool, forward);
    ViewFixture f(401, 301, false);
    f.show(PatternImage(2000, 2000));
    TMyScrollBar *bar = vertical ? f.view->VertScrollBar() : f.view->HorzScrollBar();
    // Starting away from both ends leaves room for a full step either way; at a limit the step
    // would be clamped and the comparison below would fail.
    bar->SetPosition(500);
    const int start = bar->Position();
    const int step = arrow ? bar->SmallChange() : bar->PageStep();
    QVERIFY(step > 0);
    const TALScrollbarArea area =
        arrow ? (forward ? saBtnArrowUp : saBtnArrowDown) : (forward ? saTrackUp : saTrackDown);
    const QPoint at = bar->AreaRect(area).center();
    // No event loop runs between these two calls, so no timer can fire and the whole step has to
    // come from the press itself.
    Press(bar, Qt::LeftButton, at);
    Release(bar, Qt::LeftButton, at);
    QCOMPARE(bar->Position(), forward ? start + step : start - step);
    QCOMPARE(vertical ? f.view->YScrollPos() : f.view->XScrollPos(), bar->Position());
    QVERIFY(!bar->RepeatActive());
}

// On a zoomed picture a page is what the surface shows, counted in image rows.
void TestImageViewScrollBar::pageStepMovesOneVisiblePage()
{
    ViewFixture f(401, 301, false);
    f.show(PatternImage(2000, 2000)); // green tells the row (modulo 241)
    f.view->SetZoomPercent(400);      // each image row is four surface rows
    TMyScrollBar *bar = f.view->VertScrollBar();
    // The arithmetic below counts from image row 0, so the view has to start at the top.
    QCOMPARE(f.view->YScrollPos(), 0);
    // The last image row shown whole before the step.
    const int lastShown = qGreen(f.view->SurfaceImage().pixel(10, 300 - 3));
    const QPoint below = bar->AreaRect(saTrackUp).center();
    Press(bar, Qt::LeftButton, below);
    Release(bar, Qt::LeftButton, below);
    // 301 × 0.25 = 75.25, rounded to 75. The page therefore starts at row 75, right after row 74,
    // the last one shown whole.
    const int rows = RoundHalfEven(301 * 0.25); // the rows the surface shows
    QCOMPARE(f.view->YScrollPos(), rows);
    QCOMPARE(qGreen(f.view->SurfaceImage().pixel(10, 0)), rows % 241);
    QVERIFY(rows == lastShown || rows == lastShown + 1); // the next page starts where this one ended
    // And the page up key's method goes back by the same page.
    f.view->ScrollPgUp();
    QCOMPARE(f.view->YScrollPos(), 0);
}

void TestImageViewScrollBar::trackPagesUntilThumbReachesMouse()
{
    TMyScrollBar bar;
    bar.show();
    const QPoint at(110, 9);
    Press(&bar, Qt::LeftButton, at);
    QCOMPARE(bar.MouseDownAt(), saTrackUp);
    // The repeat has to end by itself while the button is still held, because Release comes later.
    QTRY_VERIFY(!bar.RepeatActive());
    // In steps of 5, position 80 puts the thumb on pixels 97 to 111, the first place where it
    // covers 110. The second condition also accepts a page that carries the thumb past the mouse.
    QVERIFY(bar.AreaRect(saScroller).contains(at) || bar.AreaRect(saTrackDown).contains(at));
    QCOMPARE(bar.Position() % 5, 0);
    QVERIFY(bar.Position() > 0 && bar.Position() < 100);
    Release(&bar, Qt::LeftButton, at);
}

void TestImageViewScrollBar::disabledBarIgnoresPosition()
{
    TMyScrollBar bar;
    bar.SetPosition(30);
    QSignalSpy changes(&bar, &TMyScrollBar::OnChange);
    bar.SetEnabled(false);
    QCOMPARE(bar.Position(), 0); // reset while still enabled
    QCOMPARE(changes.count(), 1);
    bar.SetPosition(50);
    QCOMPARE(bar.Position(), 0);
    QCOMPARE(changes.count(), 1);
    bar.SetEnabled(true);
    bar.SetPosition(50);
    QCOMPARE(bar.Position(), 50);
}

void TestImageViewScrollBar::proportionalThumb()
{
    TMyScrollBar bar;
    bar.SetLargeChange(40);
    QCOMPARE(bar.ScrollerWidth(), 15);
    // The flag is a plain field, set without a setter. The widths are read after a later
    // SetLargeChange, so nothing here shows that the flag alone resizes the thumb.
    bar.FProportional = true;
    bar.SetLargeChange(41);
    QCOMPARE(bar.ScrollerWidth(), 41);
    bar.SetLargeChange(10);
    QCOMPARE(bar.ScrollerWidth(), 18); // never shorter than the stored button width
    QCOMPARE(bar.AreaRect(saScroller).width(), 18);
}

void TestImageViewScrollBar::thumbDrag_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("position");
    // Pressed 7 pixels into the thumb at the start; 99 pixels of travel.
    QTest::newRow("half way") << 75 << 51; // 50.505 %
    QTest::newRow("end") << 124 << 100;
    // The mouse may leave the bar while the button is held; the position then stops at the limit.
    QTest::newRow("beyond the end") << 400 << 100;
    QTest::newRow("before the start") << -30 << 0;
}

void TestImageViewScrollBar::thumbDrag()
{
    QFETCH(int, to);
    QFETCH(int, position);
    TMyScrollBar bar;
    bar.show();
    Press(&bar, Qt::LeftButton, QPoint(25, 9));
    QCOMPARE(bar.MouseDownAt(), saScroller);
    QVERIFY(!bar.RepeatActive());
    MoveHeld(&bar, Qt::LeftButton, QPoint(to, 9));
    QCOMPARE(bar.Position(), position);
    Release(&bar, Qt::LeftButton, QPoint(to, 9));
}

void TestImageViewScrollBar::scrollHandlerMayChangePosition()
{
    TMyScrollBar bar;
    // The handler gets the position by reference before it takes effect, so it can replace it: 20
    // is asked for, 10 is stored, and OnChange comes once. A failing QCOMPARE in here leaves just
    // the lambda; the test goes on but is marked as failed.
    connect(&bar, &TMyScrollBar::OnScroll, &bar, [](QObject *, TScrollCode code, int &pos) {
        QCOMPARE(code, TScrollCode::scPosition);
        if (pos == 20)
            pos = 10;
    });
    QSignalSpy changes(&bar, &TMyScrollBar::OnChange);
    bar.SetPosition(20);
    QCOMPARE(bar.Position(), 10);
    QCOMPARE(changes.count(), 1);
}

void TestImageViewScrollBar::verticalKindSwapsSize()
{
    TMyScrollBar bar;
    bar.SetKind(Qt::Vertical);
    QCOMPARE(bar.size(), QSize(18, 150));
    QCOMPARE(bar.AreaRect(saBtnArrowUp), QRect(0, 132, 18, 18));
    bar.SetPosition(100);
    // The same travel as in the horizontal bar, now along y: 18 + 99 = 117.
    QCOMPARE(bar.AreaRect(saScroller), QRect(0, 117, 18, 15));
}

void TestImageViewScrollBar::darkColors()
{
    TMyScrollBar bar;
    const QColor face = bar.Color();
    const QColor thumb = bar.ScrollerColor();
    bar.SetDarkColors(true);
    QVERIFY(bar.Color() != face);
    QCOMPARE(bar.ScrollerColor(), QColor(0x80, 0x80, 0x80));
    bar.SetDarkColors(false);
    QCOMPARE(bar.Color(), face);
    QCOMPARE(bar.ScrollerColor(), thumb);
}

void TestImageViewScrollBar::paintHandlerCanStop()
{
    TMyScrollBar bar;
    bar.SetPosition(50);
    const QPoint inThumb = bar.AreaRect(saScroller).topLeft() + QPoint(1, 1);
    // Shows that this point has the thumb's colour without a handler; otherwise the second
    // comparison would prove nothing.
    QCOMPARE(bar.grab().toImage().pixelColor(inThumb), bar.ScrollerColor());
    // The handler is asked area by area. Clearing cont for the thumb leaves it undrawn, so the
    // bar's own colour shows there, while the other areas are painted as usual.
    connect(&bar, &TMyScrollBar::OnPaint, &bar,
            [](QObject *, bool &cont, TALScrollbarArea area) { cont = area != saScroller; });
    QCOMPARE(bar.grab().toImage().pixelColor(inThumb), bar.Color());
}

QTEST_MAIN(TestImageViewScrollBar)
#include "tst_imageview_scrollbar.moc"
