/*
 * Keeps the folder tree of one search folder in memory between walks, so that unchanged folders
 * need not be listed from disk again. A walk begins with rootFor, which empties the tree when its
 * key differs; commit then swaps in fresh listings, forget marks a folder for relisting, and
 * finishWalk drops a tree that outgrew the limit. Folders passed to queueWatch get their kernel
 * watches later, in watchChecked. Watches and queue hold raw pointers into the tree, so clear and
 * finishWalk empty both before freeing it.
 */
#include "search/WalkCache.h"

#include <string_view>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

void FolderListing::clear()
{
    names.clear();
    // The vectors keep their capacity, so filling the same listing again allocates less.
    files.clear();
    folders.clear();
    dataFolderName.clear();
    notes.reset();
}

// The length must fit in one byte and the offset in 32 bits. Adding "a.txt" to an empty listing
// stores offset 0 and length 5 and leaves six bytes in names, so the next file starts at offset 6.
void FolderListing::addFile(const char *name, size_t length, quint64 ino, quint8 type)
{
    WalkCacheEntry entry;
    entry.ino = ino;
    entry.nameOffset = quint32(names.size());
    entry.nameLength = quint8(length);
    if (type == DT_LNK)
        entry.flags |= WalkCacheEntry::IsLink;
    // Grown by hand: QByteArray's general insert costs more than the copy for names this short.
    const qsizetype at = names.size();
    // At least doubles the room, so a long listing is copied few times: with capacity 100, 98
    // bytes used and a name of 5, 104 are needed and 200 reserved.
    if (names.capacity() < at + qsizetype(length) + 1)
        names.reserve(qMax<qsizetype>(at + qsizetype(length) + 1, 2 * names.capacity()));
    names.resize(at + qsizetype(length) + 1);
    char *to = names.data() + at;
    std::memcpy(to, name, length);
    to[length] = '\0';
    files.push_back(entry);
}

// Counts capacities rather than sizes, since unused room takes memory too. The notes are left out.
size_t FolderListing::bytesUsed() const
{
    size_t bytes = size_t(names.capacity()) + (names.isDetached() ? 24 : 0) +
                   files.capacity() * sizeof(WalkCacheEntry) + folders.capacity() * sizeof(Subfolder) +
                   size_t(dataFolderName.capacity());
    for (const Subfolder &sub : folders)
        bytes += size_t(sub.name.capacity()) + 24; // the byte array's own header
    return bytes;
}

qint64 WalkCache::defaultEntryLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMaxEntryLimit;
    // With 8 GiB of memory this gives 15,339,168 entries; 16 GiB would give over 30 million and is
    // cut to kMaxEntryLimit.
    return qMin(kMaxEntryLimit, qint64(pages) * qint64(pageSize) / 10 / kBytesPerEntry);
}

WalkCache::~WalkCache()
{
    // Members are destroyed in reverse order, so m_root would go before m_watches; the reset drops
    // the watches while the folders they point to still exist.
    m_watches.reset();
}

void WalkCache::setWatching(bool on)
{
    m_watching = on;
    if (!on)
        m_watches.reset();
    // Without notices every folder is checked by its change time again.
    std::vector<WalkCacheFolder *> pending;
    if (m_root)
        pending.push_back(m_root.get());
    while (!pending.empty()) {
        WalkCacheFolder *folder = pending.back();
        pending.pop_back();
        // With -1 here vouchedByWatches is false, whatever the other flags say.
        folder->watch = -1;
        folder->dataWatch = -1;
        for (const auto &child : folder->children)
            pending.push_back(child.get());
    }
}

