#pragma once

#include "search/FolderWatchSet.h"

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct FolderNotes;

// One file (or link) of a folder listing. Kept small: a cached tree of two
// million entries must stay within a couple of hundred megabytes. Packed to
// two bytes, as eight would add six bytes of padding to every entry.
#pragma pack(push, 2)
struct WalkCacheEntry {
    enum Flag : quint8 {
        HasData = 1,    // the folder's data folder holds data of this item
        HasImage = 2,   // ... and its picture
        BirthKnown = 4, // birthMSecs holds the birth time
        NoBirth = 8,    // the file system keeps no birth time: the creation time is the modified time
        SizeKnown = 16, // `size` holds the size the file had when it was last looked at
        IsLink = 32,    // a symbolic link (else a regular file)
    };
    static constexpr qint64 kSizeLimit = qint64(1) << 32; // sizes from here on are not kept

    quint64 ino = 0;
    qint64 birthMSecs = 0;
    quint32 nameOffset = 0; // into FolderListing::names, NUL-terminated
    quint32 sizeBytes = 0;
    quint8 nameLength = 0; // a file name has at most 255 bytes
    quint8 flags = 0;

    // DT_REG or DT_LNK.
    quint8 type() const { return (flags & IsLink) ? DT_LNK : DT_REG; }
    // -1 when not known.
    qint64 size() const { return (flags & SizeKnown) ? qint64(sizeBytes) : -1; }
    void setSize(qint64 bytes)
    {
        if (bytes < 0 || bytes >= kSizeLimit) {
            flags &= ~SizeKnown;
            return;
        }
        sizeBytes = quint32(bytes);
        flags |= SizeKnown;
    }
};
#pragma pack(pop)
static_assert(sizeof(WalkCacheEntry) == 26);

// What one folder's directory listing gave, in the order it gave it.
struct FolderListing {
    struct Subfolder {
        QByteArray name;
        quint64 ino = 0;
    };
    // The files' names as the file system's bytes, each followed by a NUL, in the
    // files' order one after the other, with nothing else between or after them.
    // Never changed once listed: a search's hits share it.
    QByteArray names;
    std::vector<WalkCacheEntry> files;
    std::vector<Subfolder> folders; // walked subfolders only (no dot folders, no data folder)
    QByteArray dataFolderName;      // the ___itemdata___ folder as spelled here; empty when none
    // The notes of the files, read when a search asked for them (search/WalkNotes.h);
    // a fresh listing starts without them.
    std::shared_ptr<const FolderNotes> notes;

    void clear();
    void addFile(const char *name, size_t length, quint64 ino, quint8 type);
    const char *nameOf(const WalkCacheEntry &entry) const { return names.constData() + entry.nameOffset; }
    size_t bytesUsed() const;
};

// A change time as statx gives it.
struct ChangeTime {
    qint64 sec = 0;
    quint32 nsec = 0;
    bool operator==(const ChangeTime &) const = default;
};

// One folder of the last walk.
struct WalkCacheFolder {
    QByteArray name; // as its parent's listing spells it
    quint64 ino = 0; // as its parent's listing gave it: another folder under the same name is not this one
    bool listed = false; // `listing` is complete and was current at `changed`
    // The listing may miss a change made in the same tick of the file system's
    // clock, or the file system is not known to move change times reliably:
    // the folder is listed again at the next walk.
    bool recheck = false;
    ChangeTime changed;
    ChangeTime dataChanged; // the data folder's change time when the flags were taken
    bool dataRecheck = false;
    // Kernel watches on the folder and on its data folder (-1: none), and whether
    // they reported a change since the folder was last checked.
    int watch = -1;
    int dataWatch = -1;
    bool stale = false;
    bool dataStale = false;
    FolderListing listing;
    std::vector<std::unique_ptr<WalkCacheFolder>> children; // one per listing.folders entry, in its order

    // Its watches reported nothing since it was last checked: it holds what its
    // listing says, with no look at the disk (while the cache's watches are in use).
    bool vouchedByWatches() const
    {
        return listed && !recheck && watch >= 0 && !stale &&
               (listing.dataFolderName.isEmpty() || (dataWatch >= 0 && !dataStale && !dataRecheck));
    }
};

// The folder tree of the last walk under one search folder and Recurse
// setting: per folder its files' names, kinds, inode numbers, item-data flags
// and birth times, and the folder's change time. A walk that holds the cache
// lists again only the folders whose change time moved, and reads no birth
// time twice. One walk at a time uses it: the walk holds `mutex()`.
class WalkCache
{
public:
    // Memory an entry takes, as measured on large trees, rounded up.
    static constexpr qint64 kBytesPerEntry = 56;
    static constexpr qint64 kMaxEntryLimit = 20'000'000;
    // As many entries as fit in a tenth of the machine's memory, at most kMaxEntryLimit.
    static qint64 defaultEntryLimit();

    explicit WalkCache(qint64 entryLimit = defaultEntryLimit()) : m_limit(entryLimit) {}
    ~WalkCache();

    std::mutex &mutex() { return m_mutex; }

    // The cached root for a walk of this folder (its bytes, ending with '/'),
    // emptied first when the cache held another folder, another Recurse
    // setting, other rules of what the walk enters (WalkRules::key), or a
    // folder that has since been replaced (device and inode).
    // Null when this tree was found too big to keep: the walk then runs without the cache.
    WalkCacheFolder *rootFor(const QByteArray &folder, bool recurse, quint64 device, quint64 ino,
                             const QByteArray &rules = QByteArray());

