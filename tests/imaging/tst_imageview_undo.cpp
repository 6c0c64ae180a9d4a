// Undo history and quick adjustments of the image view.
#include "tst_imageview_support.h"

#include "TempTree.h"

#include <QPainter>
#include <QSignalSpy>

namespace
{

// The picture is one flat colour and, at 60 x 40, smaller than the surfaces it is shown on, so a
// single pixel identifies the state being shown.
QImage Gray(int value)
{
    return UniformImage(60, 40, qRgb(value, value, value));
}

// Reads one corner pixel only, which is enough because the tests using it change the picture as a
// whole.
int GrayOf(const QImage &img)
{
    return qRed(img.pixel(0, 0));
}

// What undo and redo have to bring back together: the pixels, the zoom and both scroll positions.
// The picture member shares its pixels with the view until one side is written to; QImage then
// gives the writer its own copy, so a recorded state does not follow later drawing.
struct ViewState {
    QImage picture;
    double zoom;
    int h, v;
};

ViewState StateOf(const TMyImageScrollBox &view)
{
    return {view.Bitmap(), view.ZoomPercent(), view.HorzScrollBar()->Position(),
            view.VertScrollBar()->Position()};
}

// A failing QCOMPARE leaves this helper but not the test that called it. The test is still
// reported as failed, though its remaining steps run on.
void CompareState(const TMyImageScrollBox &view, const ViewState &s)
{
    QCOMPARE(view.Bitmap(), s.picture);
    QCOMPARE(view.ZoomPercent(), s.zoom);
    QCOMPARE(view.HorzScrollBar()->Position(), s.h);
    QCOMPARE(view.VertScrollBar()->Position(), s.v);
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot it is named after. Every test builds its own ViewFixture, so no history
// carries over from one to the next.
class TestImageViewUndo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twelveBackupsKeepTen();
    void undoTwiceRedoTwiceRestoresViews_data();
    void undoTwiceRedoTwiceRestoresViews();
    void newBackupEndsRedo();
    void undoNeedsModifiedRedoDoesNot();
    void snapshotTakenAtCall_data();
    void snapshotTakenAtCall();
    void undoRestoresExactFit_data();
    void undoRestoresExactFit();
    void undoWhileEncodingAndOlderStates();
    void changesAfterThePictureRestedUndoExactly();
    void backupOfGivenBitmap();
    void lateSnapshotOfClosedPictureIsDropped();
    void loadEmptiesHistory();
    void brightness_data();
    void brightness();
    void contrast();
    void sharpenErrorsLeavePicture_data();
    void sharpenErrorsLeavePicture();
    void sharpenKeepsUniformArea();
    void blurStaysInSelection();
    void smoothKeepsSize();
};

void TestImageViewUndo::twelveBackupsKeepTen()
{
    ViewFixture f(100, 100);
    f.show(Gray(0));
    QCOMPARE(f.view->MaxUndoImages(), 10);
    // Each round takes the snapshot before it draws, so snapshot i holds grey i - 1. The twelve
    // snapshots hold greys 0 to 11 while the view ends on 12; with room for ten, 2 to 11 remain.
    for (int i = 1; i <= 12; ++i) {
        f.view->backupimage();
        f.view->Bitmap().fill(QColor(i, i, i));
    }
    // Undo acts only on a modified view, so the tests set the flag themselves after drawing
    // straight into the bitmap.
    f.view->SetModified(true);
    // Snapshots are encoded in the background and filed when the event loop runs.
    QTRY_COMPARE(f.view->UndoRedoLists().UndoCount(), 10);
    int undos = 0;
    while (f.view->CanUndo()) {
        f.view->Undo();
        ++undos;
    }
    QCOMPARE(undos, 10);
    QCOMPARE(GrayOf(f.view->Bitmap()), 2); // states 0 and 1 were dropped
    // Each undo step leaves one redo step behind, so ten undos give ten redos.
    QCOMPARE(f.view->UndoRedoLists().RedoCount(), 10);
    f.view->Undo(); // nothing left
    QCOMPARE(GrayOf(f.view->Bitmap()), 2);
}

void TestImageViewUndo::undoTwiceRedoTwiceRestoresViews_data()
{
    QTest::addColumn<bool>("compress");
    QTest::newRow("png") << true;
    QTest::newRow("bmp") << false;
}

// Walks through three views a, b and c that differ in pixels, zoom and scroll positions. Only a
// and b are backed up; c is the current view when the first Undo runs, so Undo itself must keep it
// for the last Redo to return to.
void TestImageViewUndo::undoTwiceRedoTwiceRestoresViews()
{
    QFETCH(bool, compress);
    ViewFixture f(401, 301, false);
    f.view->SetCompressUndoImages(compress);
    // Even at 50 % this picture measures 1000 x 1000, larger than the 401 x 301 surface, so both
    // scroll bars keep a range to move in.
    QImage pic = PatternImage(2000, 2000);
    f.show(pic);
    f.view->HorzScrollBar()->SetPosition(100);
    f.view->VertScrollBar()->SetPosition(50);
    const ViewState a = StateOf(*f.view);
    f.view->backupimage();

    f.view->Bitmap().fill(QColor(10, 20, 30));
    f.view->SetZoomPercent(50);
    f.view->HorzScrollBar()->SetPosition(300);
    f.view->VertScrollBar()->SetPosition(200);
    const ViewState b = StateOf(*f.view);
    // Makes sure the scroll bar took the position as given. Had it been limited, the comparisons
    // after Undo would test less than they seem to.
    QCOMPARE(b.h, 300);
    f.view->backupimage();

    f.view->Bitmap().setPixel(5, 5, qRgb(1, 2, 3));
    f.view->SetZoomPercent(200);
    f.view->HorzScrollBar()->SetPosition(30);
    f.view->VertScrollBar()->SetPosition(40);
    const ViewState c = StateOf(*f.view);
    f.view->SetModified(true);

    f.view->Undo();
    CompareState(*f.view, b);
    // The view's own scroll offset has to follow the restored scroll bar, not just the bar itself.
    QCOMPARE(f.view->XScrollPos(), 300);
    f.view->Undo();
    CompareState(*f.view, a);
    QVERIFY(!f.view->CanUndo());
    f.view->Redo();
    CompareState(*f.view, b);
    f.view->Redo();
    CompareState(*f.view, c);
    QVERIFY(!f.view->CanRedo());
    QCOMPARE(f.view->UndoRedoLists().UndoCount(), 2); // undo and redo never add entries
    QVERIFY(f.view->Modified());
}

// Taking a snapshot after an undo starts a new branch: the undone state can no longer be reached
// by Redo, while the new snapshot can be undone.
void TestImageViewUndo::newBackupEndsRedo()
{
    ViewFixture f(100, 100);
    f.show(Gray(0));
    f.view->backupimage();
    f.view->Bitmap().fill(QColor(1, 1, 1));
    f.view->SetModified(true);
    f.view->Undo();
    QVERIFY(f.view->CanRedo());
    f.view->backupimage();
    // Waits for the new snapshot to be filed, so the checks below see the finished history.
    f.view->FlushBackups();
    QVERIFY(!f.view->CanRedo());
    QVERIFY(f.view->CanUndo());
}

// Two backups are taken but only one is undone before saving, so an older state is still there.
// The second Undo is therefore refused because saving cleared the modified flag, not because the
// history ran out.
void TestImageViewUndo::undoNeedsModifiedRedoDoesNot()
{
    TempTree tree;
    ViewFixture f(100, 100);
    f.show(Gray(0));
    f.view->backupimage();
    f.view->Bitmap().fill(QColor(1, 1, 1));
    f.view->backupimage();
    f.view->Bitmap().fill(QColor(2, 2, 2));
    f.view->SetModified(true);
    f.view->Undo();
    QCOMPARE(GrayOf(f.view->Bitmap()), 1);
    QVERIFY(f.view->SaveImage(tree.file(QStringLiteral("saved.png")), false));
    QVERIFY(!f.view->Modified());
    f.view->Undo();
    QCOMPARE(GrayOf(f.view->Bitmap()), 1);
    // Redo works on the unmodified view, and it does not set the flag either.
    f.view->Redo();
    QCOMPARE(GrayOf(f.view->Bitmap()), 2);
    QVERIFY(!f.view->Modified());
}

void TestImageViewUndo::snapshotTakenAtCall_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("painter") << 0;
    QTest::newRow("pixel memory") << 1;
    QTest::newRow("fill") << 2;
}

