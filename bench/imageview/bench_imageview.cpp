// Paint time of the image view on a 6000 × 4000 picture at fit, 100 % and 800 %, the cost of
// an undo snapshot of a 12-megapixel picture, and how long backupimage, Undo and Redo block
// the window on a 12-megapixel picture, 24-bit and 32-bit. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen ./bench_imageview
#include "BenchSupport.h"
#include "SilentPrompter.h"
#include "base/Platform.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"
#include "imaging/view/TUndoRedoLists.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Median milliseconds of one paint, moving the view between paints so nothing is cached.
double TimePaints(TMyImageScrollBox &view, int rounds)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        TMyScrollBar *h = view.HorzScrollBar();
        h->SetPosition(h->Max() > 0 ? (i * 97) % (h->Max() + 1) : 0);
        QElapsedTimer t;
        t.start();
        view.DoPaint(nullptr);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(ms);
}

bool Check(bool ok, const char *what)
{
    if (!ok)
        std::printf("CHECK FAILED: %s\n", what);
    return ok;
}

// A tool's stroke: paints into the view's picture in place, as the editor's tools do.
void PaintStroke(TMyImageScrollBox &view, int i)
{
    QPainter p(&view.Bitmap());
    p.fillRect(QRect(100 + 40 * i, 100, 300, 200), QColor(200, 30 + 20 * i, 60));
}

struct UndoFigures {
    double backup, stroke, undo, redo, undoWhileEncoding;
};

