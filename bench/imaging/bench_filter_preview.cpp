// The editor's filter dialogs as a user meets them: the time from a settings change to the
// filtered preview painted on a 1280 x 720 picture, and the longest stretch the window's thread
// is kept busy while a filter runs on a 12-megapixel picture. Every preview is checked against
// the filter called directly.
// Usage: bench_filter_preview [--runs N] [--large WxH]
#include "BenchSupport.h"
#include "base/DesktopPlatform.h"
#include "base/QtPrompter.h"
#include "base/TBMDSpinEdit.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/editor/TFilterForm.h"
#include "imaging/pixels/EditorFilters.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace
{

struct Filter {
    const char *name;
    EditorCommand command;
    TFilterKind kind;
};

const Filter kFilters[] = {
    {"Degrain", EditorCommand::Degrain, TFilterKind::Degrain},
    {"Median", EditorCommand::MedianFilter, TFilterKind::Median},
    {"Sharpen", EditorCommand::SharpenDialog, TFilterKind::Sharpen},
    {"Pixelate", EditorCommand::Pixelate, TFilterKind::Pixelate},
    {"Gaussian blur", EditorCommand::GaussianBlur, TFilterKind::GaussianBlur},
    {"Posterize", EditorCommand::Posterize, TFilterKind::Posterize},
};

// Processor time of the calling thread, in ns.
qint64 ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Measures the longest gap between turns of the event loop with a 1 ms timer: in wall time
// (what the user sees, longer when the machine is busy with other work) and in the window
// thread's own processor time (the work our code does in one go).
class BlockMeter : public QObject
{
public:
    BlockMeter()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_lastCpu = ThreadCpuNs();
        m_longest = m_longestCpu = 0;
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    double wallMs() const { return m_longest / 1e6; }
    double cpuMs() const { return m_longestCpu / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = ThreadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_lastCpu = 0;
    qint64 m_longest = 0, m_longestCpu = 0;
};

// Turns the event loop until done() holds or the time runs out.
bool WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

void Key(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

struct Result {
    std::vector<double> settleToPainted; // ms from the filter's start to the painted preview
    std::vector<double> keyToPainted;    // ms from the key, including the 100 ms settle time
    std::vector<double> processCpu;      // ms of processor time, all threads, key to painted
    double longestBlock = 0;             // ms
    double longestBlockCpu = 0;          // ms of the window thread's processor time
    bool correct = true;
};

// Opens the filter's dialog in an editor on picture and plays `changes` settings changes in it.
Result RunDialog(const Filter &filter, const QImage &picture, int changes, bool meterBlocks)
{
    QtPrompter prompter;
    DesktopPlatform platform;
    TEditImageForm editor(prompter, platform);
    editor.LoadPicture(picture);
    editor.show();
    Result result;
    editor.ExecModal = [&](QDialog &d) {
        auto *form = qobject_cast<TFilterForm *>(&d);
        QTimer::singleShot(0, form, [&, form] {
            const QImage first = ApplyEditorFilter(filter.kind, form->SourceImage(),
                                                   form->setting1se->Value(), form->setting2se->Value());
            if (!WaitFor(
                    [&] {
                        return !form->FilteredImage().isNull() &&
                               form->FilteredImage().size() == first.size();
                    },
                    120000)) {
                result.correct = false;
                form->reject();
                return;
            }
            BlockMeter meter;
            for (int i = 0; i < changes; ++i) {
                QElapsedTimer sinceKey;
                qint64 filterStart = -1, painted = -1;
                const qint64 before = form->FilteredImage().cacheKey();
                auto started = QObject::connect(form->Timer1, &QTimer::timeout, form,
                                                [&] { filterStart = sinceKey.nsecsElapsed(); });
                auto paint = QObject::connect(form->image2, &TMyImageScrollBox::OnPaint, form, [&] {
                    if (painted < 0 && form->FilteredImage().cacheKey() != before)
                        painted = sinceKey.nsecsElapsed();
                });
                if (meterBlocks)
                    meter.start();
                const double cpu0 = ProcessCpuMs();
                sinceKey.start();
                // Up, then back down: every run filters with new settings.
                Key(form->setting1se, i % 2 == 0 ? Qt::Key_Up : Qt::Key_Down);
                const bool ok = WaitFor([&] { return painted >= 0; }, 120000);
                result.processCpu.push_back(ProcessCpuMs() - cpu0);
                if (meterBlocks) {
                    meter.stop();
                    result.longestBlock = std::max(result.longestBlock, meter.wallMs());
                    result.longestBlockCpu = std::max(result.longestBlockCpu, meter.cpuMs());
                }
                QObject::disconnect(started);
                QObject::disconnect(paint);
                QImage want = ApplyEditorFilter(filter.kind, form->SourceImage(), form->setting1se->Value(),
                                                form->setting2se->Value());
                if (!ok || want.isNull() ||
                    want.convertToFormat(QImage::Format_RGB32) !=
                        form->FilteredImage().convertToFormat(QImage::Format_RGB32))
                    result.correct = false;
                if (ok && filterStart >= 0) {
                    result.settleToPainted.push_back((painted - filterStart) / 1e6);
                    result.keyToPainted.push_back(painted / 1e6);
                }
            }
            form->reject();
        });
        return d.exec();
    };
    editor.runEditorCommand(filter.command, false);
    return result;
}

double Max(const std::vector<double> &v)
{
    return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 7;
    QSize large(4000, 3000);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--large")) {
            const QStringList wh = args[i + 1].split(QLatin1Char('x'));
            if (wh.size() == 2)
                large = QSize(wh[0].toInt(), wh[1].toInt());
        }
    }
    std::printf("threads: %d (ideal %d)\n", QThreadPool::globalInstance()->maxThreadCount(),
                QThread::idealThreadCount());
    bool allCorrect = true;

    const QImage hd = CameraLike(1280, 720);
    std::printf("\nSettings change to painted preview, 1280 x 720, start settings (%d changes each)\n", runs);
    std::printf(
        "(filter+paint: from the end of the 100 ms settle time; cpu: processor time of all threads)\n");
    std::printf("%-14s %12s %12s %14s %12s %8s\n", "filter", "filter+paint", "worst", "key->painted", "cpu",
                "checked");
    for (const Filter &f : kFilters) {
        const Result r = RunDialog(f, hd, runs, false);
        allCorrect = allCorrect && r.correct;
        std::printf("%-14s %9.1f ms %9.1f ms %11.1f ms %9.1f ms %8s\n", f.name, Median(r.settleToPainted),
                    Max(r.settleToPainted), Median(r.keyToPainted), Median(r.processCpu),
                    r.correct ? "yes" : "NO");
    }

    const QImage big = CameraLike(large.width(), large.height());
    std::printf("\nLongest block of the window's thread while the filter runs, %d x %d (2 changes each)\n",
                large.width(), large.height());
    std::printf("(longest block in wall time and in the window thread's own processor time)\n");
    std::printf("%-14s %14s %14s %14s %8s\n", "filter", "block (wall)", "block (cpu)", "filter+paint",
                "checked");
    for (const Filter &f : kFilters) {
        const Result r = RunDialog(f, big, 2, true);
        allCorrect = allCorrect && r.correct;
        std::printf("%-14s %11.1f ms %11.1f ms %11.1f ms %8s\n", f.name, r.longestBlock, r.longestBlockCpu,
                    Median(r.settleToPainted), r.correct ? "yes" : "NO");
    }
    std::printf("\n%s\n", allCorrect ? "all previews match the filters called directly"
                                     : "SOME PREVIEWS DID NOT MATCH");
    return allCorrect ? 0 : 1;
}