// The snapshot shares the picture; whatever the host draws after the call, through any of the
// ways QImage offers, gets a copy of its own and leaves the snapshot as it was.
void TestImageViewUndo::snapshotTakenAtCall()
{
    QFETCH(int, how);
    ViewFixture f(100, 100);
    f.show(Gray(7));
    f.view->backupimage();
    // The braces matter: the painter must have ended before the bitmap is read or snapshotted
    // again, and its destructor does that at the end of this block.
    if (how == 0) {
        QPainter p(&f.view->Bitmap());
        p.fillRect(f.view->Bitmap().rect(), QColor(99, 99, 99));
    } else if (how == 1) {
        uchar *bits = f.view->Bitmap().bits();
        // Setting every byte to 99 sets all three channels of each pixel to 99, so the result
        // matches the other two ways of drawing.
        memset(bits, 99, size_t(f.view->Bitmap().sizeInBytes()));
    } else {
        f.view->Bitmap().fill(QColor(99, 99, 99));
    }
    QCOMPARE(GrayOf(f.view->Bitmap()), 99);
    f.view->SetModified(true);
    f.view->FlushBackups(); // the encoded stream must hold the old picture too
    f.view->Undo();
    QCOMPARE(GrayOf(f.view->Bitmap()), 7);
    // The drawn picture was not backed up by the test, so this shows that Undo kept it.
    f.view->Redo();
    QCOMPARE(GrayOf(f.view->Bitmap()), 99);
}

