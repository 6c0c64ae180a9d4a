// The colour corrections preview and the editor's immediate transforms on a camera-sized
// picture shown fitted in the editor: how long from a slider's change until the view shows
// it, how long until the whole picture holds the result, and the longest stretch the
// user-interface thread was kept from its events meanwhile. Checks the results too.
// Usage: bench_imaging_color_preview [--size WxH] [--steps N] [--picture file]
//        bench_imaging_color_preview --look --picture file   (leaves the editor and the dialog on
//        the screen with a few settings made, for a person to look at; measures nothing)
#include "BenchSupport.h"
#include "base/DesktopPlatform.h"
#include "base/QtPrompter.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/editor/Tcolorcorrectionsform.h"
#include "imaging/editor/commands/ColorCorrectionCommand.h"
#include "imaging/pixels/ColorCorrections.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// Builds a picture whose channels vary independently, so a correction that moves one of them shows
// up. In BGR888 byte 0 is blue, rising from left to right, byte 1 is green, rising from top to
// bottom, and byte 2 is red, switching between 200 and 40 in squares of 64 pixels. With a width of
// 4000, x = 2000 gives blue 127, and the last column gives 254, since the division by the width
// stops the ramp just short of 255.
QImage TestPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y) {
        uchar *p = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            p[x * 3] = uchar((x * 255) / w);
            p[x * 3 + 1] = uchar((y * 255) / h);
            p[x * 3 + 2] = uchar(((x / 64 + y / 64) % 2) ? 200 : 40);
        }
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    bool look = false;
    // Read from argv directly because the answer is needed before the QApplication exists.
    for (int i = 1; i < argc; ++i)
        look = look || QByteArray(argv[i]) == "--look";
    // Qt picks its platform while the QApplication is constructed, so the variable has to be set
    // before that. A platform chosen by the caller is kept, and --look needs a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !look)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int w = 4000, h = 3000, steps = 20;
    QImage given;
    const QStringList args = app.arguments().mid(1);
    // The bound leaves room for a value after each option, so an option given last without one is
    // ignored.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--picture")) {
            // The same pixel layout as the generated picture, so both kinds of run time the same
            // format.
            given = QImage(args[i + 1]).convertToFormat(QImage::Format_BGR888);
            w = given.width();
            h = given.height();
        } else if (args[i] == QStringLiteral("--size")) {
            w = args[i + 1].section(QLatin1Char('x'), 0, 0).toInt();
            h = args[i + 1].section(QLatin1Char('x'), 1, 1).toInt();
        } else if (args[i] == QStringLiteral("--steps")) {
            steps = args[i + 1].toInt();
        }
    }
    std::printf("picture %dx%d (%.1f MP), load average before: %s\n", w, h, w * h / 1e6,
                qPrintable(LoadAverage()));
    bool ok = true;
    // A failed check is reported and remembered but does not stop the run; it decides the exit
    // code at the end.
    auto check = [&ok](const char *what, bool good) {
        if (!good)
            std::printf("RESULT CHECK FAILED: %s\n", what);
        ok = ok && good;
    };

    QtPrompter prompter;
    DesktopPlatform platform;
    TEditImageForm editor(prompter, platform);
    const QImage picture = given.isNull() ? TestPicture(w, h) : given;
    editor.image->SetFitImage(true);
    editor.LoadPicture(picture);
    editor.show();
    app.processEvents();
    // Paints once before anything is timed, so the work of a first paint does not land in the
    // first slider change.
    editor.image->DoPaint(nullptr);
    app.processEvents();

    if (look) {
        editor.Colorcorrectionsbtn->setVisible(true);
        // Fires once app.exec() below is running. The replaced ExecModal fills in the settings
        // just before the dialog starts its own loop, so it opens with them made.
        QTimer::singleShot(500, &editor, [&editor] {
            editor.ExecModal = [](QDialog &d) {
                if (auto *cc = qobject_cast<Tcolorcorrectionsform *>(&d)) {
                    cc->brightspin->setValue(12);
                    cc->contspin->setValue(20);
                    cc->redspin->setValue(150);
                    cc->satspin->setValue(40);
                }
                return d.exec();
            };
            editor.runEditorCommand(EditorCommand::ColorCorrections, false);
        });
        return app.exec();
    }

    // ---- Colour corrections ----
    TColorCorrectionCommand command(*editor.image, std::nullopt);
    // Shown without a modal loop, so control returns here and the code below can turn the event
    // loop itself between timings.
    Tcolorcorrectionsform dialog(&editor);
    dialog.ClearSelectionRect();
    dialog.SetCommand(&command);
    dialog.SetPaintbox(editor.image);
    dialog.show();
    app.processEvents();

    StallWatchdog dog;
    std::vector<double> shown;
    QElapsedTimer t;
    // A deep copy, so later paints cannot alter the picture compared against.
    const QImage before = editor.image->SurfaceImage().copy();
    dog.start();
    // The values run 2, 4, 6 and so on, up to 40 with the default 20 steps. Each has to differ
    // from the one before, because a slider set to its current value sends no change.
    for (int i = 1; i <= steps; ++i) {
        t.start();
        dialog.brighttrack->setValue(i * 2); // what a dragged slider sends
        app.processEvents();                 // the view repaints
        shown.push_back(t.nsecsElapsed() / 1e6);
    }
    const double dragBlock = dog.stop();
    check("the view shows the preview", editor.image->SurfaceImage() != before);
    const qint64 keyBefore = editor.image->Bitmap().cacheKey();
    t.start();
    dog.start();
    // A new cache key is the sign that the picture itself was written, not just the view. After 20
    // s the wait is given up and the time printed is about 20000 ms.
    while (std::as_const(*editor.image).Bitmap().cacheKey() == keyBefore && t.elapsed() < 20000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double settled = t.nsecsElapsed() / 1e6;
    const double settleBlock = dog.stop();
    std::printf("colour preview, slider change to painted: median %.1f ms, worst %.1f ms over %d changes\n",
                Median(shown), *std::max_element(shown.begin(), shown.end()), steps);
    std::printf("  longest user-interface stall while dragging: %.1f ms\n", dragBlock);
    std::printf("  full picture written after the last change: %.1f ms (150 ms of it is the wait for the "
                "settings to rest); longest stall meanwhile: %.1f ms\n",
                settled, settleBlock);

    // OK with settings the full pass has not seen yet.
    dialog.contspin->setValue(25);
    // No events are turned between the change above and this call, so no timer can have started a
    // full pass for the new value; the whole cost falls inside the timing.
    t.start();
    dog.start();
    dialog.ApplyFullResolution();
    const double okMs = t.nsecsElapsed() / 1e6;
    const double okBlock = dog.stop();
    std::printf("OK with fresh settings: %.1f ms, longest stall %.1f ms\n", okMs, okBlock);
    {
        // For 4000 x 3000 the probe starts at (1333, 1000). Correcting a cut-out of the untouched
        // picture gives the expected pixels only as long as a pixel's result does not depend on
        // pixels outside the cut-out.
        const QRect probe(w / 3, h / 3, 64, 64);
        const QImage expected = DoAllChanges(To32Bit(picture.copy(probe)), dialog.Values());
        check("OK writes the rule at full resolution",
              editor.image->Bitmap().copy(probe).convertToFormat(QImage::Format_RGB32) ==
                  expected.convertToFormat(QImage::Format_RGB32));
    }
    dialog.hide();

    // ---- Transforms that run at once ----
    struct Command {
        const char *name;
        EditorCommand command;
    };
    // The commands run in this order on the same picture, each on the result of the one before.
    // After the rotation a 4000 x 3000 picture is 3000 x 4000 for the rest.
    const Command commands[] = {{"Grayscale", EditorCommand::Grayscale},
                                {"Negative", EditorCommand::Negative},
                                {"Flip horizontally", EditorCommand::FlipHorizontally},
                                {"Rotate left", EditorCommand::RotateLeft},
                                {"Sharpen", EditorCommand::Sharpen},
                                {"Sharpen more", EditorCommand::SharpenMore},
                                {"Smooth", EditorCommand::Smooth},
                                {"Auto adjust exposure", EditorCommand::AutoAdjustExposure},
                                {"Auto enhance", EditorCommand::AutoEnhance},
                                {"Auto enhance more", EditorCommand::AutoEnhanceMore}};
    std::printf("%-22s %10s %14s\n", "transform", "total ms", "longest stall");
    for (const Command &c : commands) {
        // Copied before the clock starts, and deeply, so that neither this copy nor a detach from
        // shared pixels is charged to the command.
        const QImage was = editor.image->Bitmap().copy();
        t.start();
        dog.start();
        editor.runEditorCommand(c.command, false);
        const double total = t.nsecsElapsed() / 1e6;
        const double stall = dog.stop();
        std::printf("%-22s %10.1f %14.1f\n", c.name, total, stall);
        // Only shows that the command changed something, not that the result is right. A new size
        // is enough; otherwise the pixels are compared in RGB32, so a mere change of format does
        // not count.
        check(c.name, editor.image->Bitmap().size() != was.size() ||
                          editor.image->Bitmap().convertToFormat(QImage::Format_RGB32) !=
                              was.convertToFormat(QImage::Format_RGB32));
    }
    std::printf("load average after: %s (2 cores, shared)\n", qPrintable(LoadAverage()));
    // Undo snapshots of the edits above may still be encoding; they are finished here while the
    // editor still exists.
    editor.image->FlushBackups();
    return ok ? 0 : 1;
}
