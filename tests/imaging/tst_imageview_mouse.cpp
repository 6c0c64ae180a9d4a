// Mouse handling, panning and the selection band of the image view.
#include "tst_imageview_support.h"

#include <QSignalSpy>

// Sends synthetic mouse and wheel events to the image view and checks the panning, selecting,
// cropping and zooming that result. Press, MoveHeld and Release go to the surface widget in
// surface coordinates, while Wheel goes to the view itself. Results are read from signals, scroll
// positions, the selection and pixels of SurfaceImage; arguments 3 and 4 of the mouse signals are
// image coordinates. A snapshot of the surface taken before a band is drawn serves as the
// reference for proving that the band was later erased completely. Tests build their own fixture
// and share no state.
class TestImageViewMouse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bandOrPan_data();
    void bandOrPan();
    void smallMoveDrawsNoBand();
    void coordinatesClampedOverMargins_data();
    void coordinatesClampedOverMargins();
    void selectionReadBackAtZoomTwo();
    void selectionRoundTrip_data();
    void selectionRoundTrip();
    void bandIsErasedByNextPress();
    void cropPastRightEdge();
    void selectAllThenCropKeepsEverything();
    void zoomClearsSelection();
    void clickIsReported();
    void wheelStepsPerNotch_data();
    void wheelStepsPerNotch();
    void pressAfterWheelZoomLandsOnPixel();
    void bandErasedAtZoomLimit_data();
    void bandErasedAtZoomLimit();
};

// With selection allowed, the left button draws the band and panning moves to the right button;
// without it, the left button pans. Switching dragging off stops panning only: the left button
// does not take over, and the right one does nothing.
void TestImageViewMouse::bandOrPan_data()
{
    QTest::addColumn<bool>("allowSelection");
    QTest::addColumn<bool>("allowDragging");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("pan");
    QTest::newRow("no selection, left pans") << false << true << int(Qt::LeftButton) << false << true;
    QTest::newRow("no selection, right does nothing")
        << false << true << int(Qt::RightButton) << false << false;
    QTest::newRow("selection, left draws band") << true << true << int(Qt::LeftButton) << true << false;
    QTest::newRow("selection, right pans") << true << true << int(Qt::RightButton) << false << true;
    QTest::newRow("no dragging, left does nothing")
        << false << false << int(Qt::LeftButton) << false << false;
    QTest::newRow("no dragging, selection right does nothing")
        << true << false << int(Qt::RightButton) << false << false;
}

void TestImageViewMouse::bandOrPan()
{
    QFETCH(bool, allowSelection);
    QFETCH(bool, allowDragging);
    QFETCH(int, button);
    QFETCH(bool, band);
    QFETCH(bool, pan);
    ViewFixture f(401, 301, false);
    f.show(PatternImage(2000, 2000));
    f.view->SetAllowSelection(allowSelection);
    f.view->SetAllowDragging(allowDragging);
    // Starting at 500 leaves room to pan in both directions, and makes a press at surface point
    // 100 land on image point 600.
    f.view->HorzScrollBar()->SetPosition(500);
    f.view->VertScrollBar()->SetPosition(500);
    QSignalSpy downs(f.view.get(), &TMyImageScrollBox::OnMouseDown);
    QSignalSpy bands(f.view.get(), &TMyImageScrollBox::OnSelectionChange);
    const auto b = Qt::MouseButton(button);
    Press(f.view->image, b, QPoint(100, 100));
    // 20 across and 15 down is already past the small distance a drag must cover before a band
    // appears, so both moves count.
    MoveHeld(f.view->image, b, QPoint(120, 115));
    MoveHeld(f.view->image, b, QPoint(150, 140));
    Release(f.view->image, b, QPoint(150, 140));

    // The press is reported in every row, including those where the button has no effect.
    QCOMPARE(downs.count(), 1);
    QCOMPARE(downs.first().at(3).toInt(), 600); // image coordinates of the press
    QCOMPARE(downs.first().at(4).toInt(), 600);
    QCOMPARE(f.view->SelectionActive(), band);
    // The selection changes once for each of the two moves; press and release add nothing.
    QCOMPARE(bands.count(), band ? 2 : 0);
    // The picture follows the mouse: 50 right and 40 down.
    QCOMPARE(f.view->XScrollPos(), pan ? 450 : 500);
    QCOMPARE(f.view->YScrollPos(), pan ? 460 : 500);
}