void TestImageViewUndo::undoRestoresExactFit_data()
{
    QTest::addColumn<bool>("rotate");
    QTest::newRow("crop") << false;
    QTest::newRow("rotate") << true;
}

// 4000 × 3000 fitted into 1065 × 800 is 3.7594 image pixels per surface pixel; a zoom rounded to
// a whole percentage (27 %) would bring back both scroll bars and cut 15 × 10 pixels off.
void TestImageViewUndo::undoRestoresExactFit()
{
    QFETCH(bool, rotate);
    ViewFixture f(1065, 800);
    QImage pic(4000, 3000, QImage::Format_BGR888);
    pic.fill(QColor(40, 80, 120));
    // The red block gives the picture a feature off its centre, so a wrong offset or scale shows
    // up when the surfaces are compared. The temporary painter ends with this statement, before
    // the picture is handed to the view.
    QPainter(&pic).fillRect(QRect(1000, 700, 1500, 900), QColor(200, 10, 10));
    f.show(pic);
    const double fit = f.view->ZoomAmount();
    // The width decides the fit: 4000 pixels go onto 1064, one less than the surface has. The
    // height then needs 3000 / 3.7594 = 798 of the 800 rows, so neither scroll bar is needed.
    QCOMPARE(fit, 4000.0 / 1064);
    QVERIFY(!f.view->HorzScrollBar()->isVisible());
    QVERIFY(!f.view->VertScrollBar()->isVisible());

    f.view->backupimage();
    if (rotate) {
        f.view->RotateLeft();
        f.view->SetModified(true);
    } else {
        // A band drawn with the mouse, then cropped.
        f.view->SetAllowSelection(true);
        // The band is 200 surface pixels wide, about 200 x 3.76 = 752 image pixels, which is why
        // the cropped picture must come out narrower than 1000.
        Press(f.view->image, Qt::LeftButton, QPoint(100, 100));
        MoveHeld(f.view->image, Qt::LeftButton, QPoint(300, 250));
        Release(f.view->image, Qt::LeftButton, QPoint(300, 250));
        f.view->CropToSelection();
        // Cropping marks the view as modified by itself, whereas the rotate case above sets the
        // flag explicitly.
        QVERIFY(f.view->Modified());
        QVERIFY(f.view->Bitmap().width() < 1000);
    }
    f.view->Undo();
    QCOMPARE(f.view->Bitmap(), pic);
    QCOMPARE(f.view->ZoomAmount(), fit);
    QVERIFY(!f.view->HorzScrollBar()->isVisible());
    QVERIFY(!f.view->VertScrollBar()->isVisible());
    QCOMPARE(f.view->XScrollPos(), 0);
    QCOMPARE(f.view->YScrollPos(), 0);
    // The surface shows exactly what a freshly fitted view of the picture shows.
    ViewFixture g(1065, 800);
    g.show(pic);
    QCOMPARE(f.view->SurfaceImage(), g.view->SurfaceImage());
}