WalkCacheFolder *WalkCache::rootFor(const QByteArray &folder, bool recurse, quint64 device, quint64 ino,
                                    const QByteArray &rules)
{
    m_listed.store(0);
    m_reused.store(0);
    m_vouched.store(0);
    m_filesListed.store(0);
    // What is left belongs to an earlier walk, and the coming commits may free the folders it
    // points to.
    m_pending.clear();
    const bool sameTree =
        m_folder == folder && m_recurse == recurse && m_rules == rules && m_device == device && m_ino == ino;
    // finishWalk left the key in place for this test. Another tree gets past it, and clear then
    // resets the mark.
    if (sameTree && m_tooBig)
        return nullptr;
    if (!m_root || !sameTree) {
        clear();
        m_root = std::make_unique<WalkCacheFolder>();
        m_root->ino = ino;
        m_folder = folder;
        m_recurse = recurse;
        m_rules = rules;
        m_device = device;
        m_ino = ino;
        // The search folder has no parent to count it, so it is counted here, on top of the 0 that
        // clear stored.
        m_entries.fetch_add(1, std::memory_order_relaxed);
    }
    return m_root.get();
}

bool WalkCache::keptFolderList(QStringList &folders) const
{
    // The shape number moves with each commit, forget, adopt and clear, and when finishWalk drops
    // the tree, so an equal number means the list still fits.
    if (!m_folderListKept || m_folderListShape != m_shape.load(std::memory_order_relaxed))
        return false;
    folders = m_folderList;
    return true;
}

void WalkCache::keepFolderList(const QStringList &folders)
{
    m_folderList = folders;
    m_folderListShape = m_shape.load(std::memory_order_relaxed);
    m_folderListKept = true;
}

// Leaves out the folder itself, which its parent counts: 3 files and 2 subfolders make 5.
qint64 WalkCache::entriesOf(const WalkCacheFolder &folder)
{
    return qint64(folder.listing.files.size() + folder.children.size());
}

qint64 WalkCache::subtreeEntries(const WalkCacheFolder &folder)
{
    qint64 total = entriesOf(folder);
    for (const auto &child : folder.children)
        total += subtreeEntries(*child);
    return total;
}

void WalkCache::commit(WalkCacheFolder &folder, FolderListing &&fresh, const ChangeTime &changed,
                       bool recheck)
{
    // Kept for long: without the room left for growth (a quarter of the entries' memory on average).
    fresh.files.shrink_to_fit();
    fresh.names.squeeze();
    FolderListing &old = folder.listing;
    // After forget the old listing may be incomplete, so no birth times are taken from it. The
    // map's keys point into the old names, which must stay unchanged until the loop ends.
    if (folder.listed && !old.files.empty()) {
        // A file keeps its birth time while it is the same file under the same name.
        std::unordered_map<std::string_view, const WalkCacheEntry *> before;
        before.reserve(old.files.size());
        for (const WalkCacheEntry &entry : old.files)
            before.emplace(std::string_view(old.nameOf(entry), entry.nameLength), &entry);
        for (WalkCacheEntry &entry : fresh.files) {
            if (entry.flags & (WalkCacheEntry::BirthKnown | WalkCacheEntry::NoBirth))
                continue;
            const auto it = before.find(std::string_view(fresh.nameOf(entry), entry.nameLength));
            // A file deleted and made anew under the same name usually has another inode number,
            // and must not inherit the old birth time.
            if (it == before.end() || it->second->ino != entry.ino)
                continue;
            entry.birthMSecs = it->second->birthMSecs;
            // Only this flag carries over; size and item-data flags stay as the fresh listing has
            // them.
            entry.flags |= it->second->flags & WalkCacheEntry::BirthKnown;
        }
    }

    // Subfolders that are still the same folders keep what is known of them.
    std::unordered_map<std::string_view, std::unique_ptr<WalkCacheFolder> *> oldChildren;
    // The values point at the slots of folder.children, so that vector must not be resized or
    // replaced while the map is in use.
    oldChildren.reserve(folder.children.size());
    for (auto &child : folder.children)
        oldChildren.emplace(std::string_view(child->name.constData(), size_t(child->name.size())), &child);
    std::vector<std::unique_ptr<WalkCacheFolder>> children;
    children.reserve(fresh.folders.size());
    for (const FolderListing::Subfolder &sub : fresh.folders) {
        const auto it = oldChildren.find(std::string_view(sub.name.constData(), size_t(sub.name.size())));
        // A slot already moved from is null; the test keeps a repeated name from taking the same
        // folder twice.
        if (it != oldChildren.end() && *it->second && (*it->second)->ino == sub.ino) {
            children.push_back(std::move(*it->second));
            continue;
        }
        auto child = std::make_unique<WalkCacheFolder>();
        child->name = sub.name;
        child->ino = sub.ino;
        children.push_back(std::move(child));
    }
    // A folder counts once in its parent; what lies below a dropped one goes with it.
    qint64 delta = qint64(fresh.files.size() + children.size()) - entriesOf(folder);
    // Slots still filled are folders that vanished or were replaced. entriesOf already took off
    // the folders themselves, so only their contents remain to subtract: from 10 files and 2
    // subfolders to 11 files and 1, with 30 entries below the lost one, delta is 12 - 12 - 30 =
    // -30.
    for (const auto &child : folder.children)
        if (child) {
            delta -= subtreeEntries(*child);
            // Has to come before the children are replaced below, which frees this folder.
            m_watches.unwatchTree(*child);
        }
    // The old data watch concerns a folder of another name. The names are compared before the move
    // below, as `old` refers to the listing being overwritten.
    if (fresh.dataFolderName != old.dataFolderName)
        m_watches.unwatch(folder, true);
    folder.children = std::move(children);
    fresh.names.squeeze();
    fresh.files.shrink_to_fit();
    fresh.folders.shrink_to_fit();
    folder.listing = std::move(fresh);
    m_entries.fetch_add(delta, std::memory_order_relaxed);
    m_filesListed.fetch_add(qint64(folder.listing.files.size()), std::memory_order_relaxed);
    m_modified.store(true, std::memory_order_relaxed);
    folder.changed = changed;
    folder.recheck = recheck;
    folder.listed = true;
    reshaped();
}