void TestImageViewMouse::smallMoveDrawsNoBand()
{
    ViewFixture f(401, 301, false);
    f.show(PatternImage(1000, 1000));
    f.view->SetAllowSelection(true);
    // Held by value: QImage shares its pixels until one side is written to, so later painting
    // detaches and leaves this snapshot as it was. A reference would follow the view and make the
    // comparisons below meaningless.
    const QImage before = f.view->SurfaceImage();
    QSignalSpy bands(f.view.get(), &TMyImageScrollBox::OnSelectionChange);
    QSignalSpy moves(f.view.get(), &TMyImageScrollBox::OnMouseMove);
    Press(f.view->image, Qt::LeftButton, QPoint(100, 100));
    // 10 pixels across but only 3 down: one direction alone is not enough to start a band.
    MoveHeld(f.view->image, Qt::LeftButton, QPoint(110, 103));
    QCOMPARE(bands.count(), 0);
    // The movement is still reported to listeners although no band is drawn.
    QCOMPARE(moves.count(), 1);
    QVERIFY(!f.view->SelectionActive());
    QCOMPARE(f.view->SurfaceImage(), before);
    MoveHeld(f.view->image, Qt::LeftButton, QPoint(110, 106)); // now beyond 4 pixels both ways
    QCOMPARE(bands.count(), 1);
    QVERIFY(f.view->SelectionActive());
    QVERIFY(f.view->SurfaceImage() != before);
}

// Coordinates are rounded to the nearest pixel and then limited to the picture. Surface x of 2
// gives 2 × 400 / 499 = 1.6, so 2, while y of 2 lies above the picture and becomes 0. At 498 the
// row would be (498 - 63) × 400 / 499, about 349, and is held at 299. For the middle, (250 - 63) ×
// 400 / 499 is 149.9, so 150.
void TestImageViewMouse::coordinatesClampedOverMargins_data()
{
    QTest::addColumn<QPoint>("surface");
    QTest::addColumn<QPoint>("picture");
    // 400 × 300 fitted into 500 × 500: 400/499 image pixels per surface pixel, 63 rows of margin on top.
    QTest::newRow("top margin") << QPoint(2, 2) << QPoint(2, 0);
    QTest::newRow("bottom right margin") << QPoint(498, 498) << QPoint(399, 299);
    QTest::newRow("middle") << QPoint(250, 250) << QPoint(200, 150);
}

void TestImageViewMouse::coordinatesClampedOverMargins()
{
    QFETCH(QPoint, surface);
    QFETCH(QPoint, picture);
    ViewFixture f(500, 500);
    f.show(PatternImage(400, 300));
    QSignalSpy moves(f.view.get(), &TMyImageScrollBox::OnMouseMove);
    QSignalSpy ups(f.view.get(), &TMyImageScrollBox::OnMouseUp);
    // A move with no button held and a release with no press before it: the limits must hold
    // outside a drag too.
    MoveHeld(f.view->image, Qt::NoButton, surface);
    Release(f.view->image, Qt::LeftButton, surface);
    QCOMPARE(moves.count(), 1);
    QCOMPARE(QPoint(moves.first().at(3).toInt(), moves.first().at(4).toInt()), picture);
    QCOMPARE(QPoint(ups.first().at(3).toInt(), ups.first().at(4).toInt()), picture);
}

void TestImageViewMouse::selectionReadBackAtZoomTwo()
{
    ViewFixture f(401, 301, false);
    f.show(PatternImage(2000, 1500));
    f.view->SetZoomPercent(50);
    QCOMPARE(f.view->ZoomAmount(), 2.0);
    f.view->SetAllowSelection(true);
    Press(f.view->image, Qt::LeftButton, QPoint(10, 10));
    MoveHeld(f.view->image, Qt::LeftButton, QPoint(110, 60));
    Release(f.view->image, Qt::LeftButton, QPoint(110, 60));
    QVERIFY(f.view->SelectionActive());
    // Surface points are doubled at this zoom: 10 becomes 20, 110 becomes 220 and 60 becomes 120.
    // GetSelection returns the two corner points themselves, and since QRect counts both corners
    // its width would read 201. SelectionImageRect leaves out the far corner here and gives 200 ×
    // 100.
    QCOMPARE(f.view->GetSelection(), QRect(QPoint(20, 20), QPoint(220, 120)));
    QCOMPARE(f.view->SelectionImageRect(), QRect(20, 20, 200, 100));
}