// Undo at once after a change, while its snapshot may still be encoding, and undo further back
// than the newest state, whose picture is then only kept as its stream.
void TestImageViewUndo::undoWhileEncodingAndOlderStates()
{
    ViewFixture f(200, 150);
    f.show(PatternImage(600, 400));
    QList<QImage> states;
    for (int i = 0; i < 4; ++i) {
        // A deep copy, so the expected picture shares no memory with the bitmap that is painted on
        // next.
        states << f.view->Bitmap().copy();
        f.view->backupimage();
        // Position and colour both depend on i, which makes every state differ from the one before
        // it.
        QPainter(&f.view->Bitmap()).fillRect(QRect(20 * i, 10, 200, 100), QColor(10 * i, 200, 30));
        f.view->SetModified(true);
    }
    const QImage last = f.view->Bitmap().copy();
    f.view->Undo(); // snapshots may still be on the worker
    QCOMPARE(f.view->Bitmap(), states[3]);
    f.view->FlushBackups();
    for (int i = 2; i >= 0; --i) {
        f.view->Undo();
        QCOMPARE(f.view->Bitmap(), states[i]);
    }
    QVERIFY(!f.view->CanUndo());
    // The view now shows states[0], so the first Redo leads to states[1]. The state after the last
    // painting is in no list entry and is checked separately below.
    for (int i = 1; i < 4; ++i) {
        f.view->FlushBackups();
        f.view->Redo();
        QCOMPARE(f.view->Bitmap(), states[i]);
    }
    f.view->Redo();
    QCOMPARE(f.view->Bitmap(), last);
    QCOMPARE(f.view->UndoRedoLists().UndoCount(), 4);
    // No step of the history may have put a message before the user.
    QVERIFY(f.prompter.calls.isEmpty());
}

void TestImageViewUndo::changesAfterThePictureRestedUndoExactly()
{
    // Big enough (over 4 MB) that the view copies a resting picture ahead on a worker.
    ViewFixture f(200, 150);
    // 1600 x 1000 pixels at 3 bytes each are 4,800,000 bytes, above the size at which copying
    // ahead starts.
    f.show(PatternImage(1600, 1000));
    // Draws straight into the bitmap and then reports the same rectangle through PictureChanged,
    // so the view learns which area was written.
    auto paint = [&f](int i) {
        QPainter(&f.view->Bitmap())
            .fillRect(QRect(30 * i, 20 * i, 400, 300), QColor(40 * i, 90, 200 - 30 * i));
        f.view->PictureChanged(QRect(30 * i, 20 * i, 400, 300));
    };
    QList<QImage> states;
    for (int i = 1; i <= 4; ++i) {
        // qWait keeps the event loop running, so timers and results from the worker are handled
        // during the pause; a plain sleep would hold them up.
        QTest::qWait(400); // the picture rests
        if (i == 2)
            paint(7); // written after it rested, without a snapshot: a copy made ahead is stale
        // Taken after the extra painting in round 2, so states[1] must include it. A snapshot
        // built from the stale copy would lack that block and fail the comparison after Undo.
        const QImage before = f.view->Bitmap().copy();
        states << before;
        f.view->backupimage();
        // Taking a snapshot must leave the current picture as it is.
        QCOMPARE(f.view->Bitmap(), before);
        paint(i);
        f.view->SetModified(true);
        // Proves that the painting changed something; otherwise two neighbouring states would be
        // equal and a skipped undo step could pass unnoticed.
        QVERIFY(f.view->Bitmap() != before);
    }
    const QImage last = f.view->Bitmap().copy();
    for (int i = 3; i >= 0; --i) {
        f.view->Undo();
        QCOMPARE(f.view->Bitmap(), states[i]);
    }
    QVERIFY(!f.view->CanUndo());
    for (int i = 1; i < 4; ++i) {
        f.view->Redo();
        QCOMPARE(f.view->Bitmap(), states[i]);
    }
    f.view->Redo();
    QCOMPARE(f.view->Bitmap(), last);
    f.view->FlushBackups();
}

