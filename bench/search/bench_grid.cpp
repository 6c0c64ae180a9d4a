// From the last keystroke in the search box to a filled, sorted and painted
// results grid, driving the main window offscreen: the selective search "ab"
// and the empty search of a folder tree, with subfolders.
#include "app/TForm1.h"
#include "base/DesktopPlatform.h"
#include "base/QtPrompter.h"
#include "base/TIniSettings.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace
{

void waitWhileSearching(TForm1 &form)
{
    while (form.searching)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search_grid FOLDER\n");
        return 2;
    }
    QtPrompter prompter;
    DesktopPlatform platform;
    TIniSettings settings;
    TForm1 form(prompter, platform, settings, {QString::fromLocal8Bit(argv[1])});
    form.recursecb->setChecked(true);
    form.show();
    QCoreApplication::processEvents();
    waitWhileSearching(form);
    for (const char *text : {"ab", ""}) {
        std::vector<double> times;
        int rows = 0;
        for (int i = 0; i < 7; ++i) {
            form.finded->setText(QStringLiteral("zzzzzz")); // lists nothing, so every run starts alike
            waitWhileSearching(form);
            QElapsedTimer timer;
            timer.start();
            form.finded->setText(QString::fromLatin1(text));
            waitWhileSearching(form);
            form.grid->repaint();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            rows = form.grid->hitModel()->rowCount();
        }
        std::sort(times.begin(), times.end());
        std::printf("keystroke to painted grid, \"%s\": %.1f ms median (%d rows)\n", text,
                    times[times.size() / 2], rows);
    }
    return 0;
}