void TestImageViewMouse::selectionRoundTrip_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::newRow("inner") << QRect(QPoint(15, 25), QPoint(115, 225));
    QTest::newRow("corner") << QRect(QPoint(0, 0), QPoint(9, 9));
    QTest::newRow("one pixel") << QRect(QPoint(200, 100), QPoint(200, 100)); // too small to show a band
}

void TestImageViewMouse::selectionRoundTrip()
{
    QFETCH(QRect, selection);
    ViewFixture f(401, 301, false);
    f.show(PatternImage(1000, 1000));
    const QImage before = f.view->SurfaceImage();
    // Set from code, without SetAllowSelection(true): a selection made this way does not need the
    // mouse selection to be enabled.
    f.view->SetSelection(selection);
    QVERIFY(f.view->SelectionActive());
    // A single-pixel selection is active and reads back exactly, but there is no visible band to
    // look for.
    if (selection.width() > 1)
        QVERIFY(f.view->SurfaceImage() != before); // the band is drawn
    QCOMPARE(f.view->GetSelection(), selection);
}

void TestImageViewMouse::bandIsErasedByNextPress()
{
    ViewFixture f(401, 301, false);
    f.show(PatternImage(1000, 1000));
    f.view->SetAllowSelection(true);
    const QImage before = f.view->SurfaceImage();
    Press(f.view->image, Qt::LeftButton, QPoint(200, 150));
    MoveHeld(f.view->image, Qt::LeftButton, QPoint(150, 120)); // drawn towards the top left
    MoveHeld(f.view->image, Qt::LeftButton, QPoint(30, 40));
    Release(f.view->image, Qt::LeftButton, QPoint(30, 40));
    // The press was at the bottom right, yet the corners come back in order, with top left first.
    QCOMPARE(f.view->GetSelection(), QRect(QPoint(30, 40), QPoint(200, 150)));
    QVERIFY(f.view->SurfaceImage() != before);
    // The press alone must drop the selection and restore the surface. Comparing the whole image
    // also catches remains of the first, smaller band drawn on the way.
    Press(f.view->image, Qt::LeftButton, QPoint(300, 200));
    QVERIFY(!f.view->SelectionActive());
    QCOMPARE(f.view->SurfaceImage(), before);
}

void TestImageViewMouse::cropPastRightEdge()
{
    // 400 × 300 at 100 % in 501 × 401: centred with 50-pixel margins.
    ViewFixture f(501, 401, false);
    const QImage pic = PatternImage(400, 300);
    f.show(pic);
    f.view->SetAllowSelection(true);
    Press(f.view->image, Qt::LeftButton, QPoint(60, 70));
    MoveHeld(f.view->image, Qt::LeftButton, QPoint(480, 170));
    Release(f.view->image, Qt::LeftButton, QPoint(480, 170));
    // The margin is subtracted: 60 - 50 = 10 and 70 - 50 = 20. The far x, 480 - 50 = 430, lies
    // beyond the picture and is held at its last column, 399.
    QCOMPARE(f.view->GetSelection(), QRect(QPoint(10, 20), QPoint(399, 120)));
    f.view->CropToSelection();
    const QImage &cropped = f.view->Bitmap();
    // At the picture's edge the last column belongs to the crop, so the width is 399 - 10 + 1 =
    // 390. The lower corner is inside the picture and its row is left out, so the height is 120 -
    // 20 = 100 and the last row is 119.
    QCOMPARE(cropped.size(), QSize(390, 100));
    QCOMPARE(cropped.pixel(0, 0), pic.pixel(10, 20));
    QCOMPARE(cropped.pixel(389, 99), pic.pixel(399, 119));
    QVERIFY(f.view->Modified());
    QVERIFY(!f.view->SelectionActive());
    // Cropping must not ask the user anything.
    QVERIFY(f.prompter.calls.isEmpty());
}

