#pragma once

#include <QtGlobal>

#include <mutex>
#include <unordered_map>

struct WalkCacheFolder;

// Kernel change notification (inotify) for the folders of a walk cache: a folder
// whose watch reports nothing since it was last checked still holds what the
// cache lists, and needs no look at the disk. A folder the system cannot watch
// (its limit on watches reached) is checked by its change time as before.
class FolderWatchSet
{
public:
    FolderWatchSet();
    ~FolderWatchSet();
    FolderWatchSet(const FolderWatchSet &) = delete;
    FolderWatchSet &operator=(const FolderWatchSet &) = delete;

    // Watches the folder open as `fd` (any descriptor of it, O_PATH will do) for
    // `folder`: its listing (`data` false) or its data folder's (`data` true).
    // Sets the folder's watch fields; false when it cannot be watched.
    bool watch(int fd, WalkCacheFolder &folder, bool data);
    // The folder is going away, or its data folder is.
    void unwatch(WalkCacheFolder &folder, bool data);
    // The folder and everything below it are going away.
    void unwatchTree(WalkCacheFolder &folder);
    // Reads what the kernel reported since the last call and marks the folders
    // concerned stale. Called by the walk holding the cache, before it starts.
    void collect();
    // Every watch dropped, the notifications closed; the next watch opens them anew.
    void reset();

    bool limitReached() const { return m_limitReached; }
    // Watches at most this many folders, as if the system allowed no more (-1: the system's limit).
    void setLimit(qsizetype limit) { m_limit = limit; }
    qsizetype watchCount() const;

private:
    struct Target {
        WalkCacheFolder *folder = nullptr;
        bool data = false;
    };
    void markAllStale();
    bool mountsChanged();

    mutable std::mutex m_mutex;
    int m_fd = -1;
    int m_mountsFd = -1;
    bool m_mountsRead = false;
    bool m_failed = false;       // the notifications could not be opened at all
    bool m_limitReached = false; // a watch was refused for want of room; reset when one is freed
    qsizetype m_limit = -1;
    std::unordered_map<int, Target> m_targets;
};
