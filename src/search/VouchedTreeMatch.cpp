#include "search/VouchedTreeMatch.h"

#include "base/NembrelError.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

namespace
{

struct TreeFolder {
    WalkCacheFolder *folder;
    int parent; // its index in the walk order; -1 for the search folder
    int depth;
};

// The folders in walk order (a folder, then its subfolders depth-first), or
// false as soon as one is not vouched for.
bool gatherVouched(const VouchedTree &tree, std::vector<TreeFolder> &folders, size_t &files)
{
    files = 0;
    std::vector<TreeFolder> pending{{tree.root, -1, 0}};
    while (!pending.empty()) {
        const TreeFolder item = pending.back();
        pending.pop_back();
        const WalkCacheFolder &folder = *item.folder;
        if (!folder.vouchedByWatches())
            return false;
        files += folder.listing.files.size();
        const int at = int(folders.size());
        folders.push_back(item);
        // Onto the stack in reverse, so that the first subfolder comes out first.
        if (tree.recurse)
            for (auto it = folder.children.rbegin(); it != folder.children.rend(); ++it)
                pending.push_back({it->get(), at, item.depth + 1});
    }
    return true;
}

// Where each stretch of the walk order begins, with one more entry for the end:
// stretches of about the same number of files, more of them than threads, so
// that a thread that finishes early takes another.
std::vector<size_t> stretchStarts(const std::vector<TreeFolder> &folders, size_t files, int threads)
{
    const size_t perStretch = std::max<size_t>(4096, files / (size_t(threads) * 8) + 1);
    std::vector<size_t> starts{0};
    size_t inStretch = 0;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (inStretch >= perStretch) {
            starts.push_back(i);
            inStretch = 0;
        }
        inStretch += folders[i].folder->listing.files.size();
    }
    starts.push_back(folders.size());
    return starts;
}

// The folders top levels first, as the window's watcher takes them (paths that are not
// valid UTF-8 left out).
QStringList folderList(const VouchedTree &tree, const std::vector<TreeFolder> &folders)
{
    // Made in walk order, each from its parent's.
    std::vector<QByteArray> paths(folders.size());
    for (size_t i = 0; i < folders.size(); ++i) {
        const TreeFolder &folder = folders[i];
        paths[i] =
            folder.parent < 0 ? tree.rootPath : paths[size_t(folder.parent)] + folder.folder->name + '/';
    }
    std::vector<int> order(folders.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&folders](int a, int b) {
        return folders[size_t(a)].depth < folders[size_t(b)].depth;
    });
    QStringList list;
    list.reserve(qsizetype(order.size()));
    for (int at : order)
        if (paths[size_t(at)].isValidUtf8())
            list.append(QString::fromUtf8(paths[size_t(at)]));
    return list;
}

// The files a search by name found in one stretch's folders.
struct StretchFound {
    std::vector<unsigned> files; // indexes into their folders' listings, folder after folder
    std::vector<size_t> ends;    // where each folder's end in `files`
};

class StretchMatch
{
public:
    StretchMatch(const VouchedTree &tree, const std::vector<TreeFolder> &folders, FolderMatcher &matcher,
                 SearchControl &control)
        : m_tree(tree), m_folders(folders), m_matcher(matcher), m_control(control)
    {
    }

    // The stretch's hits, in walk order; returns the folders looked at.
    size_t run(size_t begin, size_t end, fileinfolist &hits)
    {
        size_t i = begin;
        for (; i < end && !m_matcher.stopped(); ++i) {
            const QByteArray path = pathAt(int(i));
            FolderHandle handle = handleOf(i, path);
            FolderHits folderHits(path, hits);
            m_matcher.match(folderHits, m_folders[i].folder->listing, handle, m_folders[i].folder);
        }
        return i - begin;
    }

