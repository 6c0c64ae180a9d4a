/*
 * Turns a walk cache's folder tree into one flat run of bytes and back, and keeps those bytes in a
 * private file per search folder and recurse setting. Saving encodes the tree under the cache's
 * mutex and writes the file after releasing it; loading holds the mutex throughout. Folder records
 * go depth first, each with only a count of its children, so the decoder rebuilds the nesting from
 * their order. Both sides must agree field by field, and the cache is handed a tree only once the
 * last byte has been checked.
 */
#include "search/WalkCacheFile.h"

#include "base/AtomicFile.h"
#include "base/FileSystemName.h"
#include "base/PrivateFile.h"
#include "search/WalkCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char kMagic[8] = {'N', 'B', 'W', 'A', 'L', 'K', 'C', '\n'};
// Raise this when the layout changes, also when WalkCacheEntry's fields change but its size stays
// 26, which the assertion below lets through.
constexpr quint32 kVersion = 2;
constexpr qsizetype kChecksumSize = 16; // MD5 of everything before it
static_assert(sizeof(WalkCacheEntry) == 26, "entries are written as they lie in memory");

enum FolderState : quint8 { Listed = 1, Recheck = 2 };

// Appends values as they lie in memory, in the machine's byte order and without padding between
// them. The argument's type sets the width in the file, which is why counts and flags are cast
// first.
class Writer
{
public:
    template <typename T> void put(T value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    void putBytes(const char *data, size_t size)
    {
        put(quint32(size));
        m_bytes.append(data, qsizetype(size));
    }
    void putBytes(const QByteArray &bytes) { putBytes(bytes.constData(), size_t(bytes.size())); }
    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A cursor over bytes it does not own; pointers it gives out last only as long as that buffer. A
// failed read may already have moved past a length prefix, so callers give up on the whole file.
class Reader
{
public:
    Reader(const char *data, qsizetype size) : m_at(data), m_end(data + size) {}
    template <typename T> bool get(T &value)
    {
        if (m_end - m_at < qsizetype(sizeof value))
            return false;
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    // A length-prefixed run of bytes, which must fit in what is left.
    bool getBytes(const char *&data, quint32 &size)
    {
        if (!get(size) || m_end - m_at < qsizetype(size))
            return false;
        data = m_at;
        m_at += size;
        return true;
    }
    bool getBytes(QByteArray &bytes)
    {
        const char *data = nullptr;
        quint32 size = 0;
        if (!getBytes(data, size))
            return false;
        bytes = QByteArray(data, qsizetype(size));
        return true;
    }
    qsizetype left() const { return m_end - m_at; }

private:
    const char *m_at;
    const char *m_end;
};

// getFolder reads these fields back in the same order and widths, so change the two together.
void putFolder(Writer &out, const WalkCacheFolder &folder)
{
    out.putBytes(folder.name);
    out.put(folder.ino);
    out.put(quint8((folder.listed ? Listed : 0) | (folder.recheck ? Recheck : 0)));
    out.put(folder.changed.sec);
    out.put(folder.changed.nsec);
    out.put(folder.dataChanged.sec);
    out.put(folder.dataChanged.nsec);
    out.putBytes(folder.listing.dataFolderName);
    out.putBytes(folder.listing.names.constData(), size_t(folder.listing.names.size()));
    out.put(quint32(folder.listing.files.size()));
    out.bytes().append(reinterpret_cast<const char *>(folder.listing.files.data()),
                       qsizetype(folder.listing.files.size() * sizeof(WalkCacheEntry)));
    out.put(quint32(folder.children.size()));
}

// A name as a folder listing holds it: one path component.
bool plainName(const char *name, size_t length)
{
    if (length == 0 || std::memchr(name, '/', length) || std::memchr(name, '\0', length))
        return false;
    return !(length == 1 && name[0] == '.') && !(length == 2 && name[0] == '.' && name[1] == '.');
}

bool isDataFolderName(const QByteArray &name)
{
    return name.isEmpty() || name.toUpper() == "___ITEMDATA___";
}

// One folder's record; false when it does not add up.
bool getFolder(Reader &in, WalkCacheFolder &folder, quint32 &children, qint64 &entries)
{
    quint8 state = 0;
    if (!in.getBytes(folder.name) || !in.get(folder.ino) || !in.get(state) || !in.get(folder.changed.sec) ||
        !in.get(folder.changed.nsec) || !in.get(folder.dataChanged.sec) || !in.get(folder.dataChanged.nsec) ||
        !in.getBytes(folder.listing.dataFolderName) || !isDataFolderName(folder.listing.dataFolderName))
        return false;
    const char *names = nullptr;
    quint32 namesSize = 0;
    quint32 files = 0;
    // The file count is held against the bytes left before anything is sized by it: a count of
    // 1000 needs 26000 bytes to follow, so a damaged count cannot ask for a huge allocation.
    if (!in.getBytes(names, namesSize) || !in.get(files) ||
        in.left() < qsizetype(files) * qsizetype(sizeof(WalkCacheEntry)))
        return false;
    folder.listed = state & Listed;
    folder.recheck = state & Recheck;
    folder.listing.names = QByteArray(names, qsizetype(namesSize));
    folder.listing.files.resize(files);
    // Names lie in listing order one after the other, as the search scans them as one block.
    size_t nextName = 0;
    for (WalkCacheEntry &entry : folder.listing.files) {
        if (!in.get(entry))
            return false;
        // Each name ends in a zero byte and the next starts right after it. For the names "a" and
        // "bc" (5 bytes with their zeros) the offsets are 0 and 2: end is 1, then 4, and nextName
        // goes to 2, then 5, which must equal namesSize after the loop.
        const size_t end = size_t(entry.nameOffset) + entry.nameLength;
        if (entry.nameOffset != nextName)
            return false;
        nextName = end + 1;
        if (end >= namesSize || names[end] != '\0' ||
            !plainName(names + entry.nameOffset, entry.nameLength) || (entry.flags & ~quint8(0x3F)))
            return false;
    }
    // A child's record starts with a 4-byte name length, so fewer than 4 bytes left per child
    // means the count is wrong.
    if (nextName != namesSize || !in.get(children) || in.left() < qsizetype(children) * 4)
        return false;
    // Subfolders are counted by their parent, not again by their own record: a root with 3 files
    // and 2 empty subfolders gives 1 + 3 + 2 = 6 with the caller's starting 1.
    entries += qint64(files) + children;
    return true;
}

quint32 currentUser()
{
    return quint32(::getuid());
}

} // namespace

QString WalkCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Nembrel");
}

QString WalkCacheFilePath(const QString &directory, const QByteArray &folder, bool recurse)
{
    // A hash gives a name of fixed length without '/', whatever the folder's path. Should two
    // folders share these 32 digits, the folder bytes inside the file tell them apart.
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(32);
    return directory + QLatin1Char('/') + QString::fromLatin1(hash) +
           (recurse ? QStringLiteral("-tree.walkcache") : QStringLiteral("-folder.walkcache"));
}

QByteArray EncodeWalkCache(const WalkCache &cache)
{
    const WalkCacheFolder *root = cache.root();
    if (!root || !root->listed)
        return QByteArray();
    Writer out;
    out.bytes().reserve(qsizetype(cache.bytesUsed()));
    out.bytes().append(kMagic, sizeof kMagic);
    out.put(kVersion);
    out.put(currentUser());
    out.put(quint32(cache.recurse()));
    out.put(cache.device());
    out.put(cache.inode());
    out.put(qint64(cache.entryCount()));
    out.putBytes(cache.folder());
    out.putBytes(cache.rules());
    // Depth first, each folder before its subfolders, so no recursion limits the depth.
    std::vector<const WalkCacheFolder *> pending{root};
    while (!pending.empty()) {
        const WalkCacheFolder *folder = pending.back();
        pending.pop_back();
        putFolder(out, *folder);
        // Pushed in reverse so that the first child is popped next: for children A and B the stack
        // holds B, A, and A's whole subtree is written before B, as the decoder expects.
        for (auto it = folder->children.rbegin(); it != folder->children.rend(); ++it)
            pending.push_back(it->get());
    }
    out.bytes().append(QCryptographicHash::hash(out.bytes(), QCryptographicHash::Md5));
    return out.bytes();
}

bool DecodeWalkCache(const QByteArray &bytes, const QByteArray &folder, bool recurse, quint64 device,
                     quint64 ino, WalkCache &cache)
{
    if (bytes.size() < qsizetype(sizeof kMagic) + kChecksumSize ||
        std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return false;
    const QByteArrayView body(bytes.constData(), bytes.size() - kChecksumSize);
    if (QCryptographicHash::hash(body, QCryptographicHash::Md5) != bytes.right(kChecksumSize))
        return false;
    Reader in(body.constData() + sizeof kMagic, body.size() - qsizetype(sizeof kMagic));
    quint32 version = 0;
    quint32 user = 0;
    quint32 recursive = 0;
    quint64 fileDevice = 0;
    quint64 fileIno = 0;
    qint64 entries = 0;
    QByteArray fileFolder;
    QByteArray rules;
    if (!in.get(version) || version != kVersion || !in.get(user) || user != currentUser() ||
        !in.get(recursive) || recursive != quint32(recurse) || !in.get(fileDevice) || fileDevice != device ||
        !in.get(fileIno) || fileIno != ino || !in.get(entries) || entries < 1 ||
        entries > cache.entryLimit() || !in.getBytes(fileFolder) || fileFolder != folder ||
        !in.getBytes(rules))
        return false;

    auto root = std::make_unique<WalkCacheFolder>();
    quint32 rootChildren = 0;
    qint64 counted = 1; // the search folder itself
    if (!getFolder(in, *root, rootChildren, counted) || !root->name.isEmpty() || root->ino != ino ||
        (!recurse && rootChildren != 0))
        return false;
    struct Open {
        WalkCacheFolder *folder;
        quint32 children;
    };
    std::vector<Open> pending{{root.get(), rootChildren}};
    while (!pending.empty()) {
        // Announced files and children are added as soon as a record is read, so a tree larger
        // than the header's total stops here instead of growing on.
        if (counted > entries)
            return false;
        // The push_back at the end of the loop may move the stack's elements, so top must not be
        // used after it. The folder pointers stay good, as moving a unique_ptr leaves the folder
        // where it is.
        Open &top = pending.back();
        if (top.folder->children.size() == top.children) {
            pending.pop_back();
            continue;
        }
        auto child = std::make_unique<WalkCacheFolder>();
        quint32 children = 0;
        if (!getFolder(in, *child, children, counted) ||
            !plainName(child->name.constData(), size_t(child->name.size())))
            return false;
        // What is read back is checked by its change times before it is trusted;
        // the data folders are read again (what is kept of their items may have grown).
        if (!child->listing.dataFolderName.isEmpty())
            child->dataRecheck = true;
        WalkCacheFolder *raw = child.get();
        // The list of subfolders is not stored but made again from the child records, in the same
        // order as children.
        top.folder->listing.folders.push_back({child->name, child->ino});
        top.folder->children.push_back(std::move(child));
        pending.push_back({raw, children});
    }
    if (in.left() != 0 || counted != entries)
        return false;
    if (!root->listing.dataFolderName.isEmpty())
        root->dataRecheck = true;
    // A tree kept under other rules of what the walk enters is dropped by the walk that finds it.
    cache.adopt(folder, recurse, device, ino, std::move(root), entries, rules);
    return true;
}

bool SaveWalkCache(WalkCache &cache, const QString &directory, QString *error)
{
    QByteArray bytes;
    QByteArray folder;
    bool recurse = false;
    {
        // Only the encoding runs under the mutex, so a slow disk does not hold up others who need
        // the cache. The flag is cleared in the same hold, so a change marked later sets it again
        // and is not lost.
        std::lock_guard lock(cache.mutex());
        if (!cache.modified())
            return true;
        bytes = EncodeWalkCache(cache);
        folder = cache.folder();
        recurse = cache.recurse();
        cache.setModified(false);
    }
    if (bytes.isEmpty())
        return true;
    // Set before the write, so a failed attempt counts as well; each failure below sets the
    // modified flag again so that a later save retries.
    cache.lastSaved().store(QDateTime::currentMSecsSinceEpoch());
    // The names of the user's files: for the user's eyes only.
    const QByteArray dir = FsEncode(directory);
    const QByteArray parent = dir.left(qMax<qsizetype>(0, dir.lastIndexOf('/')));
    if (!parent.isEmpty())
        ::mkdir(parent.constData(), 0700); // the cache home itself, when missing
    // An existing name passes here, whatever it is; lstat below decides whether it is a folder. A
    // parent that could not be made shows up here too.
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        cache.setModified(true);
        return false;
    }
    struct stat st;
    // lstat does not follow a link, so a link in the folder's place is refused. Mode 0755 & 077 is
    // 055, not zero, and is narrowed to 0700.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        ((st.st_mode & 077) && ::chmod(dir.constData(), 0700) != 0)) {
        if (error)
            *error = QStringLiteral("The cache folder is not the user's own");
        cache.setModified(true);
        return false;
    }
    if (!WritePrivateFileAtomically(WalkCacheFilePath(directory, folder, recurse), bytes, error)) {
        cache.setModified(true);
        return false;
    }
    return true;
}

bool LoadWalkCache(WalkCache &cache, const QString &directory, const QByteArray &folder, bool recurse)
{
    std::lock_guard lock(cache.mutex());
    const QByteArray key = folder + (recurse ? "\n1" : "\n0");
    if (cache.loadTried() == key || (cache.root() && cache.folder() == folder && cache.recurse() == recurse))
        return false;
    // Noted before the attempt, so a missing or refused file is not read again for this key. Only
    // the last key is kept: trying another folder makes this one eligible again.
    cache.loadTried() = key;
    struct stat folderStat;
    if (::stat(folder.constData(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        return false;
    QByteArray bytes;
    // No bigger than a cache this size could be.
    const qint64 most = cache.entryLimit() * 300 + (qint64(1) << 20);
    // With a limit of 1000 entries the most allowed is 300000 + 1048576 = 1348576 bytes.
    if (!ReadPrivateFile(WalkCacheFilePath(directory, folder, recurse), most, &bytes))
        return false;
    return DecodeWalkCache(bytes, folder, recurse, quint64(folderStat.st_dev), quint64(folderStat.st_ino),
                           cache);
}
