#include "search/FolderMatch.h"

#include "base/FileSystemName.h"
#include "itemdata/ItemDataFolderIndex.h"
#include "search/FoldedSearch.h"
#include "search/QueryFileStat.h"
#include "search/SearchFolder.h"
#include "search/WordsQuery.h"

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void UpperNameInto(const char *name, size_t len, std::string &buffer)
{
    buffer.resize(len);
    for (size_t i = 0; i < len; ++i) {
        const char c = name[i];
        buffer[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
}

FolderHandle::~FolderHandle()
{
    if (m_owned && m_fd >= 0)
        close(m_fd);
}

int FolderHandle::get()
{
    if (m_fd >= 0 || m_rootFd < 0 || m_owned)
        return m_fd;
    m_owned = true;
    // Without the closing '/', which would follow a link.
    const QByteArray relative = m_path->mid(m_rootLength, m_path->size() - m_rootLength - 1);
    m_fd = openat(m_rootFd, relative.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st;
    if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || quint64(st.st_ino) != m_ino)) {
        close(m_fd);
        m_fd = -1;
    }
    return m_fd;
}

FolderMatcher::FolderMatcher(const SearchRequest &request, SearchControl &control, WalkCache *cache,
                             const std::atomic<bool> &failed)
    : m_control(control), m_cache(cache), m_failed(failed), m_words(request.words),
      m_searchNotes(request.searchNotes), m_rootLength(SearchFolderBytes(request.patternPath).size()),
      m_wantSizes(request.wantSizes),
      // A query's longest plain term picks the names worth a closer look, as a plain text does;
      // with notes searched, a term may hold by the note instead.
      m_needle(m_words ? (m_searchNotes ? QByteArray() : m_words->nameNeedle())
                       : FsEncode(request.searchtext)),
      m_notes(m_words ? m_words->nameNeedle() : m_needle, request.searchNotes, request.location)
{
}

void FolderMatcher::match(FolderHits &hits, FolderListing &listing, FolderHandle &fd, WalkCacheFolder *owner)
{
    const bool cacheOwned = owner != nullptr;
    std::string upper;
    // Every file is a hit of an empty text; a query keeps few of them.
    if (m_needle.isEmpty() && !m_words)
        hits.reserveFor(listing.files.size());
    // Notes kept with a cached listing serve while its data folder's change time is the one they were
    // read at.
    const FolderNotes *notes = nullptr;
    if (m_notes.needsNotes()) {
        std::optional<ChangeTime> stamp;
        if (owner && !owner->dataRecheck)
            stamp = owner->dataChanged;
        // The data folder is listed only when the notes are read again.
        notes = NotesOfListing(listing, hits.path, stamp, [&]() -> NoteNameLookup {
            auto index = std::make_shared<const TItemDataFolderIndex>(FsDecode(hits.path),
                                                                      FsDecode(listing.dataFolderName));
            if (index->isEmpty())
                return {};
            return [index](const QString &name) { return index->noteFileOf(name); };
        });
    }
    if (!m_needle.isEmpty() && !m_notes.needsNotes()) {
        matchNames(hits, listing, fd, cacheOwned);
        return;
    }
    // Progress is counted in batches: one shared counter per file would
    // make the threads fight over its cache line.
    qint64 examined = 0;
    for (size_t index = 0; index < listing.files.size(); ++index) {
        if (stopped())
            break;
        if (++examined == 1024) {
            m_control.filesExamined.fetch_add(examined, std::memory_order_relaxed);
            examined = 0;
        }
        consider(hits, listing, index, notes, fd, cacheOwned, upper);
    }
    m_control.filesExamined.fetch_add(examined, std::memory_order_relaxed);
}

// A name search without notes: the folder's names are scanned as one block
// for the text, and only the files it turns up are looked at one by one.
void FolderMatcher::matchNames(FolderHits &hits, FolderListing &listing, FolderHandle &fd, bool cacheOwned)
{
    // Kept per thread from folder to folder, so that collecting costs no allocation.
    static thread_local std::vector<unsigned> found;
    found.clear();
    findNames(listing, found);
    m_control.filesExamined.fetch_add(qint64(listing.files.size()), std::memory_order_relaxed);
    addFound(hits, listing, found.data(), found.data() + found.size(), fd, cacheOwned);
}

// Names lie in the block in listing order, each followed by a NUL, with
// nothing between them (WalkCache.h).
void FolderMatcher::findNames(const FolderListing &listing, std::vector<unsigned> &found) const
{
    const std::vector<WalkCacheEntry> &files = listing.files;
    const char *block = listing.names.constData();
    // The stop flag is looked at every so many names.
    constexpr size_t kStretch = 2048;
    // Most folders are scanned whole, without reading an entry to find where to stop.
    if (files.size() <= kStretch) {
        FindFoldedNames(block, size_t(listing.names.size()), m_needle.constData(), size_t(m_needle.size()), 0,
                        found);
        return;
    }
    for (size_t first = 0; first < files.size() && !stopped(); first += kStretch) {
        const WalkCacheEntry &last = files[std::min(files.size(), first + kStretch) - 1];
        const size_t from = files[first].nameOffset;
        const size_t to =
            std::min(size_t(listing.names.size()), size_t(last.nameOffset) + last.nameLength + 1);
        if (to > from)
            FindFoldedNames(block + from, to - from, m_needle.constData(), size_t(m_needle.size()),
                            unsigned(first), found);
    }
}

void FolderMatcher::addFound(FolderHits &hits, FolderListing &listing, const unsigned *begin,
                             const unsigned *end, FolderHandle &fd, bool cacheOwned)
{
    std::string upper;
    hits.reserveFor(size_t(end - begin));
    for (const unsigned *at = begin; at != end; ++at)
        if (*at < listing.files.size())
            consider(hits, listing, *at, nullptr, fd, cacheOwned, upper, true);
}

// One file of a listing: a hit when its name (or, when notes are searched, its note) holds
// the text and it passes the filter.
void FolderMatcher::consider(FolderHits &hits, FolderListing &listing, size_t index, const FolderNotes *notes,
                             FolderHandle &fd, bool cacheOwned, std::string &upper, bool nameFound)
{
    if (m_words) {
        considerWords(hits, listing, index, notes, fd, cacheOwned, upper, nameFound);
        return;
    }
    WalkCacheEntry &entry = listing.files[index];
    const size_t len = entry.nameLength;
    if (len == 0)
        return;
    const char *name = listing.nameOf(entry);
    const auto filter = MarketplaceFilter(m_control.filter.load(std::memory_order_relaxed));
    const bool needUpper = (!m_needle.isEmpty() && !nameFound) || filter != MarketplaceFilter::All;
    if (needUpper)
        UpperNameInto(name, len, upper);
    const QByteArrayView upperView(upper.data(), needUpper ? qsizetype(len) : 0);
    const bool nameHit = nameFound || m_needle.isEmpty() ||
                         memmem(upper.data(), len, m_needle.constData(), size_t(m_needle.size()));
    NoteMatcher::Result byNote;
    if (m_notes.needsNotes()) {
        byNote = m_notes.match(notes, index);
        if (!byNote.passesLocation || !(nameHit || byNote.textHit || byNote.locationHit))
            return;
    } else if (!nameHit) {
        return;
    }
    if (filter != MarketplaceFilter::All &&
        !PassesMarketplaceFilter(filter, HasEbayTag(upperView), HasAliTag(upperView)))
        return;
    if (tfileinfotype *hit = addHit(hits, listing, fd, entry, name, cacheOwned))
        m_notes.fillHit(byNote, *hit);
}

namespace
{

// One file of a listing as a query asks about it; its size and time are read once, when first asked.
class ListedFile final : public WordsFile
{
public:
    ListedFile(QByteArrayView name, QByteArrayView upper, QByteArrayView below, const WalkNote *note,
               WalkCacheEntry &entry, FolderHandle &folder, bool byCreation, bool cacheOwned)
        : m_name(name), m_upper(upper), m_below(below), m_note(note), m_entry(entry), m_folder(folder),
          m_byCreation(byCreation), m_cacheOwned(cacheOwned)
    {
    }
    QByteArrayView name() const override { return m_name; }
    QByteArrayView upperName() const override { return m_upper; }
    QByteArrayView folderBelow() const override { return m_below; }
    bool noteHolds(const QByteArray &text) const override
    {
        if (!m_note || text.isEmpty())
            return false;
        const auto in = [&text](const QByteArray &haystack) { return haystack.contains(text); };
        return (!text.contains('\n') && in(m_note->upperText)) || in(m_note->upperLocation);
    }
    std::optional<qint64> size() override
    {
        read();
        return m_stat.size;
    }
    std::optional<qint64> msecs() override
    {
        if (m_byCreation && m_cacheOwned && m_entry.type() == DT_REG &&
            (m_entry.flags & WalkCacheEntry::BirthKnown))
            return m_entry.birthMSecs;
        read();
        return m_byCreation && m_stat.birthMSecs ? m_stat.birthMSecs : m_stat.modifiedMSecs;
    }
    // What was read for the terms, for the hit's time; null when nothing was.
    const QueryFileStat *known() const { return m_read && m_stat.read ? &m_stat : nullptr; }

private:
    void read()
    {
        if (m_read)
            return;
        m_read = true;
        const int fd = m_folder.get();
        if (fd >= 0)
            m_stat = StatForQuery(fd, m_name);
    }

    QByteArrayView m_name;
    QByteArrayView m_upper;
    QByteArrayView m_below;
    const WalkNote *m_note;
    WalkCacheEntry &m_entry;
    FolderHandle &m_folder;
    bool m_byCreation;
    bool m_cacheOwned;
    bool m_read = false;
    QueryFileStat m_stat;
};

} // namespace

void FolderMatcher::considerWords(FolderHits &hits, FolderListing &listing, size_t index,
                                  const FolderNotes *notes, FolderHandle &fd, bool cacheOwned,
                                  std::string &upper, bool nameFound)
{
    WalkCacheEntry &entry = listing.files[index];
    const size_t len = entry.nameLength;
    if (len == 0)
        return;
    const char *name = listing.nameOf(entry);
    UpperNameInto(name, len, upper);
    if (!nameFound && !m_needle.isEmpty() &&
        !memmem(upper.data(), len, m_needle.constData(), size_t(m_needle.size())))
        return;
    NoteMatcher::Result byNote;
    if (m_notes.needsNotes()) {
        byNote = m_notes.match(notes, index);
        if (!byNote.passesLocation)
            return;
    }
    const QByteArrayView upperView(upper.data(), qsizetype(len));
    const auto filter = MarketplaceFilter(m_control.filter.load(std::memory_order_relaxed));
    if (filter != MarketplaceFilter::All &&
        !PassesMarketplaceFilter(filter, HasEbayTag(upperView), HasAliTag(upperView)))
        return;
    const QByteArrayView below = QByteArrayView(hits.path).sliced(std::min(m_rootLength, hits.path.size()));
    ListedFile file(QByteArrayView(name, qsizetype(len)), upperView, below,
                    m_searchNotes ? byNote.note : nullptr, entry, fd,
                    m_control.sortbycreationtime.load(std::memory_order_relaxed), cacheOwned);
    if (!m_words->holds(file))
        return;
    if (tfileinfotype *hit = addHit(hits, listing, fd, entry, name, cacheOwned, file.known()))
        m_notes.fillHit(byNote, *hit);
}

// Null when the file turned out to be no hit (gone, or a link to no regular file).
tfileinfotype *FolderMatcher::addHit(FolderHits &hits, const FolderListing &listing, FolderHandle &folderFd,
                                     WalkCacheEntry &entry, const char *name, bool cacheOwned,
                                     const QueryFileStat *known)
{
    if (m_control.onListed)
        m_control.onListed(hits.path, name);
    const bool byCreation = m_control.sortbycreationtime.load(std::memory_order_relaxed);
    // A birth time never changes while the file stays the same file; a
    // link's target may change without its folder noticing.
    // A file written in place keeps its folder's change time: a size to be shown is read afresh.
    const bool cachedBirth = cacheOwned && byCreation && !m_wantSizes && entry.type() == DT_REG &&
                             (entry.flags & WalkCacheEntry::BirthKnown);
    qint64 size = -1;
    qint64 msecs = 0;
    bool timed = cachedBirth;
    if (cachedBirth) {
        msecs = entry.birthMSecs;
    } else if (known) {
        // Read a moment ago for the query: one look at the file serves both.
        if (entry.type() == DT_LNK && !known->regular)
            return nullptr;
        if (known->size)
            size = *known->size;
        if (cacheOwned && entry.size() != size) {
            entry.setSize(size);
            m_cache->setModified(true);
        }
        const std::optional<qint64> &t =
            byCreation && known->birthMSecs ? known->birthMSecs : known->modifiedMSecs;
        if (t) {
            msecs = *t;
            timed = true;
        }
        if (cacheOwned && byCreation && known->birthMSecs && entry.type() == DT_REG) {
            entry.birthMSecs = *known->birthMSecs;
            entry.flags |= WalkCacheEntry::BirthKnown;
            m_cache->setModified(true);
        }
    } else {
        struct statx st;
        const unsigned mask = STATX_TYPE | STATX_MTIME | STATX_SIZE | (byCreation ? STATX_BTIME : 0u);
        const int fd = folderFd.get();
        if (fd < 0)
            return nullptr; // the folder went away since it was checked
        const bool statted = statx(fd, name, AT_STATX_DONT_SYNC, mask, &st) == 0;
        // A file removed since the listing is no hit any more.
        if (!statted && (errno == ENOENT || errno == ENOTDIR))
            return nullptr;
        // A link is a file only when it leads to a regular file; links to
        // folders are never followed and dangling links are system entries.
        if (entry.type() == DT_LNK && (!statted || !S_ISREG(st.stx_mode)))
            return nullptr;
        if (statted) {
            const bool birth = byCreation && (st.stx_mask & STATX_BTIME);
            const statx_timestamp &t = birth ? st.stx_btime : st.stx_mtime;
            msecs = qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
            timed = true;
            if (st.stx_mask & STATX_SIZE)
                size = qint64(st.stx_size);
            if (cacheOwned && entry.size() != size) {
                entry.setSize(size);
                m_cache->setModified(true);
            }
            if (cacheOwned && birth && entry.type() == DT_REG) {
                entry.birthMSecs = msecs;
                entry.flags |= WalkCacheEntry::BirthKnown;
                m_cache->setModified(true);
            }
        }
    }
    tfileinfotype hit;
    // The hits share their folder listing's names, as they stand.
    if (!hits.folder || hits.folder->names.constData() != listing.names.constData()) {
        hits.countReferences();
        hits.folder = HitFolder::fromBytes(hits.path, listing.names);
    }
    hit.nameOffset = entry.nameOffset;
    hit.nameLength = entry.nameLength;
    hit.folder = HitFolderRef::adopt(hits.folder.get());
    ++hits.uncounted;
    if (timed)
        hit.msecs = msecs;
    // Only when asked for: a size the cache vouched for is no size at all.
    hit.size = m_wantSizes ? size : -1;
    if (cacheOwned) {
        hit.hasdata = entry.flags & WalkCacheEntry::HasData;
        hit.hasimage = entry.flags & WalkCacheEntry::HasImage;
    }
    return &hits.add(std::move(hit));
}
