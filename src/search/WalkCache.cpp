#include "search/WalkCache.h"

#include <string_view>

#include <unistd.h>
#include <unordered_map>

void FolderListing::clear()
{
    names.clear();
    files.clear();
    folders.clear();
    dataFolderName.clear();
    notes.reset();
}

void FolderListing::addFile(const char *name, size_t length, quint64 ino, quint8 type)
{
    WalkCacheEntry entry;
    entry.ino = ino;
    entry.nameOffset = quint32(names.size());
    entry.nameLength = quint16(length);
    entry.type = type;
    names.append(name, length);
    names.push_back('\0');
    files.push_back(entry);
}

size_t FolderListing::bytesUsed() const
{
    size_t bytes = names.capacity() + files.capacity() * sizeof(WalkCacheEntry) +
                   folders.capacity() * sizeof(Subfolder) + size_t(dataFolderName.capacity());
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
    return qMin(kMaxEntryLimit, qint64(pages) * qint64(pageSize) / 10 / kBytesPerEntry);
}

WalkCache::~WalkCache()
{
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
        folder->watch = -1;
        folder->dataWatch = -1;
        for (const auto &child : folder->children)
            pending.push_back(child.get());
    }
}

WalkCacheFolder *WalkCache::rootFor(const QByteArray &folder, bool recurse, quint64 device, quint64 ino)
{
    m_listed.store(0);
    m_reused.store(0);
    m_vouched.store(0);
    const bool sameTree = m_folder == folder && m_recurse == recurse && m_device == device && m_ino == ino;
    if (sameTree && m_tooBig)
        return nullptr;
    if (!m_root || !sameTree) {
        clear();
        m_root = std::make_unique<WalkCacheFolder>();
        m_root->ino = ino;
        m_folder = folder;
        m_recurse = recurse;
        m_device = device;
        m_ino = ino;
        m_entries.fetch_add(1, std::memory_order_relaxed);
    }
    return m_root.get();
}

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
    FolderListing &old = folder.listing;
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
            if (it == before.end() || it->second->ino != entry.ino)
                continue;
            entry.birthMSecs = it->second->birthMSecs;
            entry.flags |= it->second->flags & WalkCacheEntry::BirthKnown;
        }
    }

    // Subfolders that are still the same folders keep what is known of them.
    std::unordered_map<std::string_view, std::unique_ptr<WalkCacheFolder> *> oldChildren;
    oldChildren.reserve(folder.children.size());
    for (auto &child : folder.children)
        oldChildren.emplace(std::string_view(child->name.constData(), size_t(child->name.size())), &child);
    std::vector<std::unique_ptr<WalkCacheFolder>> children;
    children.reserve(fresh.folders.size());
    for (const FolderListing::Subfolder &sub : fresh.folders) {
        const auto it = oldChildren.find(std::string_view(sub.name.constData(), size_t(sub.name.size())));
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
    for (const auto &child : folder.children)
        if (child) {
            delta -= subtreeEntries(*child);
            m_watches.unwatchTree(*child);
        }
    if (fresh.dataFolderName != old.dataFolderName)
        m_watches.unwatch(folder, true);
    folder.children = std::move(children);
    fresh.names.shrink_to_fit();
    fresh.files.shrink_to_fit();
    fresh.folders.shrink_to_fit();
    folder.listing = std::move(fresh);
    m_entries.fetch_add(delta, std::memory_order_relaxed);
    folder.changed = changed;
    folder.recheck = recheck;
    folder.listed = true;
}

void WalkCache::forget(WalkCacheFolder &folder)
{
    folder.listed = false;
}

void WalkCache::finishWalk()
{
    if (!overLimit())
        return;
    m_watches.reset();
    m_root.reset();
    m_entries.store(0, std::memory_order_relaxed);
    m_tooBig = true; // the key stays, so that the same tree is not gathered again
}

void WalkCache::clear()
{
    m_watches.reset();
    m_root.reset();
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