// With a bitmap passed in, the snapshot holds that bitmap instead of the one on view, so Undo
// leads to grey 40, which was never shown before.
void TestImageViewUndo::backupOfGivenBitmap()
{
    ViewFixture f(100, 100);
    f.show(Gray(7));
    const QImage other = Gray(40);
    f.view->backupimage(&other);
    f.view->SetModified(true);
    f.view->Undo();
    QCOMPARE(f.view->Bitmap(), other);
}

// The picture is closed while its snapshot may still be on the worker. Flushing lets that work
// finish before the history is checked.
void TestImageViewUndo::lateSnapshotOfClosedPictureIsDropped()
{
    ViewFixture f(100, 100);
    f.show(Gray(7));
    f.view->backupimage();
    f.view->clearimage();
    f.view->FlushBackups();
    QVERIFY(!f.view->CanUndo());
}

void TestImageViewUndo::loadEmptiesHistory()
{
    TempTree tree;
    const QString name = tree.file(QStringLiteral("p.png"));
    QVERIFY(Gray(50).save(name));
    ViewFixture f(100, 100);
    f.show(Gray(7));
    f.view->backupimage();
    f.view->Bitmap().fill(QColor(1, 1, 1));
    f.view->SetModified(true);
    f.view->Undo();
    QVERIFY(f.view->CanRedo());
    f.view->backupimage();
    // The backup just taken belongs to the old picture and may still be encoding. Once the file is
    // loaded, it must not turn up in the new picture's history.
    f.view->LoadFile(name);
    f.view->FlushBackups();
    QVERIFY(!f.view->CanUndo());
    QVERIFY(!f.view->CanRedo());
}

// The rows fit a step of one fiftieth of each channel, rounded before it is applied: 250 moves by
// 5, 25 by 0.5 rounded to 1, and 100 by 2. Going down, 25 therefore becomes 24.
void TestImageViewUndo::brightness_data()
{
    QTest::addColumn<bool>("increase");
    QTest::addColumn<QRgb>("result");
    QTest::newRow("up") << true << qRgb(255, 26, 102); // 25 + 0.5 rounds away from zero
    QTest::newRow("down") << false << qRgb(245, 24, 98);
}

void TestImageViewUndo::brightness()
{
    QFETCH(bool, increase);
    QFETCH(QRgb, result);
    ViewFixture f(100, 100);
    f.show(UniformImage(10, 10, qRgb(250, 25, 100)));
    // The spy must exist before the adjustment, since it counts only signals sent after it was
    // connected.
    QSignalSpy paints(f.view.get(), &TMyImageScrollBox::OnPaint);
    f.view->Brightness(increase);
    QCOMPARE(f.view->Bitmap().pixel(3, 3), result);
    QVERIFY(paints.count() > 0);
    // Brightness changes the pixels and repaints but neither sets the modified flag nor takes a
    // snapshot; both are left to the caller.
    QVERIFY(!f.view->Modified());
    QVERIFY(!f.view->CanUndo());
}

