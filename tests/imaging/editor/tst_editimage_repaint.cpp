// Drawing with the mouse repaints only what changed, and the surface still shows exactly what a
// paint from scratch shows.
#include "EditorFixture.h"
#include "PaintRecorder.h"

#include <QPaintEvent>
#include <QRegion>
#include <QSpinBox>
#include <QToolButton>

namespace
{

// A picture with detail everywhere, so that a wrong average anywhere shows.
QImage Photo(QImage::Format format, QSize size)
{
    // The pixels are written as 32-bit QRgb values, which needs a format with four bytes per
    // pixel. The conversion to the format under test comes last.
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x * 7 + y) % 256, (y * 5) % 256, (x ^ y) % 256);
    }
    return img.convertToFormat(format);
}

// What a view of the same size, zoom and scroll position paints for the picture from scratch.
QImage PaintedFromScratch(const TMyImageScrollBox *shown, const QImage &picture)
{
    // Both objects are declared before the view that gets their addresses, so they are destroyed
    // after it.
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    TMyImageScrollBox view(&prompter, &platform);
    view.SetFitImage(shown->FitImage());
    view.resize(shown->size());
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.LoadBitmap(&picture);
    // The picture is loaded and painted once before the zoom and scroll position are copied over.
    // A fitted view skips that copying, as its zoom follows from its size.
    view.DoPaint(nullptr);
    if (!shown->FitImage()) {
        view.SetZoomPercent(shown->ZoomPercent());
        view.HorzScrollBar()->SetPosition(shown->XScrollPos());
        view.VertScrollBar()->SetPosition(shown->YScrollPos());
    }
    // Catches a zoom or scroll position that did not take effect. The null image returned then
    // differs from a painted surface, so the caller's comparison fails.
    if (view.ZoomAmount() != shown->ZoomAmount() || view.XScrollPos() != shown->XScrollPos() ||
        view.YScrollPos() != shown->YScrollPos())
        return QImage(); // not the same geometry: the comparison would be meaningless
    // The view ends with this function, so the caller gets its own copy of the surface.
    return view.SurfaceImage().copy();
}

} // namespace

// The live surface is built up by partial repaints, while PaintedFromScratch paints the same
// picture in a new view. Any leftover or missed pixel makes the two differ.
class TestEditImageRepaint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void penStrokeRepaintsOnlyWhatChanged_data();
    void penStrokeRepaintsOnlyWhatChanged();
    void arrowPreviewIsWipedWhereItWas();
    void shapeFromTheSelectionMenuShowsAsFromScratch_data();
    void shapeFromTheSelectionMenuShowsAsFromScratch();
};

void TestEditImageRepaint::penStrokeRepaintsOnlyWhatChanged_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<int>("width");
    // The odd width gives rows of 2403 * 3 = 7209 bytes, padded to 7212, so code that took rows as
    // tightly packed would show here.
    QTest::newRow("24-bit photo fitted") << QImage::Format_BGR888 << QSize(2403, 1601) << true << 8;
    QTest::newRow("32-bit photo fitted, wide pen")
        << QImage::Format_ARGB32 << QSize(1800, 1200) << true << 40;
    QTest::newRow("24-bit photo at 100 %") << QImage::Format_BGR888 << QSize(1600, 1000) << false << 5;
}

void TestEditImageRepaint::penStrokeRepaintsOnlyWhatChanged()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    QFETCH(bool, fit);
    QFETCH(int, width);
    const QImage original = Photo(format, size);
    EditorFixture f(original, fit);
    f.clickTool(f.editor->drawbtn);
    f.editor->penwidthse->setValue(width);
    // Paints still pending from the tool click and the pen width are handled before the recorder
    // is attached, so they do not count towards the stroke.
    QCoreApplication::processEvents();
    const QSize surface = f.surface()->size();
    PaintRecorder recorder(f.surface());

    const QList<QPoint> path{QPoint(100, 100), QPoint(180, 130), QPoint(300, 140), QPoint(420, 260),
                             QPoint(430, 380), QPoint(360, 460), QPoint(200, 470)};
    f.press(path.first());
    QCoreApplication::processEvents();
    for (const QPoint &p : path.mid(1)) {
        // Emptied before each move, so the limit below applies to one segment of the stroke and
        // not to the sum. A surface of 1200 by 900 would allow fewer than 180000 pixels per move.
        recorder.painted = QRegion();
        f.move(p);
        QCoreApplication::processEvents();
        QVERIFY2(!recorder.painted.isEmpty(), "the stroke is shown as it is drawn");
        // A move repaints the strip the stamps touched, not the whole surface.
        QVERIFY2(Area(recorder.painted) < qint64(surface.width()) * surface.height() / 6,
                 qPrintable(QStringLiteral("%1 of %2 pixels painted")
                                .arg(Area(recorder.painted))
                                .arg(qint64(surface.width()) * surface.height())));
    }
    // Taken while the button is still down, so the stroke in progress is checked first and the
    // finished one after the release.
    const QImage drawn = f.editor->Picture();
    QVERIFY(!SamePixels(drawn, original));
    QVERIFY(drawn.pixelColor(path[3]) != original.pixelColor(path[3]));
    const QImage scratch = PaintedFromScratch(f.editor->image, drawn);
    // Gives a mismatch in geometry its own failure, before the surfaces are compared.
    QVERIFY(!scratch.isNull());
    QCOMPARE(f.editor->image->SurfaceImage(), scratch);

    f.release(path.last());
    QCoreApplication::processEvents();
    QCOMPARE(f.editor->image->SurfaceImage(), PaintedFromScratch(f.editor->image, f.editor->Picture()));
}