// The blocking time of each step a user takes: backupimage, a stroke, Undo, Redo; and an Undo
// pressed at once after a stroke, while the snapshot may still be encoding. Each result is checked.
UndoFigures TimeUndoRedo(TMyImageScrollBox &view, const QImage &photo, bool &ok)
{
    view.LoadBitmap(&photo);
    view.DoPaint(nullptr);
    QCoreApplication::processEvents();
    std::vector<double> backup, stroke, undo, redo, busy;
    for (int i = 0; i < 4; ++i) {
        const QImage before = view.Bitmap().copy();
        QElapsedTimer t;
        t.start();
        view.backupimage();
        backup.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        PaintStroke(view, i);
        view.SetModified(true);
        view.DoPaint(nullptr);
        stroke.push_back(t.nsecsElapsed() / 1e6);
        const QImage after = view.Bitmap().copy();
        // The user pauses before Undo: background work has had its time.
        view.FlushBackups();
        QCoreApplication::processEvents();
        t.restart();
        view.Undo();
        undo.push_back(t.nsecsElapsed() / 1e6);
        ok &= Check(view.Bitmap() == before, "undo restores the picture");
        view.FlushBackups();
        QCoreApplication::processEvents();
        t.restart();
        view.Redo();
        redo.push_back(t.nsecsElapsed() / 1e6);
        ok &= Check(view.Bitmap() == after, "redo restores the stroke");
        view.FlushBackups();
        QCoreApplication::processEvents();
    }
    // Undo at once after a stroke, with the snapshot's encoding just started.
    for (int i = 0; i < 3; ++i) {
        const QImage before = view.Bitmap().copy();
        view.backupimage();
        PaintStroke(view, i + 5);
        view.SetModified(true);
        QElapsedTimer t;
        t.start();
        view.Undo();
        busy.push_back(t.nsecsElapsed() / 1e6);
        ok &= Check(view.Bitmap() == before, "undo while encoding restores the picture");
        view.Redo();
        view.FlushBackups();
        QCoreApplication::processEvents();
    }
    return {Median(backup), Median(stroke), Median(undo), Median(redo), Median(busy)};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SilentPrompter prompter;
    TMyImageScrollBox view(&prompter, nullptr);
    view.resize(1218, 818); // a 1200 × 800 surface
    view.show();
    QCoreApplication::processEvents();

    const QImage big = PhotoLike(6000, 4000);
    view.LoadBitmap(&big);
    bool ok = true;

    QElapsedTimer cold;
    cold.start();
    view.DoPaint(nullptr); // builds the reduced copies once per picture
    const double first = cold.nsecsElapsed() / 1e6;
    const double fit = TimePaints(view, 15);
    ok &= Check(view.ZoomAmount() > 5 && view.ZoomAmount() < 5.1, "fit zoom");

    view.SetFitImage(false);
    view.HorzScrollBar()->SetPosition(2400);
    view.VertScrollBar()->SetPosition(1600);
    const double full = TimePaints(view, 30);
    {
        const int x = view.XScrollPos(), y = view.YScrollPos();
        ok &= Check(view.SurfaceImage().pixel(10, 20) == big.pixel(x + 10, y + 20), "1:1 pixel");
    }

    view.SetZoomPercent(800);
    view.VertScrollBar()->SetPosition(2000);
    const double eight = TimePaints(view, 30);
    {
        const int x = view.XScrollPos(), y = view.YScrollPos();
        ok &= Check(view.SurfaceImage().pixel(8 * 3 + 4, 8 * 5 + 4) == big.pixel(x + 3, y + 5),
                    "800 % replication");
    }

    // Wheel zoom over the whole range: one paint per step.
    view.SetFitImage(true);
    std::vector<double> zooms;
    for (int i = 0; i < 8; ++i) {
        QElapsedTimer t;
        t.start();
        view.zoomin(600, 400, false);
        zooms.push_back(t.nsecsElapsed() / 1e6);
    }

    std::printf("paint 6000x4000 into 1200x800: first paint after load %.1f ms, fit %.1f ms, 100%% %.1f ms, "
                "800%% %.1f ms, wheel step median %.1f ms\n",
                first, fit, full, eight, Median(zooms));

    // Undo snapshot of a 12-megapixel picture.
    const QImage photo = PhotoLike(4000, 3000);
    view.LoadBitmap(&photo);
    view.DoPaint(nullptr);
    std::vector<double> encodePng, encodeBmp;
    qsizetype pngSize = 0, bmpSize = 0;
    for (int i = 0; i < 3; ++i) {
        TSaveImageRec rec;
        QElapsedTimer t;
        t.start();
        const QByteArray png = WriteUndoStream(rec, photo, true);
        encodePng.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QByteArray bmp = WriteUndoStream(rec, photo, false);
        encodeBmp.push_back(t.nsecsElapsed() / 1e6);
        pngSize = png.size();
        bmpSize = bmp.size();
        TSaveImageRec back;
        QImage decoded;
        ok &= Check(ReadUndoStream(png, back, decoded, true) && decoded == photo, "snapshot round trip");
    }
    // What a plain copy of the picture costs on this machine, for scale.
    std::vector<double> copies;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const QImage copy = photo.copy();
        copies.push_back(t.nsecsElapsed() / 1e6);
        ok &= Check(copy.size() == photo.size(), "copy");
    }
    std::vector<double> blocked, filed;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        view.backupimage();
        blocked.push_back(t.nsecsElapsed() / 1e6);
        view.FlushBackups();
        filed.push_back(t.nsecsElapsed() / 1e6);
    }
    ok &= Check(view.UndoRedoLists().UndoCount() == 3, "three snapshots filed");
    std::printf("undo snapshot 4000x3000: PNG level 1 encode %.0f ms (%.1f MB), BMP %.0f ms (%.1f MB); "
                "backupimage blocks the window %.1f ms (a plain copy of the picture: %.1f ms), entry filed "
                "after %.0f ms\n",
                Median(encodePng), pngSize / 1e6, Median(encodeBmp), bmpSize / 1e6, Median(blocked),
                Median(copies), Median(filed));

    const QImage photo32 = photo.convertToFormat(QImage::Format_ARGB32);
    for (const QImage *pic : {&photo, &photo32}) {
        const UndoFigures f = TimeUndoRedo(view, *pic, ok);
        std::printf(
            "12-MP %d-bit picture, window blocked by: backupimage %.1f ms, first stroke after it %.1f ms, "
            "Undo %.1f ms, Redo %.1f ms, Undo pressed while encoding %.1f ms\n",
            pic->depth() == 32 ? 32 : 24, f.backup, f.stroke, f.undo, f.redo, f.undoWhileEncoding);
    }
    return ok ? 0 : 1;
}
