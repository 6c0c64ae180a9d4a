// The image editor on a 12-megapixel photo fitted in a window of about 1600 × 1000: the time of
// each pen move including the repaint of what changed (median and maximum) beside what a whole
// repaint per move costs; opening the editor on a 12-megapixel JPEG until the window shows the
// fitted picture; inserting a 12-megapixel picture into a selection (Lanczos); the undo
// history's memory after 20 pen strokes, beside 20 whole-picture steps. Every result is
// checked. Run on the offscreen platform, Release build:
//   QT_QPA_PLATFORM=offscreen ./bench_pen_stroke
#include "BenchSupport.h"
#include "SilentPrompter.h"
#include "base/DesktopPlatform.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/pixels/BrushStroke.h"
#include "imaging/pixels/PictureInsert.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

double Percentile(std::vector<double> v, int p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}

double Max(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

bool Check(bool ok, const char *what)
{
    if (!ok)
        std::printf("CHECK FAILED: %s\n", what);
    return ok;
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void Send(QWidget *surface, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pos)
{
    QMouseEvent ev(type, QPointF(pos), surface->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(surface, &ev);
}

// What a view of the same size paints for the picture from scratch.
QImage PaintedFromScratch(Prompter &prompter, Platform &platform, const TMyImageScrollBox *shown,
                          const QImage &picture)
{
    TMyImageScrollBox view(&prompter, &platform);
    view.SetFitImage(true);
    view.resize(shown->size());
    view.show();
    QCoreApplication::processEvents();
    view.LoadBitmap(&picture);
    view.DoPaint(nullptr);
    return view.SurfaceImage().copy();
}

struct OpenFigures {
    double median, max;
};

// From creating the editor to its first paint of the fitted picture, as the grid's opener does it.
OpenFigures TimeOpening(Prompter &prompter, Platform &platform, const QString &jpeg, bool &ok)
{
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        TEditImageForm editor(prompter, platform);
        editor.resize(1600, 1000);
        editor.image->SetFitImage(true);
        editor.LoadFile(jpeg);
        editor.setAllowSelecting(true);
        editor.setStartInDrawingMode(true);
        PaintCounter counter(editor.image->image);
        editor.show();
        while (counter.paints == 0 && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(t.nsecsElapsed() / 1e6);
        ok &= Check(counter.paints > 0, "the window shows the picture");
        ok &= Check(editor.image->Bitmap().size() == QSize(4000, 3000), "12-MP JPEG loaded");
        ok &= Check(editor.image->ZoomAmount() > 2, "shown fitted");
        const QImage &shown = editor.image->SurfaceImage();
        const QPoint centre = shown.rect().center();
        ok &= Check(shown.pixel(centre) != QColor(Qt::yellow).rgb() &&
                        shown.pixel(centre) != editor.image->Color().rgb(),
                    "the picture is painted");
        editor.hide();
    }
    return {Median(ms), Max(ms)};
}

struct HistoryFigures {
    qint64 strokes = 0, whole = 0;
};

// The history's bytes after 20 pen strokes drawn with the mouse, and after the same strokes
// each taken as a whole-picture step, once the encoder is done.
HistoryFigures HistoryAfterStrokes(Prompter &prompter, Platform &platform, const QImage &photo, bool &ok)
{
    HistoryFigures bytes;
    TEditImageForm editor(prompter, platform);
    editor.resize(1600, 1000);
    editor.image->SetFitImage(true);
    editor.image->SetMaxUndoImages(20);
    editor.LoadPicture(photo);
    editor.show();
    for (int i = 0; i < 50 && !(editor.windowHandle() && editor.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    editor.drawbtn->click();
    editor.setPenwidth(8);
    QWidget *surface = editor.image->image;
    for (int i = 0; i < 20; ++i) {
        const QPoint from(100 + 60 * i, 200 + 20 * i);
        Send(surface, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, from);
        Send(surface, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        for (int k = 1; k <= 10; ++k)
            Send(surface, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + QPoint(8 * k, 5 * k));
        Send(surface, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, from + QPoint(80, 50));
        QCoreApplication::processEvents();
    }
    editor.image->FlushBackups();
    bytes.strokes = editor.image->UndoRedoLists().Bytes();
    ok &= Check(editor.image->UndoRedoLists().UndoCount() == 20, "20 stroke steps");

    TMyImageScrollBox &view = *editor.image;
    view.LoadBitmap(&photo);
    view.SetMaxUndoImages(20);
    TPenStroke stroke;
    for (int i = 0; i < 20; ++i) {
        view.backupimage();
        const QPoint from(400 + 150 * i, 600 + 80 * i);
        stroke.StartStroke(from.x(), from.y(), view.Bitmap(), 8, Qt::red);
        for (int k = 1; k <= 10; ++k)
            stroke.ContinueStroke(from.x() + 30 * k, from.y() + 20 * k, view.Bitmap(), 8);
        stroke.EndStroke();
        view.SetModified(true);
        view.FlushBackups();
    }
    bytes.whole = view.UndoRedoLists().Bytes();
    ok &= Check(view.UndoRedoLists().UndoCount() == 20, "20 whole-picture steps");
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SilentPrompter prompter;
    DesktopPlatform platform;
    bool ok = true;
    const QString loadBefore = LoadAverage();

    const QImage photo = PhotoLike(4000, 3000, 7);
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QImageWriter writer(jpeg, "jpeg");
        writer.setQuality(90);
        ok &= Check(writer.write(photo), "JPEG written");
    }

    // Opening the editor on the JPEG, and decoding it alone for scale.
    const OpenFigures open = TimeOpening(prompter, platform, jpeg, ok);
    std::vector<double> decodes;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        QImageReader reader(jpeg);
        const QImage decoded = reader.read();
        decodes.push_back(t.nsecsElapsed() / 1e6);
        ok &= Check(decoded.size() == QSize(4000, 3000), "JPEG decoded");
    }

    // A pen stroke across the fitted picture, one mouse move every 8 pixels or so.
    TEditImageForm editor(prompter, platform);
    editor.resize(1600, 1000);
    editor.image->SetFitImage(true);
    editor.LoadPicture(photo);
    editor.show();
    for (int i = 0; i < 50 && !(editor.windowHandle() && editor.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    editor.drawbtn->click();
    editor.setPenwidth(8);
    QCoreApplication::processEvents();
    QWidget *surface = editor.image->image;
    const QSize sw = surface->size();
    std::vector<QPoint> path;
    for (int i = 0; i <= 300; ++i) {
        const double f = i / 300.0;
        path.emplace_back(int(80 + f * (sw.width() - 160)),
                          int(sw.height() / 2 + (sw.height() / 2 - 60) * std::sin(f * 6.283 * 2)));
    }
    Send(surface, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, path.front());
    Send(surface, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, path.front());
    QCoreApplication::processEvents();
    std::vector<double> moves;
    PaintCounter counter(surface);
    for (size_t i = 1; i < path.size(); ++i) {
        QElapsedTimer t;
        t.start();
        Send(surface, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, path[i]);
        QCoreApplication::processEvents(); // the repaint of what changed
        moves.push_back(t.nsecsElapsed() / 1e6);
    }
    ok &= Check(counter.paints >= int(path.size()) / 2, "moves repaint the surface");
    {
        const QImage drawn = editor.Picture();
        const QPoint mid = editor.image->ImagePoint(path[150].x(), path[150].y());
        ok &= Check(drawn.pixelColor(mid).red() > photo.pixelColor(mid).red() + 40, "the stroke is drawn");
        ok &=
            Check(editor.image->SurfaceImage() == PaintedFromScratch(prompter, platform, editor.image, drawn),
                  "the surface equals a paint from scratch");
    }
    Send(surface, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, path.back());
    QCoreApplication::processEvents();

    // For scale: a whole repaint per move, with the reduced copies kept and with them rebuilt
    // (what each move cost when a change repainted everything).
    std::vector<double> wholeKept, wholeRebuilt;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        editor.image->DoPaint(nullptr);
        QCoreApplication::processEvents();
        wholeKept.push_back(t.nsecsElapsed() / 1e6);
        editor.image->Bitmap().scanLine(0)[0] ^= 1; // a change nobody reports
        t.restart();
        editor.image->DoPaint(nullptr);
        QCoreApplication::processEvents();
        wholeRebuilt.push_back(t.nsecsElapsed() / 1e6);
    }

    // Insert image: a 12-MP picture resampled into a selection of the 12-MP picture.
    std::vector<double> insertSame, insertHalf;
    for (int i = 0; i < 3; ++i) {
        QImage target = photo.copy();
        QElapsedTimer t;
        t.start();
        ok &=
            Check(InsertPictureIntoSelection(target, photo, QRect(0, 0, 4000, 3000)), "insert at full size");
        insertSame.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        ok &= Check(InsertPictureIntoSelection(target, photo, QRect(500, 500, 2000, 1500)),
                    "insert at half size");
        insertHalf.push_back(t.nsecsElapsed() / 1e6);
    }

    const HistoryFigures history = HistoryAfterStrokes(prompter, platform, photo, ok);

    std::printf("machine load (1, 5, 15 min): before %s, after %s; %d threads\n", qPrintable(loadBefore),
                qPrintable(LoadAverage()), QThread::idealThreadCount());
    std::printf(
        "open the editor on a 4000x3000 JPEG until the fitted picture is shown: median %.0f ms, max %.0f "
        "ms (goal < 1000 ms); decoding the JPEG alone: %.0f ms\n",
        open.median, open.max, Median(decodes));
    std::printf("pen stroke on 4000x3000 fitted in a %dx%d surface, %zu moves, each move with its repaint: "
                "median %.2f ms, 95th percentile %.2f ms, max %.2f ms, %d over 16 ms (goal < 16 ms)\n",
                sw.width(), sw.height(), moves.size(), Median(moves), Percentile(moves, 95), Max(moves),
                int(std::count_if(moves.begin(), moves.end(), [](double m) { return m >= 16; })));
    std::printf("a whole repaint instead: %.1f ms with the reduced copies kept, %.1f ms with them rebuilt\n",
                Median(wholeKept), Median(wholeRebuilt));
    std::printf("insert a 4000x3000 picture (Lanczos): into the whole picture %.0f ms, into a 2000x1500 "
                "selection %.0f ms\n",
                Median(insertSame), Median(insertHalf));
    std::printf("undo history after 20 pen strokes on 4000x3000: %.2f MB (the same strokes as 20 "
                "whole-picture steps: %.1f MB)\n",
                history.strokes / 1e6, history.whole / 1e6);
    return ok ? 0 : 1;
}
