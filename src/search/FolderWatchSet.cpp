#include "search/FolderWatchSet.h"

#include "search/WalkCache.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{

// What changes a folder's listing, or (for a data folder) its items' data. An
// attribute change counts only for the folder itself: its rights decide whether
// it can be listed at all.
constexpr uint32_t kListingEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ATTRIB | IN_ONLYDIR;
constexpr uint32_t kDataEvents = kListingEvents | IN_CLOSE_WRITE;

} // namespace

FolderWatchSet::FolderWatchSet() = default;

FolderWatchSet::~FolderWatchSet()
{
    if (m_fd >= 0)
        close(m_fd);
    if (m_mountsFd >= 0)
        close(m_mountsFd);
}

bool FolderWatchSet::watch(int fd, WalkCacheFolder &folder, bool data)
{
    std::lock_guard lock(m_mutex);
    if (m_failed || m_limitReached)
        return false;
    if (m_fd < 0) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            // Out of notification instances counts as out of watches.
            m_limitReached = errno == EMFILE;
            m_failed = !m_limitReached;
            return false;
        }
        // A mount or unmount below a watched folder moves no folder's listing:
        // the mount table is followed too.
        m_mountsFd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (m_mountsFd >= 0)
            mountsChanged();
    }
    // Through the descriptor, so that the watch lands on the very folder that
    // was checked, whatever happens to its path meanwhile.
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const bool full = m_limit >= 0 && qsizetype(m_targets.size()) >= m_limit;
    const int wd = full ? -1 : inotify_add_watch(m_fd, path, data ? kDataEvents : kListingEvents);
    if (full)
        errno = ENOSPC;
    if (wd < 0) {
        if (errno == ENOSPC)
            m_limitReached = true;
        return false;
    }
    const auto it = m_targets.find(wd);
    if (it != m_targets.end() && !(it->second.folder == &folder && it->second.data == data))
        return false; // the same folder seen twice in the tree (a bind mount): checked the slow way
    int &own = data ? folder.dataWatch : folder.watch;
    if (own >= 0 && own != wd) {
        // Another folder now stands under the name: the old one's watch goes.
        m_targets.erase(own);
        inotify_rm_watch(m_fd, own);
    }
    m_targets[wd] = Target{&folder, data};
    own = wd;
    (data ? folder.dataStale : folder.stale) = false;
    return true;
}

void FolderWatchSet::unwatch(WalkCacheFolder &folder, bool data)
{
    int &wd = data ? folder.dataWatch : folder.watch;
    if (wd < 0)
        return;
    std::lock_guard lock(m_mutex);
    const auto it = m_targets.find(wd);
    if (it != m_targets.end() && it->second.folder == &folder && it->second.data == data) {
        m_targets.erase(it);
        inotify_rm_watch(m_fd, wd);
        m_limitReached = false;
    }
    wd = -1;
}

void FolderWatchSet::unwatchTree(WalkCacheFolder &folder)
{
    unwatch(folder, false);
    unwatch(folder, true);
    for (const auto &child : folder.children)
        if (child)
            unwatchTree(*child);
}

void FolderWatchSet::collect()
{
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return;
    if (mountsChanged())
        markAllStale();
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return; // EAGAIN: nothing more
        }
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                markAllStale(); // notices were lost: every folder is checked by its change time
                continue;
            }
            const auto it = m_targets.find(event->wd);
            if (it == m_targets.end())
                continue;
            // A file's own attributes are no part of the listing.
            if ((event->mask & IN_ATTRIB) && event->len > 0 && !it->second.data)
                continue;
            WalkCacheFolder &folder = *it->second.folder;
            (it->second.data ? folder.dataStale : folder.stale) = true;
            if (event->mask & IN_IGNORED) {
                // The watch is gone (folder deleted, file system unmounted).
                (it->second.data ? folder.dataWatch : folder.watch) = -1;
                m_targets.erase(it);
                m_limitReached = false;
            }
        }
    }
}

void FolderWatchSet::reset()
{
    std::lock_guard lock(m_mutex);
    m_targets.clear();
    if (m_fd >= 0)
        close(m_fd);
    if (m_mountsFd >= 0)
        close(m_mountsFd);
    m_fd = -1;
    m_mountsFd = -1;
    m_mountsRead = false;
    m_limitReached = false;
}

qsizetype FolderWatchSet::watchCount() const
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_targets.size());
}

void FolderWatchSet::markAllStale()
{
    for (auto &[wd, target] : m_targets)
        (target.data ? target.folder->dataStale : target.folder->stale) = true;
}

bool FolderWatchSet::mountsChanged()
{
    if (m_mountsFd < 0)
        return false;
    pollfd p{m_mountsFd, POLLPRI, 0};
    const bool changed = poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLPRI));
    if (changed || !m_mountsRead) {
        // Read to its end: the kernel reports the next change only after that.
        char buffer[8192];
        lseek(m_mountsFd, 0, SEEK_SET);
        while (read(m_mountsFd, buffer, sizeof buffer) > 0) {
        }
        m_mountsRead = true;
    }
    return changed;
}