    // The files in the stretch's folders whose names hold the text; returns the folders looked at.
    size_t findNames(size_t begin, size_t end, StretchFound &found)
    {
        qint64 examined = 0;
        for (size_t i = begin; i < end && !m_matcher.stopped(); ++i) {
            askForNames(i + 1, end);
            const FolderListing &listing = m_folders[i].folder->listing;
            m_matcher.findNames(listing, found.files);
            found.ends.push_back(found.files.size());
            examined += qint64(listing.files.size());
        }
        // Counted once a stretch: a count a folder makes the threads fight over it.
        m_control.filesExamined.fetch_add(examined, std::memory_order_relaxed);
        return found.ends.size();
    }

    // Their hits, into places made ready for as many as were found; `used` counts those filled.
    void addFound(size_t begin, const StretchFound &found, tfileinfotype *places, size_t &used)
    {
        // The entries of the files found are far apart in memory: each is asked for a while
        // before it is read.
        size_t ahead = 0;       // the next file found to ask for
        size_t aheadFolder = 0; // its folder
        const auto askAhead = [&](size_t upTo) {
            for (upTo = std::min(upTo, found.files.size()); ahead < upTo; ++ahead) {
                while (found.ends[aheadFolder] <= ahead)
                    ++aheadFolder;
                __builtin_prefetch(m_folders[begin + aheadFolder].folder->listing.files.data() +
                                   found.files[ahead]);
            }
        };
        size_t from = 0;
        for (size_t k = 0; k < found.ends.size() && !m_matcher.stopped(); ++k) {
            const size_t to = found.ends[k];
            if (to == from)
                continue;
            askAhead(to + kAskAhead);
            const size_t i = begin + k;
            const QByteArray path = pathAt(int(i));
            FolderHandle handle = handleOf(i, path);
            FolderHits folderHits(path, places, used);
            m_matcher.addFound(folderHits, m_folders[i].folder->listing, found.files.data() + from,
                               found.files.data() + to, handle, true);
            from = to;
        }
    }

private:
    static constexpr size_t kAskAhead = 64;
    static constexpr qsizetype kNamesAskedFor = 1024;

    // A folder's path from its parent's, kept with those of its ancestors: folders come
    // in walk order, so that most paths cost one name added to a path just made.
    // Valid until the next call.
    const QByteArray &pathAt(int at)
    {
        const int parent = m_folders[size_t(at)].parent;
        if (parent < 0) {
            m_chain.clear();
            m_chain.emplace_back(at, m_tree.rootPath);
            return m_chain.back().second;
        }
        if (std::none_of(m_chain.begin(), m_chain.end(),
                         [parent](const auto &link) { return link.first == parent; }))
            pathAt(parent);
        while (m_chain.back().first != parent)
            m_chain.pop_back();
        const QByteArray &name = m_folders[size_t(at)].folder->name;
        QByteArray path;
        path.reserve(m_chain.back().second.size() + name.size() + 1);
        path.append(m_chain.back().second).append(name).append('/');
        m_chain.emplace_back(at, std::move(path));
        return m_chain.back().second;
    }

    // The folders' records and names lie apart in memory, each a wait when first read: the next
    // folder's names, and the record of the one after, are asked for while this one is scanned.
    void askForNames(size_t next, size_t end) const
    {
        if (next + 1 < end)
            __builtin_prefetch(m_folders[next + 1].folder);
        if (next >= end)
            return;
        const QByteArray &names = m_folders[next].folder->listing.names;
        const char *bytes = names.constData();
        for (qsizetype at = 0; at < std::min<qsizetype>(names.size(), kNamesAskedFor); at += 64)
            __builtin_prefetch(bytes + at);
    }

    FolderHandle handleOf(size_t i, const QByteArray &path) const
    {
        if (i == 0)
            return FolderHandle(m_tree.rootFd);
        return FolderHandle(m_tree.rootFd, path, m_tree.rootPath.size(), m_folders[i].folder->ino);
    }

