// From the last keystroke in the search box to a filled, sorted and painted
// results grid, driving the main window offscreen: the selective search "ab"
// and the empty search of a folder tree, with subfolders; then the same with
// "Notes" ticked (names, note texts and locations searched), a text found in
// notes, and a location chosen with an empty search box. Every run after the
// first answers from the walk cache; each result is checked against a walk
// without it.
#include "BenchSupport.h"
#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/DesktopPlatform.h"
#include "base/QtPrompter.h"
#include "base/TIniSettings.h"
#include "search/SearchFolder.h"
#include "search/SearchQuery.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSearchRunner.h"
#include "search/WalkCache.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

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
        std::fprintf(stderr, "usage: bench_search_grid FOLDER [first|typing]\n");
        return 2;
    }
    // "first": only the first search after the start, from the window shown to its
    // painted hits (with the kept walk cache when XDG_CACHE_HOME holds one).
    const bool firstOnly = argc > 2 && qstrcmp(argv[2], "first") == 0;
    // "typing": only the keystrokes of the first case, many times over, for profiling them.
    const bool typingOnly = argc > 2 && qstrcmp(argv[2], "typing") == 0;
    QtPrompter prompter;
    DesktopPlatform platform;
    TIniSettings settings;
    TForm1 form(prompter, platform, settings, {QString::fromLocal8Bit(argv[1])});
    form.recursecb->setChecked(true);
    QElapsedTimer shown;
    shown.start();
    form.show();
    QCoreApplication::processEvents();
    waitWhileSearching(form);
    form.grid->repaint();
    if (firstOnly) {
        const double ms = double(shown.nsecsElapsed()) / 1e6;
        const int rows = form.grid->hitModel()->rowCount();
        const qint64 reused = form.search->runner()->walkCache().foldersReused();
        SearchRequest request;
        request.patternPath = form.lastreadfolder;
        request.searchtext = form.finded->text().toUpper();
        request.recurse = true;
        SearchControl control;
        SearchOutcome fresh;
        SearchFolder(request, control, fresh);
        std::printf("first search after the start: %.1f ms to the painted grid (%d rows, %s)\n", ms, rows,
                    reused > 0 ? "answered from the kept walk cache" : "walked afresh");
        if (int(fresh.hits.size()) != rows) {
            std::printf("MISMATCH: a walk without the cache finds %zu\n", fresh.hits.size());
            return 1;
        }
        return 0;
    }
    // The first walk of a big tree writes the walk cache out behind it: the typing
    // measured here comes once that is done.
    form.search->runner()->waitForStopped();
    // The text typed before each measured one: "zzzzzz" lists nothing, so every run starts
    // alike; typing "ab" after the whole list also lets go of the long list first.
    struct Case {
        const char *before;
        const char *text;
        bool notes = false;
        const char *location = ""; // empty: "Any"
        bool words = false;        // "Words" ticked: the text is a query
    };
    for (const Case &c :
         {Case{"zzzzzz", "ab"}, Case{"zzzzzz", ""}, Case{"", "ab"}, Case{"zzzzzz", "ab", true},
          Case{"zzzzzz", "hinge", true}, Case{"zzzzzz", "", true, "Garage"},
          Case{"zzzzzz", "ab invoice 12 ext:pdf", false, "", true},
          Case{"zzzzzz", "ab size:<1k date:>=2000", false, "", true},
          Case{"zzzzzz", "regex:^ab.*7$", false, "", true}}) {
        const char *text = c.text;
        // Ticking the box and choosing the location search at once; the measured runs come after.
        if (form.notescb->isChecked() != c.notes)
            form.notescb->click();
        if (form.wordscb->isChecked() != c.words)
            form.wordscb->click();
        const int location =
            c.location[0] ? form.findlocationcb->findText(QString::fromLatin1(c.location)) : 0;
        if (location < 0) {
            std::printf("MISSING: no location %s in the Location box\n", c.location);
            return 1;
        }
        form.findlocationcb->setCurrentIndex(location);
        waitWhileSearching(form);
        std::vector<double> times;
        std::vector<double> cpu;
        int rows = 0;
        for (int i = 0; i < (typingOnly ? 200 : 7); ++i) {
            form.finded->setText(QString::fromLatin1(c.before));
            waitWhileSearching(form);
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = ProcessCpuMs();
            form.finded->setText(QString::fromLatin1(text));
            waitWhileSearching(form);
            form.grid->repaint();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpu.push_back(ProcessCpuMs() - cpuBefore);
            rows = form.grid->hitModel()->rowCount();
        }
        if (typingOnly) {
            std::printf("keystroke to painted grid, \"%s\" after \"%s\": %.1f ms median\n", text, c.before,
                        Median(times));
            return 0;
        }
        std::printf(
            "keystroke to painted grid, \"%s\" after \"%s\"%s%s%s%s: %.1f ms median, %.1f ms worst, %.1f ms "
            "CPU median (%d rows)\n",
            text, c.before, c.notes ? ", Notes on" : "", c.words ? ", Words on" : "",
            c.location[0] ? ", location " : "", c.location, Median(times),
            *std::max_element(times.begin(), times.end()), Median(cpu), rows);
        // The walk alone, through the cache and without it.
        SearchQuery query;
        query.folder = SearchFolderOf(form.lastreadfolder);
        query.text = QString::fromLatin1(text);
        query.recurse = true;
        query.searchNotes = c.notes;
        query.location = QString::fromLatin1(c.location);
        query.words = c.words;
        const SearchRequest request = MakeSearchRequest(query).request;
        std::vector<double> cached;
        std::vector<double> uncached;
        SearchOutcome fresh;
        for (int i = 0; i < 5; ++i) {
            for (WalkCache *cache :
                 {&form.search->runner()->walkCache(), static_cast<WalkCache *>(nullptr)}) {
                SearchControl control;
                SearchOutcome outcome;
                QElapsedTimer timer;
                timer.start();
                SearchFolder(request, control, outcome, cache);
                (cache ? cached : uncached).push_back(double(timer.nsecsElapsed()) / 1e6);
                if (!cache)
                    fresh = std::move(outcome);
            }
        }
        std::printf("  the walk alone: %.1f ms through the cache, %.1f ms without it\n", Median(cached),
                    Median(uncached));
        if (int(fresh.hits.size()) != rows) {
            std::printf("MISMATCH: a walk without the cache finds %zu\n", fresh.hits.size());
            return 1;
        }
        if (c.notes || c.location[0]) {
            qint64 located = 0;
            qint64 byNote = 0;
            for (const tfileinfotype &hit : fresh.hits) {
                located += hit.location().isEmpty() ? 0 : 1;
                byNote += hit.noteline().isEmpty() ? 0 : 1;
            }
            std::printf("  %lld hits with a location, %lld with a matching note line\n", located, byNote);
        }
    }
    const WalkCache &cache = form.search->runner()->walkCache();
    std::printf("walk cache: %lld entries, %.1f MB, %.1f bytes per entry; last walk listed %lld folders, "
                "reused %lld\n",
                cache.entryCount(), double(cache.bytesUsed()) / 1e6,
                double(cache.bytesUsed()) / double(qMax<qint64>(1, cache.entryCount())),
                cache.foldersListed(), cache.foldersReused());
    return 0;
}