void TestImageViewMouse::selectAllThenCropKeepsEverything()
{
    ViewFixture f(300, 300);
    const QImage pic = PatternImage(400, 250);
    f.show(pic);
    // Moves the view away from the fitted zoom, to 0.25, so that the check after SelectAll shows a
    // real change.
    f.view->SetZoomPercent(400);
    f.view->SelectAll();
    QCOMPARE(f.view->ZoomAmount(), 400.0 / 299); // fitted again
    // The far corner is the last pixel, 399 and 249, not the size.
    QCOMPARE(f.view->GetSelection(), QRect(QPoint(0, 0), QPoint(399, 249)));
    f.view->CopyToClipboard();
    QCOMPARE(f.platform.clipboardImage.size(), QSize(400, 250));
    f.view->CropToSelection();
    // Both far edges are the picture's own, so the last column and row are kept and the result
    // equals the original pixel for pixel.
    QCOMPARE(f.view->Bitmap(), pic);
}

void TestImageViewMouse::zoomClearsSelection()
{
    ViewFixture f(401, 301, false);
    f.show(PatternImage(1000, 1000));
    f.view->SetSelection(QRect(10, 10, 50, 50));
    QVERIFY(f.view->SelectionActive());
    f.view->zoomin(100, 100, false);
    QVERIFY(!f.view->SelectionActive());
    f.view->SetSelection(QRect(10, 10, 50, 50));
    // Scrolling is the second way to lose the selection. It has to be set anew before each case,
    // because the case before has cleared it.
    f.view->HorzScrollBar()->SetPosition(20);
    QVERIFY(!f.view->SelectionActive());
    f.view->SetSelection(QRect(10, 10, 50, 50));
    // Switching on first makes the next call a change from true to false, whatever the flag was
    // before.
    f.view->SetAllowSelection(true);
    f.view->SetAllowSelection(false);
    QVERIFY(!f.view->SelectionActive());
}

void TestImageViewMouse::clickIsReported()
{
    ViewFixture f(200, 200);
    f.show(PatternImage(100, 100));
    QSignalSpy clicks(f.view.get(), &TMyImageScrollBox::OnClick);
    QSignalSpy ups(f.view.get(), &TMyImageScrollBox::OnMouseUp);
    Press(f.view->image, Qt::LeftButton, QPoint(50, 50));
    Release(f.view->image, Qt::LeftButton, QPoint(50, 50));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(ups.count(), 1);
    // The sender is the view, not the surface widget that received the events.
    QCOMPARE(clicks.first().first().value<QObject *>(), static_cast<QObject *>(f.view.get()));
}

void TestImageViewMouse::wheelStepsPerNotch_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("steps"); // positive: zoom in
    // Parentheses and braces differ here: QList<int>(24, 10) is 24 entries of 10, together 240 or
    // two notches, while QList<int>{120} is a single entry.
    QTest::newRow("24 fine steps up") << QList<int>(24, 10) << 2;
    QTest::newRow("24 fine steps down") << QList<int>(24, -10) << -2;
    QTest::newRow("one notch") << QList<int>{120} << 1;
    // 11 × 10 = 110 stays below the 120 of a full notch.
    QTest::newRow("not yet a notch") << QList<int>(11, 10) << 0;
    // 60 up and 60 down cancel out, so opposite movements have to be summed with their sign.
    QTest::newRow("back and forth") << (QList<int>(6, 10) + QList<int>(6, -10)) << 0;
}

void TestImageViewMouse::wheelStepsPerNotch()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, steps);
    ViewFixture f(401, 301, false);
    f.show(PatternImage(1000, 1000));
    QSignalSpy zooms(f.view.get(), &TMyImageScrollBox::OnZoom);
    double expected = f.view->ZoomAmount();
    // Steps are applied one at a time with the same float factor, so the expected value matches
    // the view to within the comparison's tolerance.
    for (int i = 0; i < std::abs(steps); ++i)
        expected = steps > 0 ? expected * 0.7f : expected / 0.7f;
    for (int d : deltas)
        Wheel(f.view.get(), QPoint(200, 150), d); // the surface sits at the view's top left
    QCOMPARE(zooms.count(), std::abs(steps));
    QCOMPARE(f.view->ZoomAmount(), expected);
}