void TestEditImageRepaint::arrowPreviewIsWipedWhereItWas()
{
    const QImage original = Photo(QImage::Format_BGR888, QSize(2000, 1400));
    EditorFixture f(original);
    f.clickTool(f.editor->arrowbtn);
    // The reference is a deep copy taken after the tool is chosen, so the previews drawn later
    // cannot change it.
    const QImage clean = f.editor->image->SurfaceImage().copy();
    const QPoint start(300, 300);
    f.press(start);
    f.move(QPoint(900, 700));
    QCoreApplication::processEvents();
    QVERIFY(f.editor->image->SurfaceImage() != clean); // the preview shows
    // No events are processed between these moves, so the areas of several previews have to be
    // wiped without a paint in between.
    f.move(QPoint(500, 1000));
    f.move(QPoint(1200, 350));
    // Back to where the arrow is shorter than its head: no preview, and nothing of the old ones.
    f.move(start + QPoint(4, 0));
    QCoreApplication::processEvents();
    QCOMPARE(f.editor->image->SurfaceImage(), clean);
    f.release(start + QPoint(4, 0));
    // Releasing 4 pixels from the start draws no arrow, and the picture must be untouched.
    QVERIFY(SamePixels(f.editor->Picture(), original));

    // A long arrow is drawn into the picture and shown as a paint from scratch shows it.
    f.press(start);
    f.move(QPoint(700, 500));
    f.move(QPoint(1500, 900));
    f.release(QPoint(1500, 900));
    QCoreApplication::processEvents();
    const QImage drawn = f.editor->Picture();
    // The shaft runs from (300, 300) to (1500, 900), half a pixel down for each pixel across. At x
    // = 900 that gives y = 300 + 600 / 2 = 600.
    QCOMPARE(drawn.pixelColor(QPoint(900, 600)), QColor(Qt::red)); // on the shaft
    QCOMPARE(f.editor->image->SurfaceImage(), PaintedFromScratch(f.editor->image, drawn));
}

void TestEditImageRepaint::shapeFromTheSelectionMenuShowsAsFromScratch_data()
{
    QTest::addColumn<QStringList>("menuPath");
    QTest::newRow("filled rectangle") << QStringList{"S1", "rectangleitem", "rectanglefilleditem"};
    QTest::newRow("clear with white") << QStringList{"clearmenuitem", "clearwithwhiteitem"};
    QTest::newRow("speech bubble") << QStringList{"S1", "speechbubbleitem", "speechbubbleleftitem"};
    QTest::newRow("smiley") << QStringList{"S1", "smileyitem"};
    QTest::newRow("highlight") << QStringList{"highlightitem"};
}

void TestEditImageRepaint::shapeFromTheSelectionMenuShowsAsFromScratch()
{
    QFETCH(QStringList, menuPath);
    const QImage original = Photo(QImage::Format_BGR888, QSize(2400, 1600));
    EditorFixture f(original);
    f.editor->penwidthse->setValue(12);
    f.clickTool(f.editor->selectbtn);
    bool clicked = false;
    // Set up before the drag, since the menu opens when the selection is finished.
    WhenMenuOpens([&](QMenu *menu) { clicked = ClickMenuPath(menu, menuPath); });
    f.drag(QPoint(400, 300), QPoint(1300, 1000));
    // The click and the change it makes are both waited for, as neither has to be done when the
    // drag returns.
    QTRY_VERIFY(clicked);
    QTRY_VERIFY(!SamePixels(f.editor->Picture(), original));
    // Lets the pending repaints reach the surface before it is compared.
    QCoreApplication::processEvents();
    QCOMPARE(f.editor->image->SurfaceImage(), PaintedFromScratch(f.editor->image, f.editor->Picture()));
}

QTEST_MAIN(TestEditImageRepaint)
#include "tst_editimage_repaint.moc"
