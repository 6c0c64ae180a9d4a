#include "search/SearchFolder.h"

#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "itemdata/ItemDataFolderIndex.h"
#include "search/FileTimes.h"
#include "search/FolderMatch.h"
#include "search/SearchArchiveIndex.h"
#include "search/VouchedTreeMatch.h"
#include "search/WalkCache.h"
#include "search/WalkRules.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

namespace
{

constexpr std::string_view kItemDataUpper = "___ITEMDATA___";

bool isItemDataName(const char *name, size_t len)
{
    if (len != kItemDataUpper.size())
        return false;
    std::string upper;
    UpperNameInto(name, len, upper);
    return upper == kItemDataUpper;
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

// Descriptors one walk may keep open for folders whose subfolders are still to
// be opened; past it a folder is reopened when its next subfolder's turn comes.
int keptDescriptorBudget()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 256;
    return int(qBound<rlim_t>(16, limit.rlim_cur / 4, 4096));
}

struct FolderNode {
    FolderNode *parent = nullptr;
    QByteArray name; // the last path component, as the file system spells it
    QByteArray path; // ends with '/'; kept for the hits, never used to open the folder
    bool isRoot = false;
    // Open while subfolders still wait to be opened relative to it (guarded by the walk's folder mutex).
    int fd = -1;
    qsizetype unopenedChildren = 0;
    fileinfolist hits;
    std::vector<FolderNode *> children;
    ArchiveLookup archive;
    WalkCacheFolder *cached = nullptr; // this folder in the walk cache, when the walk keeps one
    bool listed = false;               // opened and listed (for the folder watcher)
};

class Walk
{
public:
    Walk(const SearchRequest &request, SearchControl &control, WalkCache *cache)
        : m_request(request), m_control(control), m_cache(cache),
          m_matcher(request, control, cache, m_failed), m_keptBudget(keptDescriptorBudget())
    {
    }

    ~Walk()
    {
        for (const auto &node : m_nodes)
            if (node->fd >= 0)
                close(node->fd);
    }

    void run(SearchOutcome &outcome)
    {
        const QString folder = SearchFolderOf(m_request.patternPath);
        const QByteArray rootPath = SearchFolderBytes(m_request.patternPath);
        const QString last = FileNameOf(folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder);
        if (AsciiUpper(last) == AsciiUpper(ItemDataFolderName()))
            return;
        FolderNode *root = newNode(nullptr, QByteArray(), rootPath);
        root->isRoot = true;
        // The search folder may be a link to a folder; only below it are links never followed.
        root->fd = open(rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root->fd < 0) {
            outcome.folderUnreadable = true;
            return;
        }
        m_rootFd = root->fd;
        m_rootLength = rootPath.size();
        m_rules.emplace(m_request, rootPath, root->fd);
        if (m_cache) {
            struct stat st;
            if (fstat(root->fd, &st) == 0)
                root->cached = m_cache->rootFor(rootPath, m_request.recurse, quint64(st.st_dev),
                                                quint64(st.st_ino), m_rules->key());
            else
                m_cache->clear();
            m_watching = root->cached && m_cache->watching();
            if (m_watching)
                m_cache->watches().collect();
        }
        // The archive's index lies outside the cache: such a search looks at every folder.
        if (m_watching && !(m_request.developerMode && m_request.searchingEbayArchive)) {
            const VouchedTree tree{root->cached, rootPath, root->fd, m_request.recurse, m_request.threads};
            if (MatchVouchedTree(
                    tree, m_matcher, *m_cache, m_control, [this](const QString &message) { fail(message); },
                    outcome)) {
                finish(outcome);
                return;
            }
        }
        m_stack.push_back(root);

        const int helpers = qMax(1, m_request.threads) - 1;
        std::vector<std::thread> threads;
        for (int i = 0; i < helpers; ++i)
            threads.emplace_back([this] { work(); });
        work();
        for (std::thread &t : threads)
            t.join();
        collect(root, outcome);
        finish(outcome);
    }

private:
    void finish(SearchOutcome &outcome)
    {
        if (m_cache) {
            m_cache->finishWalk();
            // Watches cost the kernel a pass over each folder's entries: a caller that
            // lists the hits first adds them afterwards.
            if (m_watching && !m_control.deferWatches)
                while (m_cache->watchChecked(1024)) {
                }
        }
        outcome.error = m_error;
        outcome.cancelled = m_control.escapesearch.load();
        outcome.folderUnreadable = m_rootUnreadable;
        outcome.unreadableFolders = m_unreadable.load();
        {
            std::lock_guard lock(m_unreadableMutex);
            outcome.unreadablePaths = m_unreadablePaths;
        }
        outcome.watchLimitReached = m_watching && m_cache->watches().limitReached();
    }

