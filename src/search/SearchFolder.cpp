#include "search/SearchFolder.h"

#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "itemdata/ItemDataFolderIndex.h"
#include "search/FileTimes.h"
#include "search/SearchArchiveIndex.h"

#include <QFile>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr std::string_view kItemDataUpper = "___ITEMDATA___";

void upperInto(const char *name, size_t len, std::string &buffer)
{
    buffer.resize(len);
    for (size_t i = 0; i < len; ++i) {
        const char c = name[i];
        buffer[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
}

bool isItemDataName(const char *name, size_t len)
{
    if (len != kItemDataUpper.size())
        return false;
    std::string upper;
    upperInto(name, len, upper);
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
};

class Walk
{
public:
    Walk(const SearchRequest &request, SearchControl &control)
        : m_request(request), m_control(control), m_needle(FsEncode(request.searchtext)),
          m_keptBudget(keptDescriptorBudget())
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
        QByteArray rootPath = FsEncode(folder);
        if (!rootPath.endsWith('/'))
            rootPath.append('/');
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
        m_stack.push_back(root);

        const int helpers = qMax(1, m_request.threads) - 1;
        std::vector<std::thread> threads;
        for (int i = 0; i < helpers; ++i)
            threads.emplace_back([this] { work(); });
        work();
        for (std::thread &t : threads)
            t.join();
        collect(root, outcome);
        outcome.error = m_error;
        outcome.cancelled = m_control.escapesearch.load();
        outcome.folderUnreadable = m_rootUnreadable;
        outcome.unreadableFolders = m_unreadable.load();
    }

private:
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

    bool stopped() const { return m_control.escapesearch.load(std::memory_order_relaxed) || m_failed.load(); }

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
        if (--parent->unopenedChildren == 0 && !parent->isRoot && parent->fd >= 0) {
            close(parent->fd);
            parent->fd = -1;
            --m_kept;
        }
        errno = saved;
        return fd;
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
    }

    void scan(FolderNode &node)
    {
        m_control.foldersExamined.fetch_add(1, std::memory_order_relaxed);
        const int fd = node.isRoot ? dup(node.fd) : openFolder(node);
        if (fd < 0) {
            // A subfolder removed since its folder was listed is no longer there to read.
            if (errno != ENOENT || node.isRoot)
                countUnreadable(node);
            return;
        }
        DIR *dir = fdopendir(fd);
        if (!dir) {
            close(fd);
            countUnreadable(node);
            return;
        }
        // The listing closes with the DIR; the folder keeps a descriptor of its own for its subfolders.
        const int keptFd = node.isRoot ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
        const QString folder = QString::fromUtf8(node.path);
        const QByteArray folderBytes = node.path.isValidUtf8() ? QByteArray() : node.path;
        QByteArray dataFolderName;
        std::string upper;
        // Progress is counted in batches: one shared counter per file would
        // make the threads fight over its cache line.
        qint64 examined = 0;
        for (;;) {
            errno = 0;
            const dirent *entry = readdir(dir);
            if (!entry) {
                if (errno != 0)
                    countUnreadable(node);
                break;
            }
            if (stopped())
                break;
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
                if (name[0] == '.')
                    continue;
                if (isItemDataName(name, len)) {
                    dataFolderName = QByteArray(name, qsizetype(len));
                    continue;
                }
                if (m_request.recurse) {
                    const QByteArray child(name, qsizetype(len));
                    node.children.push_back(newNode(&node, child, node.path + child + '/'));
                }
                continue;
            }
            if (type != DT_REG && type != DT_LNK)
                continue; // sockets, pipes and devices are system entries
            if (++examined == 1024) {
                m_control.filesExamined.fetch_add(examined, std::memory_order_relaxed);
                examined = 0;
            }
            if (len == 0)
                continue;
            const auto filter = MarketplaceFilter(m_control.filter.load(std::memory_order_relaxed));
            const bool needUpper = !m_needle.isEmpty() || filter != MarketplaceFilter::All;
            if (needUpper)
                upperInto(name, len, upper);
            const QByteArrayView upperView(upper.data(), needUpper ? qsizetype(len) : 0);
            if (!m_needle.isEmpty() &&
                !memmem(upper.data(), len, m_needle.constData(), size_t(m_needle.size())))
                continue;
            if (filter != MarketplaceFilter::All &&
                !PassesMarketplaceFilter(filter, HasEbayTag(upperView), HasAliTag(upperView)))
                continue;
            addHit(node, fd, name, len, type, folder, folderBytes);
        }
        closedir(dir);
        keepForChildren(node, keptFd);
        m_control.filesExamined.fetch_add(examined, std::memory_order_relaxed);
        if (stopped())
            return;
        markItemData(node, folder, dataFolderName);
        if (m_request.developerMode && m_request.searchingEbayArchive)
            lookUpArchive(node, folder);
    }

    void addHit(FolderNode &node, int fd, const char *name, size_t len, unsigned char type,
                const QString &folder, const QByteArray &folderBytes)
    {
        if (m_control.onListed)
            m_control.onListed(node.path, name);
        const bool byCreation = m_control.sortbycreationtime.load(std::memory_order_relaxed);
        struct statx st;
        const unsigned mask = STATX_TYPE | STATX_MTIME | (byCreation ? STATX_BTIME : 0u);
        const bool statted = statx(fd, name, AT_STATX_DONT_SYNC, mask, &st) == 0;
        // A file removed since the listing is no hit any more.
        if (!statted && (errno == ENOENT || errno == ENOTDIR))
            return;
        // A link is a file only when it leads to a regular file; links to
        // folders are never followed and dangling links are system entries.
        if (type == DT_LNK && (!statted || !S_ISREG(st.stx_mode)))
            return;
        tfileinfotype hit;
        const QByteArrayView bytes(name, qsizetype(len));
        hit.filename = QString::fromUtf8(bytes);
        if (!bytes.isValidUtf8())
            hit.filenamebytes = bytes.toByteArray();
        hit.filepath = folder;
        hit.filepathbytes = folderBytes;
        if (statted) {
            const statx_timestamp &t =
                (byCreation && (st.stx_mask & STATX_BTIME)) ? st.stx_btime : st.stx_mtime;
            hit.datetime = HitDateTimeFromMSecs(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
        }
        node.hits.push_back(std::move(hit));
    }

    void markItemData(FolderNode &node, const QString &folder, const QByteArray &dataFolderName)
    {
        // The data folder is listed once per folder, and only when the listing showed one.
        if (dataFolderName.isEmpty() || node.hits.empty())
            return;
        const TItemDataFolderIndex index(folder, QString::fromUtf8(dataFolderName));
        if (index.isEmpty())
            return;
        for (tfileinfotype &hit : node.hits) {
            hit.hasdata = index.hasData(hit.filename);
            hit.hasimage = hit.hasdata && index.hasImage(hit.filename);
        }
    }

    void lookUpArchive(FolderNode &node, const QString &folder)
    {
        node.archive = SearchArchiveIndex(folder, m_request.searchtext);
        if (!node.archive.found)
            return;
        tfileinfotype hit;
        hit.filename = ArchiveDocumentName();
        hit.filepath = folder;
        hit.datetime = GetFileCreationTime(folder + ArchiveDocumentName()).toUTC();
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
    }

    const SearchRequest &m_request;
    SearchControl &m_control;
    const QByteArray m_needle;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<FolderNode *> m_stack;
    int m_busy = 0;
    std::atomic<bool> m_failed{false};
    QString m_error;

    std::mutex m_nodesMutex;
    std::vector<std::unique_ptr<FolderNode>> m_nodes;

    std::mutex m_folderMutex;
    const int m_keptBudget;
    int m_kept = 0;
    bool m_rootUnreadable = false;
    std::atomic<qint64> m_unreadable{0};
};

} // namespace

QString SearchFolderOf(const QString &patternPath)
{
    return FolderOf(patternPath);
}

void SearchFolder(const SearchRequest &request, SearchControl &control, SearchOutcome &outcome)
{
    Walk walk(request, control);
    walk.run(outcome);
}