    const VouchedTree &m_tree;
    const std::vector<TreeFolder> &m_folders;
    FolderMatcher &m_matcher;
    SearchControl &m_control;
    std::vector<std::pair<int, QByteArray>> m_chain; // the last path made and its ancestors', top last
};

} // namespace

bool MatchVouchedTree(const VouchedTree &tree, FolderMatcher &matcher, WalkCache &cache,
                      SearchControl &control, const std::function<void(const QString &)> &fail,
                      SearchOutcome &outcome)
{
    std::vector<TreeFolder> folders;
    size_t files = 0;
    if (!gatherVouched(tree, folders, files))
        return false;
    const int threads = std::max(1, tree.threads);
    const std::vector<size_t> starts = stretchStarts(folders, files, threads);
    const size_t stretches = starts.size() - 1;
    std::atomic<qint64> matched{0};
    // Each pass takes the stretches in turn on all threads.
    const auto onAllThreads = [&](const std::function<void(StretchMatch &, size_t)> &pass) {
        std::atomic<size_t> next{0};
        const auto work = [&] {
            StretchMatch match(tree, folders, matcher, control);
            try {
                for (size_t stretch; !matcher.stopped() && (stretch = next.fetch_add(1)) < stretches;)
                    pass(match, stretch);
            } catch (const NembrelError &e) {
                fail(e.message());
            } catch (const std::exception &e) {
                fail(QString::fromLocal8Bit(e.what()));
            }
        };
        std::vector<std::thread> helpers;
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back(work);
        work();
        for (std::thread &helper : helpers)
            helper.join();
    };
    const auto counted = [&](size_t folders) {
        control.foldersExamined.fetch_add(qint64(folders), std::memory_order_relaxed);
        matched.fetch_add(qint64(folders), std::memory_order_relaxed);
    };

    if (matcher.byNameOnly()) {
        // By name: the files found first, then each stretch's hits made straight into their
        // places in the search's list, where nothing has to move them again.
        std::vector<StretchFound> found(stretches);
        onAllThreads([&](StretchMatch &match, size_t stretch) {
            counted(match.findNames(starts[stretch], starts[stretch + 1], found[stretch]));
        });
        std::vector<size_t> at(stretches + 1, outcome.hits.size());
        for (size_t stretch = 0; stretch < stretches; ++stretch)
            at[stretch + 1] = at[stretch] + found[stretch].files.size();
        outcome.hits.resize(at[stretches]);
        std::vector<size_t> used(stretches, 0);
        onAllThreads([&](StretchMatch &match, size_t stretch) {
            match.addFound(starts[stretch], found[stretch], outcome.hits.data() + at[stretch], used[stretch]);
        });
        // Files gone since they were listed, or kept out by the filter, leave places empty: the
        // stretches close up.
        size_t to = at[0];
        for (size_t stretch = 0; stretch < stretches; ++stretch) {
            if (to != at[stretch])
                std::move(outcome.hits.begin() + qsizetype(at[stretch]),
                          outcome.hits.begin() + qsizetype(at[stretch] + used[stretch]),
                          outcome.hits.begin() + qsizetype(to));
            to += used[stretch];
        }
        outcome.hits.resize(to);
    } else {
        std::vector<fileinfolist> found(stretches);
        onAllThreads([&](StretchMatch &match, size_t stretch) {
            counted(match.run(starts[stretch], starts[stretch + 1], found[stretch]));
        });
        size_t total = 0;
        for (const fileinfolist &part : found)
            total += part.size();
        outcome.hits.reserve(outcome.hits.size() + total);
        for (fileinfolist &part : found)
            std::move(part.begin(), part.end(), std::back_inserter(outcome.hits));
    }
    cache.countReused(matched.load());
    cache.countVouched(matched.load());

    if (tree.recurse && !control.escapesearch.load() && !cache.keptFolderList(outcome.folders)) {
        outcome.folders = folderList(tree, folders);
        cache.keepFolderList(outcome.folders);
    }
    return true;
}
