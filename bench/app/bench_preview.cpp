// The preview pane beside the results grid, driving the main window offscreen over a folder of
// 12-megapixel camera JPEGs: from a key press that selects a row to its picture on show, and
// the longest stretch the window's thread is kept from painting while the selection moves down
// the list at key-repeat speed. Every picture shown is checked to be the selected row's.
#include "BenchSupport.h"
#include "app/TForm1.h"
#include "app/TFormPreview.h"
#include "app/TPreviewPane.h"
#include "app/TPreviewPicture.h"
#include "base/DesktopPlatform.h"
#include "base/QtPrompter.h"
#include "base/TIniSettings.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace
{

void waitWhileSearching(TForm1 &form)
{
    while (form.searching)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Waits for the pane to show the selected row's picture; false when it showed another or none.
bool waitForPicture(TForm1 &form, QSignalSpy &shown, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    const QString wanted = form.grid->selectedPath();
    while (clock.elapsed() < timeoutMs) {
        for (const QList<QVariant> &args : std::as_const(shown))
            if (args.at(0).toString() == wanted)
                return !form.preview->pane()->previewpicture->picture().isNull();
        shown.wait(50);
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 16;

    QTemporaryDir folder;
    std::printf("writing %d camera pictures of 4000 x 3000 ...\n", count);
    for (int i = 0; i < count; ++i) {
        QImage picture = CameraLike(4000, 3000);
        picture.setPixel(i, 0, qRgb(255, 255, 255)); // each file its own
        if (!picture.save(
                QDir(folder.path()).filePath(QStringLiteral("camera%1.jpg").arg(i, 3, 10, QLatin1Char('0'))),
                "JPG", 92)) {
            std::printf("FAILED to write a picture\n");
            return 1;
        }
    }

    QtPrompter prompter;
    DesktopPlatform platform;
    TIniSettings settings;
    TForm1 form(prompter, platform, settings, {folder.path()});
    form.show();
    QCoreApplication::processEvents();
    waitWhileSearching(form);
    if (!form.preview->pane()->isVisible())
        QTest::mouseClick(form.previewbtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    const int rows = form.grid->hitModel()->rowCount();
    if (rows != count) {
        std::printf("MISMATCH: %d rows listed for %d files\n", rows, count);
        return 1;
    }
    std::printf("load average %s; picture area %d x %d\n", qPrintable(LoadAverage()),
                form.preview->pane()->previewpicture->pictureBox().width(),
                form.preview->pane()->previewpicture->pictureBox().height());

    // One row at a time: key press to picture on show.
    form.grid->setFocus();
    form.grid->selectRowOf(0);
    QSignalSpy shown(form.preview->pane(), &TPreviewPane::pictureShown);
    if (!waitForPicture(form, shown)) {
        std::printf("FAILED: the first row's picture never showed\n");
        return 1;
    }
    std::vector<double> times;
    std::vector<double> cpu;
    for (int row = 1; row < rows; ++row) {
        shown.clear();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = ProcessCpuMs();
        QTest::keyClick(form.grid, Qt::Key_Down);
        if (!waitForPicture(form, shown)) {
            std::printf("FAILED: row %d's picture never showed\n", row);
            return 1;
        }
        form.preview->pane()->previewpicture->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(ProcessCpuMs() - cpuBefore);
    }
    std::printf(
        "key press to picture on show: %.1f ms median, %.1f ms worst, %.1f ms CPU median (%zu pictures; "
        "goal under 150 ms)\n",
        Median(times), *std::max_element(times.begin(), times.end()), Median(cpu), times.size());

    // Down the list at key-repeat speed (30 a second), three times over.
    std::vector<double> blocks;
    std::vector<double> keyHandling; // the key press's own handling: selection, texts, the decode asked for
    for (int run = 0; run < 3; ++run) {
        form.grid->selectRowOf(0);
        shown.clear();
        waitForPicture(form, shown);
        shown.clear();
        StallWatchdog watchdog;
        watchdog.start();
        // Keys come from a timer of the event loop (QTest::qWait would sleep between its turns).
        QEventLoop loop;
        QTimer keys;
        keys.setInterval(33);
        int row = 1;
        QObject::connect(&keys, &QTimer::timeout, [&] {
            QElapsedTimer key;
            key.start();
            QTest::keyClick(form.grid, Qt::Key_Down);
            keyHandling.push_back(double(key.nsecsElapsed()) / 1e6);
            if (++row >= rows) {
                keys.stop();
                QTimer::singleShot(300, &loop, &QEventLoop::quit); // the last picture's decode included
            }
        });
        keys.start();
        loop.exec();
        blocks.push_back(watchdog.stop());
        if (!waitForPicture(form, shown)) {
            std::printf("FAILED: the last row's picture never showed\n");
            return 1;
        }
        std::printf("  run %d: %lld pictures shown for %d rows passed\n", run + 1, qint64(shown.size()),
                    rows - 1);
    }
    std::printf("arrow key down the list: the window's thread was blocked %.1f ms at the longest "
                "(median run %.1f ms; goal at most 16 ms)\n",
                *std::max_element(blocks.begin(), blocks.end()), Median(blocks));
    std::printf(
        "  of which a key press's own handling: %.2f ms median, %.2f ms worst; process CPU %.0f ms in all\n",
        Median(keyHandling), *std::max_element(keyHandling.begin(), keyHandling.end()), ProcessCpuMs());
    return 0;
}