// Listing and children stay in place, so the next commit can still carry over subfolders with the
// same name and inode number.
void WalkCache::forget(WalkCacheFolder &folder)
{
    folder.listed = false;
    m_modified.store(true, std::memory_order_relaxed);
    reshaped();
}

// Takes over the tree. `entries` is stored unchecked and must count as commit does: every file and
// folder, the search folder included.
void WalkCache::adopt(const QByteArray &folder, bool recurse, quint64 device, quint64 ino,
                      std::unique_ptr<WalkCacheFolder> root, qint64 entries, const QByteArray &rules)
{
    clear();
    m_root = std::move(root);
    m_folder = folder;
    m_recurse = recurse;
    m_rules = rules;
    m_device = device;
    m_ino = ino;
    m_entries.store(entries, std::memory_order_relaxed);
    m_modified.store(false, std::memory_order_relaxed);
    reshaped();
}

void WalkCache::finishWalk()
{
    // A tree of exactly the limit is kept.
    if (!overLimit())
        return;
    m_pending.clear();
    m_watches.reset();
    m_root.reset();
    reshaped();
    m_entries.store(0, std::memory_order_relaxed);
    m_tooBig = true; // the key stays, so that the same tree is not gathered again
}

void WalkCache::clear()
{
    m_pending.clear();
    m_watches.reset();
    m_root.reset();
    reshaped();
    m_modified.store(false, std::memory_order_relaxed);
    // An empty path matches no real search folder, so rootFor sees another tree though the rest of
    // the key stays.
    m_folder.clear();
    m_tooBig = false;
    m_entries.store(0, std::memory_order_relaxed);
}

size_t WalkCache::bytesUsed() const
{
    if (!m_root)
        return 0;
    size_t bytes = 0;
    std::vector<const WalkCacheFolder *> pending{m_root.get()};
    while (!pending.empty()) {
        const WalkCacheFolder *folder = pending.back();
        pending.pop_back();
        // The folder's size already includes its listing object, so the listing adds only what it
        // holds on the heap.
        bytes += sizeof(WalkCacheFolder) + size_t(folder->name.capacity()) + folder->listing.bytesUsed() +
                 folder->children.capacity() * sizeof(void *);
        for (const auto &child : folder->children)
            pending.push_back(child.get());
    }
    return bytes;
}

