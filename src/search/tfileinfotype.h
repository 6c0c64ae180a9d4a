#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class HitFolderRef;

// What the hits of one folder share: the folder and the hits' names, as one
// block of the file system's bytes. A walk makes it with its first hit in the
// folder and never changes it, so a hundred thousand hits cost a handful of
// allocations, and a name is decoded only when it is shown or sorted.
struct HitFolder {
    QByteArray pathBytes; // the file system's bytes, ending with '/'
    QByteArray names;     // the hits' names (with more of the folder's names between them)

    // The path as shown, ending with a separator (invalid UTF-8 shows replacement
    // characters): decoded when first asked for, as most folders of a long list never are.
    const QString &path() const;

    // A record for a folder given as the file system's bytes (with or without the final '/').
    static HitFolderRef fromBytes(const QByteArray &folder, const QByteArray &names);
    // ... or as a path that may hold escaped bytes (base/FileSystemName.h).
    static HitFolderRef fromPath(const QString &folder, const QByteArray &names);

private:
    friend class HitFolderRef;
    mutable std::atomic<qint64> m_refs{0};
    mutable std::once_flag m_decoded;
    mutable QString m_path;
};

// A counted reference to a folder record, as a shared pointer is. A walk that makes
// many references on one thread counts them all at once (adopt, then addCounts):
// a count per hit would make every hit wait for the memory.
class HitFolderRef
{
public:
    HitFolderRef() = default;
    HitFolderRef(const HitFolderRef &other) : m_folder(other.m_folder)
    {
        if (m_folder)
            m_folder->m_refs.fetch_add(1, std::memory_order_relaxed);
    }
    HitFolderRef(HitFolderRef &&other) noexcept : m_folder(std::exchange(other.m_folder, nullptr)) {}
    HitFolderRef &operator=(HitFolderRef other) noexcept
    {
        std::swap(m_folder, other.m_folder);
        return *this;
    }
    ~HitFolderRef()
    {
        if (m_folder && m_folder->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_folder;
    }

    const HitFolder *get() const { return m_folder; }
    const HitFolder *operator->() const { return m_folder; }
    const HitFolder &operator*() const { return *m_folder; }
    explicit operator bool() const { return m_folder != nullptr; }

    // A reference whose count is not yet taken: the caller takes it with addCounts before
    // the reference can reach another thread or go away.
    static HitFolderRef adopt(const HitFolder *folder)
    {
        HitFolderRef ref;
        ref.m_folder = folder;
        return ref;
    }
    static void addCounts(const HitFolder *folder, qint64 count)
    {
        if (folder && count > 0)
            folder->m_refs.fetch_add(count, std::memory_order_relaxed);
    }
    // The other way round: the record given up without its count taken (release), and
    // many counts dropped at once.
    const HitFolder *release() { return std::exchange(m_folder, nullptr); }
    static void dropCounts(const HitFolder *folder, qint64 count)
    {
        if (folder && count > 0 && folder->m_refs.fetch_sub(count, std::memory_order_acq_rel) == count)
            delete folder;
    }

private:
    friend struct HitFolder;
    const HitFolder *m_folder = nullptr;
};

// What a hit's note said, when the search read notes.
struct HitNote : QSharedData {
    HitNote(const QString &where, const QString &line) : location(where), noteline(line) {}
    QString location; // empty when none
    QString noteline; // the first line of the note that holds the search text; empty when none does
};

// One search hit. Its index in fileinfolist is its identity: grid rows and the
// file commands reach the hit through that index.
struct tfileinfotype {
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

    // Forty bytes in all: a search may list a million hits, and each is written,
    // moved, sorted by and let go of at every keystroke.
    HitFolderRef folder;
    // The creation or last-modified time in milliseconds since the epoch (UTC),
    // kNoTime when it could not be read. Kept as a number so that a million of
    // them sort without time-zone look-ups; shown in local time.
    qint64 msecs = kNoTime;
    // Taken from the item's note when the search read notes; null otherwise, which
    // keeps the record small for the usual search by name.
    QExplicitlySharedDataPointer<const HitNote> note;
    // In bytes, -1 when not read (the walk reads it for every hit while the Size column is shown).
    qint64 size = -1;
    quint32 nameOffset = 0; // into folder->names
    quint16 nameLength = 0; // a file name has at most 255 bytes
    bool hasdata : 1 = false;
    bool hastext : 1 = false; // no operation sets it
    bool hasimage : 1 = false;

    const QString &location() const { return note ? note->location : noText(); }
    const QString &noteline() const { return note ? note->noteline : noText(); }
    void setNote(const QString &location, const QString &noteline);

    // The name as the file system's bytes.
    QByteArrayView nameBytes() const
    {
        return folder ? QByteArrayView(folder->names.constData() + nameOffset, qsizetype(nameLength))
                      : QByteArrayView();
    }
    // The name as shown: invalid UTF-8 shows replacement characters (HitFileName keeps every byte).
    QString filename() const { return QString::fromUtf8(nameBytes()); }
    // The folder holding the file, ending with a separator, as shown.
    const QString &filepath() const;
    bool hasTime() const { return msecs != kNoTime; }
    // In UTC; invalid when the time could not be read.
    QDateTime datetime() const;
    void setDateTime(const QDateTime &when) { msecs = when.isValid() ? when.toMSecsSinceEpoch() : kNoTime; }
    // After a rename: the hit gets a folder record of its own, as the block it shared is not to change.
    void setName(QByteArrayView bytes);

private:
    static const QString &noText();
};
static_assert(sizeof(tfileinfotype) == 40);

// A hit for a file in a folder, both given as paths that may hold escaped bytes.
tfileinfotype MakeHit(const QString &folder, const QString &name, const QDateTime &when = QDateTime());

// The hit's full path without loss: a plain path, or for a name that is not
// valid UTF-8 the escaped text of its bytes (base/FileSystemName.h). Every file
// operation on a hit starts from this path.
QString HitPath(const tfileinfotype &hit);
// The file's name without loss, escaped as HitPath is.
QString HitFileName(const tfileinfotype &hit);
// The full path as the file system's bytes.
QByteArray HitPathBytes(const tfileinfotype &hit);

using fileinfolist = std::vector<tfileinfotype>;

// Lets go of a list of hits, leaving it empty: the counts on the folder records
// they share are dropped once for each run of hits in one folder, not once a hit.
void DropHits(fileinfolist &hits);