    FolderNode *newNode(FolderNode *parent, const QByteArray &name, const QByteArray &path)
    {
        auto node = std::make_unique<FolderNode>();
        node->parent = parent;
        node->name = name;
        node->path = path;
        FolderNode *raw = node.get();
        std::lock_guard lock(m_nodesMutex);
        m_nodes.push_back(std::move(node));
        return raw;
    }

    bool stopped() const { return m_matcher.stopped(); }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_stack.empty() || m_busy == 0 || stopped(); });
            if (stopped() || m_stack.empty()) {
                m_wake.notify_all();
                return;
            }
            FolderNode *node = m_stack.back();
            m_stack.pop_back();
            ++m_busy;
            lock.unlock();
            try {
                scan(*node);
            } catch (const NembrelError &e) {
                fail(e.message());
            } catch (const std::exception &e) {
                fail(QString::fromLocal8Bit(e.what()));
            }
            lock.lock();
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
                m_stack.push_back(*it);
            --m_busy;
            // Waiting threads need waking only for new folders or for the end of the walk.
            if (!node->children.empty() || m_busy == 0 || stopped())
                m_wake.notify_all();
        }
    }

    void fail(const QString &message)
    {
        std::lock_guard lock(m_mutex);
        if (!m_failed.exchange(true))
            m_error = message;
    }

    // Opens a subfolder relative to its parent's descriptor, so that neither the
    // depth nor the length of the path limits the walk. Returns -1 with errno set.
    int openFolder(FolderNode &node)
    {
        std::lock_guard lock(m_folderMutex);
        FolderNode *parent = node.parent;
        int parentFd = parent->fd;
        bool onlyForThis = false;
        if (parentFd < 0) {
            parentFd = reopen(*parent);
            // Kept for the subfolders still to come while the budget allows.
            if (parentFd >= 0 && parent->unopenedChildren > 1 && m_kept < m_keptBudget) {
                parent->fd = parentFd;
                ++m_kept;
            } else {
                onlyForThis = true;
            }
        }
        const int fd = parentFd >= 0 ? openat(parentFd, node.name.constData(), kFolderFlags) : -1;
        const int saved = errno;
        if (onlyForThis && parentFd >= 0)
            close(parentFd);
        childDone(*parent);
        errno = saved;
        return fd;
    }

    // A subfolder taken from the walk cache without opening it: its parent no longer
    // waits for it to be opened.
    void passOver(FolderNode &node)
    {
        std::lock_guard lock(m_folderMutex);
        childDone(*node.parent);
    }

    // One subfolder fewer waits to be opened relative to the parent; after the last
    // the parent's descriptor is given back. Called with the folder mutex held.
    void childDone(FolderNode &parent)
    {
        if (--parent.unopenedChildren == 0 && !parent.isRoot && parent.fd >= 0) {
            close(parent.fd);
            parent.fd = -1;
            --m_kept;
        }
    }

    // A folder whose descriptor was given up: opened again step by step from
    // the nearest ancestor still open (the search folder's is open throughout).
    int reopen(FolderNode &node)
    {
        std::vector<FolderNode *> chain{&node};
        while (chain.back()->parent && chain.back()->parent->fd < 0)
            chain.push_back(chain.back()->parent);
        FolderNode *base = chain.back()->parent;
        if (!base)
            return -1;
        int fd = base->fd;
        for (auto it = chain.rbegin(); it != chain.rend() && fd >= 0; ++it) {
            const int next = openat(fd, (*it)->name.constData(), kFolderFlags);
            if (fd != base->fd)
                close(fd);
            fd = next;
        }
        return fd;
    }

    // After the listing: the folder keeps its descriptor for its subfolders, within the budget.
    void keepForChildren(FolderNode &node, int fd)
    {
        std::lock_guard lock(m_folderMutex);
        node.unopenedChildren = qsizetype(node.children.size());
        if (fd < 0)
            return; // the search folder's own stays open until the walk ends; others are reopened
        if (!node.children.empty() && m_kept < m_keptBudget) {
            node.fd = fd;
            ++m_kept;
        } else {
            close(fd);
        }
    }

    void countUnreadable(const FolderNode &node)
    {
        if (node.isRoot)
            m_rootUnreadable = true;
        else
            m_unreadable.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard lock(m_unreadableMutex);
        m_unreadablePaths.append(node.path);
    }

    void scan(FolderNode &node)
    {
        m_control.foldersExamined.fetch_add(1, std::memory_order_relaxed);
        if (node.cached && quietSinceChecked(*node.cached)) {
            m_cache->countVouched();
            takeFromCache(node);
            return;
        }
        if (node.cached)
            beforeCheck(*node.cached, node.isRoot ? QByteArray() : relativePath(node));
        if (scanUnchanged(node))
            return;
        const int fd = node.isRoot ? dup(node.fd) : openFolder(node);
        if (fd < 0) {
            // A subfolder removed since its folder was listed is no longer there to read.
            if (errno != ENOENT || node.isRoot)
                countUnreadable(node);
            if (node.cached)
                m_cache->forget(*node.cached);
            return;
        }
        // The folder's change time, read before its listing: a change made
        // after this moment moves it again.
        ChangeTime changed;
        const qint64 readAt = realTimeNSecs();
        const bool haveChanged = node.cached && changeTimeOf(fd, "", AT_EMPTY_PATH, &changed);
        const bool fromCache =
            haveChanged && node.cached->listed && !node.cached->recheck && changed == node.cached->changed;
        DIR *dir = nullptr;
        if (!fromCache) {
            dir = fdopendir(fd);
            if (!dir) {
                close(fd);
                countUnreadable(node);
                if (node.cached)
                    m_cache->forget(*node.cached);
                return;
            }
        }
        const int statFd = dir ? dirfd(dir) : fd;
        // The folder keeps a descriptor for its subfolders: a copy when the
        // listing's own closes with it, else the one opened.
        const int keptFd = node.isRoot ? -1 : (dir ? fcntl(statFd, F_DUPFD_CLOEXEC, 0) : fd);
        node.listed = true;

        FolderListing *listing = nullptr;
        FolderListing fresh;
        bool flagsFromCache = false;
        if (fromCache) {
            m_cache->countReused();
            listing = &node.cached->listing;
            refreshDataFlags(*node.cached, statFd, node.path, false);
            flagsFromCache = true;
        } else {
            const bool complete = list(dir, fresh, node);
            // Past the entry limit nothing more is kept: the cache is dropped at the end.
            if (node.cached && complete && haveChanged && !stopped() && !m_cache->overLimit()) {
                m_cache->countListed();
                const bool hadDataFolder = !node.cached->listing.dataFolderName.isEmpty();
                m_cache->commit(*node.cached, std::move(fresh), changed,
                                mustRecheck(statFd, changed, readAt));
                // A data folder that appeared is watched too.
                if (m_watching && !hadDataFolder && !node.cached->listing.dataFolderName.isEmpty())
                    m_cache->queueWatch(node.isRoot ? QByteArray() : relativePath(node), node.cached);
                listing = &node.cached->listing;
                refreshDataFlags(*node.cached, statFd, node.path, true);
                flagsFromCache = true;
            } else {
                if (node.cached)
                    m_cache->forget(*node.cached);
                listing = &fresh;
            }
        }
        addSubfolders(node, *listing, listing != &fresh);
        FolderHandle handle(statFd);
        {
            FolderHits hits(node.path, node.hits);
            m_matcher.match(hits, *listing, handle, listing != &fresh ? node.cached : nullptr);
        }
        if (dir)
            closedir(dir);
        else if (node.isRoot)
            close(fd);
        keepForChildren(node, keptFd);
        if (stopped())
            return;
        if (!flagsFromCache)
            markItemData(node, FsDecode(node.path), listing->dataFolderName);
        if (m_request.developerMode && m_request.searchingEbayArchive)
            lookUpArchive(node, QString::fromUtf8(node.path));
    }

    void addSubfolders(FolderNode &node, const FolderListing &listing, bool withCache)
    {
        if (!m_request.recurse)
            return;
        for (size_t i = 0; i < listing.folders.size(); ++i) {
            const QByteArray &child = listing.folders[i].name;
            QByteArray path;
            path.reserve(node.path.size() + child.size() + 1);
            path.append(node.path).append(child).append('/');
            FolderNode *childNode = newNode(&node, child, path);
            if (withCache)
                childNode->cached = node.cached->children[i].get();
            node.children.push_back(childNode);
        }
    }

    // A cached folder whose change time (and its data folder's) has not moved is
    // taken from the cache without opening it: one statx through its path below the
    // search folder. False when it has to be opened and read as usual.
    bool scanUnchanged(FolderNode &node)
    {
        if (node.isRoot || !node.cached || !node.cached->listed || node.cached->recheck)
            return false;
        WalkCacheFolder &cached = *node.cached;
        const QByteArray relative = relativePath(node);
        if (relative.isEmpty())
            return false;
        struct statx st;
        if (statx(m_rootFd, relative.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_CTIME,
                  &st) != 0 ||
            !(st.stx_mask & STATX_CTIME) || !S_ISDIR(st.stx_mode) || st.stx_ino != cached.ino ||
            ChangeTime{st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec} != cached.changed)
            return false;
        if (!cached.listing.dataFolderName.isEmpty()) {
            ChangeTime dataChanged;
            if (cached.dataRecheck ||
                !changeTimeOf(m_rootFd, (relative + '/' + cached.listing.dataFolderName).constData(), 0,
                              &dataChanged) ||
                dataChanged != cached.dataChanged)
                return false;
        }
        takeFromCache(node);
        return true;
    }

    // The path below the search folder, without its closing '/', which would follow a link.
    QByteArray relativePath(const FolderNode &node) const
    {
        return node.path.mid(m_rootLength, node.path.size() - m_rootLength - 1);
    }

    // A folder whose watches reported nothing since it was last checked holds
    // what the cache lists: no look at the disk at all.
    bool quietSinceChecked(const WalkCacheFolder &cached) const
    {
        return m_watching && cached.vouchedByWatches();
    }

    // Before a folder is checked by its change times: what its watches report
    // from now on counts; a folder without them is watched once the walk is done.
    void beforeCheck(WalkCacheFolder &cached, const QByteArray &relative)
    {
        if (!m_watching)
            return;
        if (cached.watch >= 0)
            cached.stale = false;
        if (cached.dataWatch >= 0)
            cached.dataStale = false;
        if (cached.watch < 0 || (cached.dataWatch < 0 && !cached.listing.dataFolderName.isEmpty()))
            m_cache->queueWatch(relative, &cached);
    }

    // The folder as the cache holds it, matched without opening it.
    void takeFromCache(FolderNode &node)
    {
        WalkCacheFolder &cached = *node.cached;
        if (!node.isRoot)
            passOver(node);
        node.listed = true;
        m_cache->countReused();
        addSubfolders(node, cached.listing, true);
        {
            FolderHandle handle = node.isRoot ? FolderHandle(m_rootFd)
                                              : FolderHandle(m_rootFd, node.path, m_rootLength, cached.ino);
            FolderHits hits(node.path, node.hits);
            m_matcher.match(hits, cached.listing, handle, &cached);
        }
        keepForChildren(node, -1);
        if (!stopped() && m_request.developerMode && m_request.searchingEbayArchive)
            lookUpArchive(node, QString::fromUtf8(node.path));
    }

    static qint64 realTimeNSecs()
    {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    static bool changeTimeOf(int fd, const char *name, int flags, ChangeTime *changed)
    {
        struct statx st;
        if (statx(fd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_CTIME, &st) != 0 ||
            !(st.stx_mask & STATX_CTIME))
            return false;
        changed->sec = st.stx_ctime.tv_sec;
        changed->nsec = st.stx_ctime.tv_nsec;
        return true;
    }

    // A listing is trusted at the next walk only on file systems known to move a
    // folder's change time with every entry added, removed or renamed, and only
    // when that time lies clearly before the listing: a change made in the same
    // tick of the file system's clock would leave it where it is.
    bool mustRecheck(int fd, const ChangeTime &changed, qint64 readAt) const
    {
        if (changed.sec * 1000000000 + changed.nsec + m_cache->changeTimeSlack() > readAt)
            return true;
        struct statfs fs;
        if (fstatfs(fd, &fs) != 0)
            return true;
        switch (quint32(fs.f_type)) {
        case 0xEF53u:     // ext2, ext3, ext4
        case 0x58465342u: // xfs
        case 0x9123683Eu: // btrfs
        case 0x01021994u: // tmpfs
        case 0xF2F52010u: // f2fs
        case 0x2FC12FC1u: // zfs
        case 0x794C7630u: // overlayfs
        case 0x4D44u:     // vfat
        case 0x2011BAB0u: // exfat
            return false;
        default:
            return true;
        }
    }

    // Reads the folder's entries into the listing; false when the listing broke off.
    bool list(DIR *dir, FolderListing &listing, FolderNode &node)
    {
        const int fd = dirfd(dir);
        const QByteArray relative =
            m_rules->needsPath() && !node.isRoot ? node.path.mid(m_rootLength) : QByteArray();
        for (;;) {
            errno = 0;
            const dirent *entry = readdir(dir);
            if (!entry) {
                if (errno != 0) {
                    countUnreadable(node);
                    return false;
                }
                return true;
            }
            if (stopped())
                return false;
            const char *name = entry->d_name;
            const size_t len = std::strlen(name);
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = IFTODT(st.st_mode);
            }
            if (type == DT_DIR) {
                if (isItemDataName(name, len)) {
                    listing.dataFolderName = QByteArray(name, qsizetype(len));
                    continue;
                }
                if (m_request.recurse && m_rules->enters(relative, name, len))
                    listing.folders.push_back({QByteArray(name, qsizetype(len)), quint64(entry->d_ino)});
                continue;
            }
            if (type != DT_REG && type != DT_LNK)
                continue; // sockets, pipes and devices are system entries
            listing.addFile(name, len, quint64(entry->d_ino), type);
        }
    }

    // With the cache: the item-data flags of every listed file, taken again when
    // the folder was listed again or its data folder changed.
    void refreshDataFlags(WalkCacheFolder &cached, int fd, const QByteArray &path, bool relisted)
    {
        FolderListing &listing = cached.listing;
        if (listing.dataFolderName.isEmpty())
            return; // a fresh listing's flags are clear
        ChangeTime changed;
        const qint64 readAt = realTimeNSecs();
        const bool known = changeTimeOf(fd, listing.dataFolderName.constData(), 0, &changed);
        if (!relisted && known && !cached.dataRecheck && changed == cached.dataChanged)
            return;
        const TItemDataFolderIndex index(FsDecode(path), FsDecode(listing.dataFolderName));
        for (WalkCacheEntry &entry : listing.files) {
            entry.flags &= ~(WalkCacheEntry::HasData | WalkCacheEntry::HasImage);
            if (index.isEmpty())
                continue;
            const QString name = FsDecode(QByteArray(listing.nameOf(entry), qsizetype(entry.nameLength)));
            if (index.hasData(name)) {
                entry.flags |= WalkCacheEntry::HasData;
                if (index.hasImage(name))
                    entry.flags |= WalkCacheEntry::HasImage;
            }
        }
        cached.dataChanged = changed;
        cached.dataRecheck = !known || mustRecheck(fd, changed, readAt);
    }

    void markItemData(FolderNode &node, const QString &folder, const QByteArray &dataFolderName)
    {
        // The data folder is listed once per folder, and only when the listing showed one.
        if (dataFolderName.isEmpty() || node.hits.empty())
            return;
        const TItemDataFolderIndex index(folder, FsDecode(dataFolderName));
        if (index.isEmpty())
            return;
        for (tfileinfotype &hit : node.hits) {
            const QString name = HitFileName(hit);
            hit.hasdata = index.hasData(name);
            hit.hasimage = hit.hasdata && index.hasImage(name);
        }
    }

    void lookUpArchive(FolderNode &node, const QString &folder)
    {
        node.archive = SearchArchiveIndex(folder, m_request.searchtext);
        if (!node.archive.found)
            return;
        tfileinfotype hit;
        const QByteArray name = FsEncode(ArchiveDocumentName());
        hit.folder = HitFolder::fromBytes(node.path, name);
        hit.nameLength = quint16(name.size());
        hit.setDateTime(GetFileCreationTime(folder + ArchiveDocumentName()));
        node.hits.push_back(std::move(hit));
    }

    void collect(FolderNode *root, SearchOutcome &outcome)
    {
        size_t total = 0;
        for (const auto &node : m_nodes)
            total += node->hits.size();
        outcome.hits.reserve(outcome.hits.size() + total);
        std::vector<FolderNode *> pending{root};
        while (!pending.empty()) {
            FolderNode *node = pending.back();
            pending.pop_back();
            for (tfileinfotype &hit : node->hits)
                outcome.hits.push_back(std::move(hit));
            if (node->archive.readIndex) {
                outcome.archiveIndexRead = true;
                outcome.savedsearchresult = node->archive.excerpt;
            }
            if (node->archive.found)
                outcome.archiveHit = true;
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
                pending.push_back(*it);
        }
        // The folders listed, top levels first, for a watcher that may not fit them all.
        if (!m_request.recurse || m_control.escapesearch.load())
            return;
        std::vector<FolderNode *> level{root};
        while (!level.empty()) {
            std::vector<FolderNode *> next;
            for (FolderNode *node : level) {
                if (node->listed && node->path.isValidUtf8())
                    outcome.folders.append(QString::fromUtf8(node->path));
                next.insert(next.end(), node->children.begin(), node->children.end());
            }
            level = std::move(next);
        }
    }

    const SearchRequest &m_request;
    SearchControl &m_control;
    int m_rootFd = -1;          // the search folder, open throughout the walk
    qsizetype m_rootLength = 0; // of the search folder's path with its closing '/'

    WalkCache *const m_cache;
    bool m_watching = false; // the cache's folder watches are in use for this walk
    std::atomic<bool> m_failed{false};
    FolderMatcher m_matcher;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<FolderNode *> m_stack;
    int m_busy = 0;
    QString m_error;

    std::mutex m_nodesMutex;
    std::vector<std::unique_ptr<FolderNode>> m_nodes;

    std::mutex m_folderMutex;
    const int m_keptBudget;
    int m_kept = 0;
    bool m_rootUnreadable = false;
    std::atomic<qint64> m_unreadable{0};
    std::mutex m_unreadableMutex;
    QByteArrayList m_unreadablePaths;
    std::optional<WalkRules> m_rules; // made once the search folder is open
};

} // namespace

QString SearchFolderOf(const QString &patternPath)
{
    return FolderOf(patternPath);
}

QByteArray SearchFolderBytes(const QString &patternPath)
{
    QByteArray bytes = TidyFolderPath(FsEncode(SearchFolderOf(patternPath)));
    if (!bytes.endsWith('/'))
        bytes.append('/');
    return bytes;
}

void SearchFolder(const SearchRequest &request, SearchControl &control, SearchOutcome &outcome,
                  WalkCache *cache)
{
    std::unique_lock<std::mutex> lock;
    if (cache)
        lock = std::unique_lock(cache->mutex());
    Walk walk(request, control, cache);
    walk.run(outcome);
}