qint64 WalkCache::foldersToRecheck() const
{
    qint64 count = 0;
    std::vector<const WalkCacheFolder *> pending;
    if (m_root)
        pending.push_back(m_root.get());
    while (!pending.empty()) {
        const WalkCacheFolder *folder = pending.back();
        pending.pop_back();
        if (!folder->listed || folder->recheck || folder->dataRecheck)
            ++count;
        for (const auto &child : folder->children)
            pending.push_back(child.get());
    }
    return count;
}

void WalkCache::queueWatch(const QByteArray &relative, WalkCacheFolder *folder)
{
    // Lets several threads queue at once. The functions that read or empty the queue do not take
    // this lock, so no thread may still be queueing when they run.
    std::lock_guard lock(m_pendingMutex);
    m_pending.emplace_back(relative, folder);
}

bool WalkCache::watchChecked(int most)
{
    if (!m_root || !m_watching || m_pending.empty()) {
        m_pending.clear();
        return false;
    }
    const int rootFd = ::open(m_folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    // The path may lead to another folder by now; watches set there would vouch for a tree that
    // was never listed.
    if (rootFd < 0 || fstat(rootFd, &st) != 0 || quint64(st.st_ino) != m_ino ||
        quint64(st.st_dev) != m_device) {
        if (rootFd >= 0)
            close(rootFd);
        m_pending.clear();
        return false;
    }
    const auto changeTime = [](int fd, ChangeTime *changed) {
        struct statx sx;
        if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_CTIME | STATX_INO, &sx) != 0 ||
            !(sx.stx_mask & STATX_CTIME))
            return quint64(0);
        *changed = ChangeTime{sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
        return quint64(sx.stx_ino);
    };
    // In walk order, the top levels first: where watches run out, the folders
    // nearest the search folder are the ones watched.
    size_t next = 0;
    // Skipped folders count towards `most` too. With 250 queued and `most` at 100, three calls
    // return true, true and false, unless the watches run out first.
    for (; next < m_pending.size() && int(next) < most && !m_watches.limitReached(); ++next) {
        const QByteArray &relative = m_pending[next].first;
        WalkCacheFolder *folder = m_pending[next].second;
        if (!folder->listed)
            continue; // listed again at the next walk anyway
        // The folder is opened (O_PATH reads nothing) so that the watch and the
        // check after it concern the very same folder.
        const int fd = relative.isEmpty() ? ::dup(rootFd)
                                          : ::openat(rootFd, relative.constData(),
                                                     O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A folder that is gone, or is now a symbolic link, leaves the queue unwatched and is
        // still checked by its change time.
        if (fd < 0)
            continue;
        ChangeTime changed;
        // The watch must come first: a later change is reported, and an earlier one shows in the
        // change time read afterwards. Read the other way round, a change between the two would go
        // unnoticed. A failed read gives inode 0 and so marks the folder stale.
        if (folder->watch < 0 && m_watches.watch(fd, *folder, false) &&
            (changeTime(fd, &changed) != folder->ino || changed != folder->changed))
            folder->stale = true; // changed since the walk looked: checked again next time
        if (folder->dataWatch < 0 && !folder->listing.dataFolderName.isEmpty()) {
            const int dataFd = ::openat(fd, folder->listing.dataFolderName.constData(),
                                        O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (dataFd >= 0) {
                // No inode number is kept for the data folder, so only a failed read or another
                // change time marks it stale.
                if (m_watches.watch(dataFd, *folder, true) &&
                    (changeTime(dataFd, &changed) == 0 || changed != folder->dataChanged))
                    folder->dataStale = true;
                close(dataFd);
            }
        }
        close(fd);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(next));
    close(rootFd);
    // The rest could get no watches, so the queue is dropped and the false result tells the caller
    // to stop.
    if (m_watches.limitReached())
        m_pending.clear();
    return !m_pending.empty();
}
