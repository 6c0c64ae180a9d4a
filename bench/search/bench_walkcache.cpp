// The walk alone, through the walk cache and without it, on a folder tree with
// subfolders: wall and CPU time per walk, and the cache's memory. Each cached
// result is checked against the walk without the cache.
#include "BenchSupport.h"
#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "search/SearchFolder.h"
#include "search/WalkCache.h"
#include "search/WalkCacheFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace
{

SearchOutcome walk(const QString &folder, const char *text, WalkCache *cache)
{
    SearchRequest request;
    request.patternPath = JoinPath(folder, QStringLiteral("*.*"));
    request.searchtext = AsciiUpper(QString::fromLatin1(text));
    request.recurse = true;
    SearchControl control;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome, cache);
    return outcome;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search_walkcache FOLDER [RUNS [cached [TEXT]]]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    // "cached": only the walks through the cache, for profiling them.
    const bool cachedOnly = argc > 3 && qstrcmp(argv[3], "cached") == 0;
    // With a text after it: only the walks for that text, and nothing after them.
    const char *onlyText = cachedOnly && argc > 4 ? argv[4] : nullptr;
    WalkCache cache;
    walk(folder, "", &cache); // gathers the tree and every birth time
    for (const char *text : {"ab", ""}) {
        if (onlyText)
            text = onlyText;
        for (WalkCache *use : {&cache, static_cast<WalkCache *>(nullptr)}) {
            if (cachedOnly && !use)
                continue;
            std::vector<double> wall;
            std::vector<double> cpu;
            size_t hits = 0;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                const double before = ProcessCpuMs();
                SearchOutcome outcome = walk(folder, text, use);
                cpu.push_back(ProcessCpuMs() - before);
                wall.push_back(double(timer.nsecsElapsed()) / 1e6);
                // Let go of outside the measure, as the window does on another thread.
                hits = outcome.hits.size();
            }
            std::printf("walk \"%s\" %-18s %7.1f ms median, %7.1f ms CPU median (%zu hits)\n", text,
                        use ? "through the cache:" : "without it:", Median(wall), Median(cpu), hits);
            if (use)
                std::printf("  folders: %lld taken on their watches' word, %lld checked by change time, "
                            "%lld listed\n",
                            cache.foldersVouched(), cache.foldersReused() - cache.foldersVouched(),
                            cache.foldersListed());
        }
        if (walk(folder, text, &cache).hits.size() != walk(folder, text, nullptr).hits.size()) {
            std::printf("MISMATCH between the cached and the fresh walk\n");
            return 1;
        }
        if (onlyText)
            return 0;
    }
    {
        // As after a restart: the cache written out, read back by a new one and checked by change times.
        QTemporaryDir home;
        cache.setModified(true);
        QElapsedTimer timer;
        timer.start();
        SaveWalkCache(cache, home.path());
        const double saveMs = double(timer.nsecsElapsed()) / 1e6;
        for (const char *text : {"", "ab"}) {
            WalkCache kept;
            timer.restart();
            const double before = ProcessCpuMs();
            LoadWalkCache(kept, home.path(), SearchFolderBytes(JoinPath(folder, QStringLiteral("*.*"))),
                          true);
            const double loadMs = double(timer.nsecsElapsed()) / 1e6;
            const size_t hits = walk(folder, text, &kept).hits.size();
            std::printf(
                "after a restart, \"%s\": %.1f ms to read the kept cache (written in %.1f ms), %.1f ms "
                "in all with the first walk, %.1f ms CPU; %lld folders checked, %lld listed (%zu hits)\n",
                text, loadMs, saveMs, double(timer.nsecsElapsed()) / 1e6, ProcessCpuMs() - before,
                kept.foldersReused(), kept.foldersListed(), hits);
            if (hits != walk(folder, text, nullptr).hits.size()) {
                std::printf("MISMATCH between the walk from the kept cache and the fresh walk\n");
                return 1;
            }
        }
    }
    std::printf("walk cache: %lld entries, %.1f MB, %.1f bytes per entry\n", cache.entryCount(),
                double(cache.bytesUsed()) / 1e6,
                double(cache.bytesUsed()) / double(std::max<qint64>(1, cache.entryCount())));
    return 0;
}