// The wheel zoom moves the centred picture; a press with no move in between must use where
// the picture is now.
void TestImageViewMouse::pressAfterWheelZoomLandsOnPixel()
{
    ViewFixture f(401, 301);
    // Both sides are below 256, so a pixel's red and green name its column and row without
    // ambiguity.
    const QImage pic = PatternImage(200, 150); // red is the column, green the row
    f.show(pic);
    MoveHeld(f.view->image, Qt::NoButton, QPoint(200, 150));
    // The fitted zoom of 0.5 becomes 0.5 / 0.7, about 0.714. The picture is now about 280 × 210,
    // with margins of about 60 and 45.
    Wheel(f.view.get(), QPoint(200, 150), -120); // zoom out: the picture shrinks into the middle
    QVERIFY(f.view->ZoomAmount() > 0.7);
    QSignalSpy downs(f.view.get(), &TMyImageScrollBox::OnMouseDown);
    const QPoint at(100, 80);
    const QRgb under = f.view->SurfaceImage().pixel(at);
    // Surface point (100, 80) now shows about image point (29, 25). With the position from before
    // the wheel step it would come out as (50, 40), far outside the tolerance of 1.
    Press(f.view->image, Qt::LeftButton, at);
    Release(f.view->image, Qt::LeftButton, at);
    QCOMPARE(downs.count(), 1);
    const QPoint reported(downs.first().at(3).toInt(), downs.first().at(4).toInt());
    QVERIFY2(std::abs(reported.x() - qRed(under)) <= 1 && std::abs(reported.y() - qGreen(under)) <= 1,
             qPrintable(QStringLiteral("reported %1,%2, shown %3,%4")
                            .arg(reported.x())
                            .arg(reported.y())
                            .arg(qRed(under))
                            .arg(qGreen(under))));
}

void TestImageViewMouse::bandErasedAtZoomLimit_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("delta");
    // 10000 % is a zoom of 0.01, where no further step in is allowed. 1.2 % is about 83.3, and a
    // step out would give 119, past the limit of 100.
    QTest::newRow("largest zoom, wheel up") << 10000.0 << 120;
    QTest::newRow("smallest zoom, wheel down") << 1.2 << -120;
}

// A refused zoom step still clears the selection; its band must go with it, or the next press
// finds no selection to erase and the band stays on the picture for good.
void TestImageViewMouse::bandErasedAtZoomLimit()
{
    QFETCH(double, percent);
    QFETCH(int, delta);
    ViewFixture f(401, 301, false);
    f.show(PatternImage(300, 300));
    f.view->SetAllowSelection(true);
    f.view->SetZoomPercent(percent);
    // Taken after the zoom is set, since the later comparisons are with the picture at this zoom.
    const QImage clean = f.view->SurfaceImage().copy();
    QSignalSpy zooms(f.view.get(), &TMyImageScrollBox::OnZoom);
    Press(f.view->image, Qt::LeftButton, QPoint(50, 50));
    MoveHeld(f.view->image, Qt::LeftButton, QPoint(150, 120));
    Release(f.view->image, Qt::LeftButton, QPoint(150, 120));
    QVERIFY(f.view->SelectionActive());
    QVERIFY(f.view->SurfaceImage() != clean);
    // The step is refused, so there is no zoom change that would bring a repaint with it; the band
    // has to be removed all the same.
    Wheel(f.view.get(), QPoint(100, 100), delta);
    QCOMPARE(zooms.count(), 0); // refused at the limit
    QVERIFY(!f.view->SelectionActive());
    QCOMPARE(f.view->SurfaceImage(), clean);
    // The next band is drawn on a clean picture and erased by the press after it.
    Press(f.view->image, Qt::LeftButton, QPoint(60, 60));
    MoveHeld(f.view->image, Qt::LeftButton, QPoint(160, 130));
    Release(f.view->image, Qt::LeftButton, QPoint(160, 130));
    // A press without a move: it clears the second band and, with the release that follows, starts
    // no new one.
    Press(f.view->image, Qt::LeftButton, QPoint(20, 20));
    Release(f.view->image, Qt::LeftButton, QPoint(20, 20));
    QCOMPARE(f.view->SurfaceImage(), clean);
}

// This defines main, so the test has to be linked as a program of its own, apart from other test
// classes that do the same.
QTEST_MAIN(TestImageViewMouse)
#include "tst_imageview_mouse.moc"