    // Puts a fresh listing in place of the folder's old one. Birth times and
    // subfolders carry over where name and inode number are unchanged.
    void commit(WalkCacheFolder &folder, FolderListing &&fresh, const ChangeTime &changed, bool recheck);
    // The folder could not be listed in full: it is listed again next time.
    void forget(WalkCacheFolder &folder);

    // Drops everything when the walk passed the entry limit; the walks of the
    // same tree then run in full, without the cache.
    void finishWalk();
    void clear();

    // Entries (files and folders) held; beyond the limit the cache is dropped.
    qint64 entryCount() const { return m_entries.load(std::memory_order_relaxed); }
    qint64 entryLimit() const { return m_limit; }
    void setEntryLimit(qint64 limit)
    {
        m_limit = limit;
        m_tooBig = false;
    }
    bool overLimit() const { return entryCount() > m_limit; }
    bool isEmpty() const { return !m_root; }
    // Memory held by the cache, in bytes.
    size_t bytesUsed() const;

    // How close to its listing a folder's change time may lie for the listing
    // to be trusted at the next walk: the file system's time granularity, with
    // room to spare. Two seconds cover the coarsest one (FAT).
    qint64 changeTimeSlack() const { return m_slack; }
    void setChangeTimeSlack(qint64 nsecs) { m_slack = nsecs; }

    // What the last walk did: folders it listed and folders it took from here.
    qint64 foldersListed() const { return m_listed.load(); }
    qint64 foldersReused() const { return m_reused.load(); }
    void countListed() { m_listed.fetch_add(1, std::memory_order_relaxed); }
    void countReused(qint64 folders = 1) { m_reused.fetch_add(folders, std::memory_order_relaxed); }
    // Of those taken from here, the ones whose watches vouched for them (no look at the disk).
    qint64 foldersVouched() const { return m_vouched.load(); }
    void countVouched(qint64 folders = 1) { m_vouched.fetch_add(folders, std::memory_order_relaxed); }
    // Folders the next walk lists again whatever their change time says.
    qint64 foldersToRecheck() const;

    // The tree held and what it is of, for writing it out (the caller holds `mutex()`).
    const WalkCacheFolder *root() const { return m_root.get(); }
    const QByteArray &folder() const { return m_folder; }
    bool recurse() const { return m_recurse; }
    const QByteArray &rules() const { return m_rules; }
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_ino; }
    // A tree read back from disk in place of what is held; its folders are
    // checked by their change times before they are trusted.
    void adopt(const QByteArray &folder, bool recurse, quint64 device, quint64 ino,
               std::unique_ptr<WalkCacheFolder> root, qint64 entries, const QByteArray &rules = QByteArray());
    // Whether the tree changed since it was last written out or read in.
    bool modified() const { return m_modified.load(std::memory_order_relaxed); }
    void setModified(bool on) { m_modified.store(on, std::memory_order_relaxed); }
    // Files the last walk read from the disk (rather than from here).
    qint64 filesListed() const { return m_filesListed.load(); }
    // When the tree was last written out (milliseconds since the epoch), for
    // writing it at most so often.
    std::atomic<qint64> &lastSaved() { return m_lastSaved; }
    // The folder and Recurse setting whose file was last tried: each is read once.
    QByteArray &loadTried() { return m_loadTried; }

    // The folders' change notifications: a watched folder that reported nothing is
    // taken as it is, without looking at the disk.
    FolderWatchSet &watches() { return m_watches; }
    // A folder (its path below the search folder, empty for the search folder
    // itself) the walk checked without the watches it could have.
    void queueWatch(const QByteArray &relative, WalkCacheFolder *folder);
    // Watches up to `most` of the folders the last walk queued, each checked
    // again by its change times once watched; true when some are left. The
    // caller holds `mutex()`; a walk that starts drops what is left.
    bool watchChecked(int most);
    // The folders of the tree, top levels first, as a search of the cache alone
    // listed them for the window's watcher: kept while no folder is listed again,
    // so that searches of an unchanged tree hand over one shared list. False when
    // none is kept for the tree as it stands. The caller holds `mutex()`.
    bool keptFolderList(QStringList &folders) const;
    void keepFolderList(const QStringList &folders);

    // Notifications are used only when this is on (it is by default).
    bool watching() const { return m_watching; }
    void setWatching(bool on);

private:
    static qint64 entriesOf(const WalkCacheFolder &folder);
    // Some folder's listing or subfolders changed, or the tree went.
    void reshaped() { m_shape.fetch_add(1, std::memory_order_relaxed); }
    static qint64 subtreeEntries(const WalkCacheFolder &folder);

    std::mutex m_mutex;
    FolderWatchSet m_watches; // before the folders: it points into them
    bool m_watching = true;
    std::unique_ptr<WalkCacheFolder> m_root;
    QByteArray m_folder;
    bool m_recurse = false;
    QByteArray m_rules;
    quint64 m_device = 0;
    quint64 m_ino = 0;
    bool m_tooBig = false; // the tree of this key passed the limit
    qint64 m_limit;
    qint64 m_slack = 2'000'000'000;
    std::atomic<qint64> m_entries{0};
    std::atomic<qint64> m_listed{0};
    std::atomic<qint64> m_reused{0};
    std::atomic<qint64> m_vouched{0};
    std::atomic<qint64> m_filesListed{0};
    std::atomic<bool> m_modified{false};
    std::atomic<qint64> m_lastSaved{0};
    QByteArray m_loadTried;
    std::atomic<quint64> m_shape{0};
    QStringList m_folderList;
    quint64 m_folderListShape = 0;
    bool m_folderListKept = false;
    std::mutex m_pendingMutex;
    std::vector<std::pair<QByteArray, WalkCacheFolder *>> m_pending;
};
