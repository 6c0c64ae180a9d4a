// Times the editor's heavier filters on one picture and checks that each did its work.
// Usage: bench_imaging_filters [picture.png] [--size WxH] [--write-test-picture out.png]
#include "BenchSupport.h"
#include "imaging/pixels/ColorCorrections.h"
#include "imaging/pixels/GBlur.h"
#include "imaging/pixels/KernelFilters.h"
#include "imaging/pixels/Transforms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

// main settles on one source picture, loaded or generated, and leaves it unchanged while each
// filter's result lands in a shared out image. TimeIt keeps the lowest times, Differs compares out
// with the source, and report prints the row and feeds the exit code. Each check has to come
// before the next filter overwrites out.
struct Timing {
    double wall = 1e30, cpu = 1e30;
};

// Best wall time and best processor time over the runs.
static Timing TimeIt(const std::function<void()> &work, int runs)
{
    // Both fields start at 1e30 so that the first run replaces them. The two minima are kept
    // separately and may come from different runs.
    Timing best;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const double c0 = ProcessCpuMs();
        t.start();
        work();
        best.wall = std::min(best.wall, t.nsecsElapsed() / 1e6);
        best.cpu = std::min(best.cpu, ProcessCpuMs() - c0);
    }
    return best;
}

static bool Differs(const QImage &a, const QImage &b)
{
    // A changed size fails the check. Both sides become BGR888 because QImages of different
    // formats compare unequal, so the ARGB32 result of AdjustHSL would otherwise pass with no
    // pixel changed.
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_BGR888) != b.convertToFormat(QImage::Format_BGR888);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int w = 4000, h = 3000;
    QImage picture;
    // Arguments act in order, so --size affects --write-test-picture only when it comes first.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 1 < args.size()) {
            const QStringList wh = args[++i].split('x');
            w = wh.value(0).toInt();
            h = wh.value(1).toInt();
        } else if (args[i] == "--write-test-picture" && i + 1 < args.size()) {
            const QImage pic = CameraLike(w, h);
            return pic.save(args[++i], "png", 90) ? 0 : 1;
        } else {
            picture = QImage(args[i]).convertToFormat(QImage::Format_BGR888);
        }
    }
    if (picture.isNull())
        picture = CameraLike(w, h);
    // 4000x3000 is 12,000,000 pixels and gets 2 runs; 2000x2000 is exactly 4,000,000 and gets 5.
    const int runs = picture.width() * picture.height() > 4000000 ? 2 : 5;
    std::printf("picture %dx%d, best of %d runs: wall ms, processor ms (all threads)\n", picture.width(),
                picture.height(), runs);
    bool ok = true;
    auto report = [&](const char *name, Timing ms, bool good) {
        std::printf("%-24s %9.1f %9.1f%s\n", name, ms.wall, ms.cpu, good ? "" : "   RESULT CHECK FAILED");
        ok = ok && good;
    };

    QImage out;
    Timing ms = TimeIt(
        [&] {
            // GBlur works in place, so each run needs a fresh copy or it would blur the previous
            // result. The copy is part of the measured time.
            out = picture.copy();
            GBlur(out, 20);
        },
        runs);
    report("GBlur radius 20", ms, Differs(out, picture));

    ms = TimeIt([&] { out = MedianBitmap(picture, 5, 5); }, runs);
    report("MedianBitmap 5,5", ms, Differs(out, picture));

    TUnsharpMaskFilter unsharp;
    unsharp.SetRadius(3.0f);
    ms = TimeIt([&] { unsharp.Apply(out, picture); }, runs);
    report("Unsharp mask radius 3", ms, Differs(out, picture));

    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    ms = TimeIt(
        [&] {
            out = argb.copy();
            AdjustHSL(out, 20, 30, 10);
        },
        runs);
    report("AdjustHSL", ms, Differs(out, picture));

    ms = TimeIt(
        [&] {
            out = picture.copy();
            EqualizeExposure(out, 0.3);
        },
        runs);
    report("EqualizeExposure 0.3", ms, Differs(out, picture));
    return ok ? 0 : 1;
}