void TestImageViewUndo::contrast()
{
    ViewFixture f(100, 100);
    QImage pic(4, 1, QImage::Format_BGR888);
    const int values[] = {127, 128, 227, 27};
    for (int x = 0; x < 4; ++x)
        pic.setPixel(x, 0, qRgb(values[x], values[x], values[x]));
    f.show(pic);
    f.view->Contrast(true);
    // Values move away from the middle by a fiftieth of their distance: 227 and 27 lie about 100
    // away and move by 2, while 127 and 128 are too close to move.
    const int expected[] = {127, 128, 229, 25};
    for (int x = 0; x < 4; ++x)
        QCOMPARE(qRed(f.view->Bitmap().pixel(x, 0)), expected[x]);
}

// Both limits of alpha are themselves rejected. The last row has a valid alpha, so only its width
// of 2 can cause the message.
void TestImageViewUndo::sharpenErrorsLeavePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("message");
    QTest::newRow("alpha 1") << QSize(10, 10) << 1.0 << QStringLiteral("Alpha must be >1 and <6");
    QTest::newRow("alpha 6") << QSize(10, 10) << 6.0 << QStringLiteral("Alpha must be >1 and <6");
    QTest::newRow("too small") << QSize(2, 5) << 2.0 << QStringLiteral("Bitmap must be at least 3x3");
}

void TestImageViewUndo::sharpenErrorsLeavePicture()
{
    QFETCH(QSize, size);
    QFETCH(double, alpha);
    QFETCH(QString, message);
    ViewFixture f(100, 100);
    const QImage pic = PatternImage(size.width(), size.height());
    f.show(pic);
    f.view->Sharpen(alpha);
    // Comparing the whole list also proves that exactly one message was shown.
    QCOMPARE(f.prompter.texts(), QStringList{message});
    QCOMPARE(f.view->Bitmap(), pic);
}

void TestImageViewUndo::sharpenKeepsUniformArea()
{
    ViewFixture f(100, 100);
    // Left half 90, right half 160, with the edge between columns 9 and 10. Sharpening should
    // overshoot on both sides of it and leave flat areas alone.
    QImage pic = UniformImage(20, 20, qRgb(90, 90, 90));
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            pic.setPixel(x, y, qRgb(160, 160, 160));
    f.show(pic);
    f.view->Sharpen(2.0);
    QVERIFY(f.prompter.calls.isEmpty());
    QCOMPARE(f.view->Bitmap().pixel(4, 10), pic.pixel(4, 10)); // flat
    QVERIFY(qRed(f.view->Bitmap().pixel(9, 10)) < 90);         // dark side of the edge
    QVERIFY(qRed(f.view->Bitmap().pixel(10, 10)) > 160);       // bright side
}

void TestImageViewUndo::blurStaysInSelection()
{
    ViewFixture f(401, 301, false);
    const QImage pic = PatternImage(200, 150);
    f.show(pic);
    // QRect built from two corner points includes both of them, so the selection covers 50 x 40 =
    // 2000 pixels, columns 50 to 99 and rows 40 to 79.
    f.view->SetSelection(QRect(QPoint(50, 40), QPoint(99, 79)));
    f.view->Blur(3);
    const QImage &out = f.view->Bitmap();
    QCOMPARE(out.size(), pic.size());
    int changedInside = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 50 && x < 100 && y >= 40 && y < 80;
            if (!inside)
                QCOMPARE(out.pixel(x, y), pic.pixel(x, y));
            else if (out.pixel(x, y) != pic.pixel(x, y))
                ++changedInside;
        }
    // More than half of the 2000 selected pixels must differ, so a blur that touches only the rim
    // of the selection does not pass.
    QVERIFY(changedInside > 1000);
}

void TestImageViewUndo::smoothKeepsSize()
{
    ViewFixture f(100, 100);
    // Both sides are odd and unequal, so rounding or swapping the dimensions would show in the
    // size check.
    const QImage pic = PatternImage(31, 17);
    f.show(pic);
    f.view->Smooth(3);
    QCOMPARE(f.view->Bitmap().size(), pic.size());
    QVERIFY(f.view->Bitmap() != pic);
}

// The view is a widget, so the main function has to create a QApplication before any test runs.
QTEST_MAIN(TestImageViewUndo)
#include "tst_imageview_undo.moc"
