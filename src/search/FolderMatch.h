#pragma once

#include "search/QueryFileStat.h"
#include "search/SearchRequest.h"
#include "search/WalkCache.h"
#include "search/WalkNotes.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

// A folder's descriptor for reading its files' times. A folder taken from the walk
// cache is opened only when one of its hits needs its times read, and only when it
// is still the folder the cache knows.
class FolderHandle
{
public:
    explicit FolderHandle(int fd) : m_fd(fd) {}
    // A folder below the search folder (open as rootFd), whose path `path` (which
    // outlives the handle, ending with '/') begins with rootLength bytes of the search folder's.
    FolderHandle(int rootFd, const QByteArray &path, qsizetype rootLength, quint64 ino)
        : m_rootFd(rootFd), m_path(&path), m_rootLength(rootLength), m_ino(ino)
    {
    }
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    int get();

private:
    int m_fd = -1;
    int m_rootFd = -1;
    const QByteArray *m_path = nullptr;
    qsizetype m_rootLength = 0;
    quint64 m_ino = 0;
    bool m_owned = false;
};

// Where one folder's hits go: the folder's own list in a walk of the disk, the
// list a thread fills from many folders, or places made ready for them in the
// search's own list (as many as files were found, counted in `used`).
struct FolderHits {
    FolderHits(const QByteArray &folderPath, fileinfolist &hitList) : path(folderPath), list(&hitList) {}
    FolderHits(const QByteArray &folderPath, tfileinfotype *firstPlace, size_t &placesUsed)
        : path(folderPath), places(firstPlace), used(&placesUsed)
    {
    }
    ~FolderHits() { countReferences(); }
    FolderHits(const FolderHits &) = delete;
    FolderHits &operator=(const FolderHits &) = delete;

    // Room for so many more hits; a list that many folders fill grows by doubling.
    void reserveFor(size_t more)
    {
        if (list && list->size() + more > list->capacity())
            list->reserve(std::max(list->size() + more, list->capacity() * 2));
    }
    tfileinfotype &add(tfileinfotype &&hit)
    {
        if (list) {
            list->push_back(std::move(hit));
            return list->back();
        }
        tfileinfotype &place = places[(*used)++];
        place = std::move(hit);
        return place;
    }

    // The hits' references to their folder record, counted at once.
    void countReferences() { HitFolderRef::addCounts(folder.get(), std::exchange(uncounted, 0)); }

    const QByteArray &path; // the folder's, ending with '/'
    fileinfolist *list = nullptr;
    tfileinfotype *places = nullptr;
    size_t *used = nullptr;
    HitFolderRef folder;  // what the hits share; made with the first hit
    qint64 uncounted = 0; // references to it in hits whose counts are still to be taken
};

// Finds the hits among one folder listing's files for one search: by name, by
// note and location when the search reads notes, through the marketplace
// filter, with each hit's time (from the walk cache where it knows it).
class FolderMatcher
{
public:
    // Stops early when the search is cancelled or `failed` is set.
    FolderMatcher(const SearchRequest &request, SearchControl &control, WalkCache *cache,
                  const std::atomic<bool> &failed);

    bool stopped() const
    {
        return m_control.escapesearch.load(std::memory_order_relaxed) ||
               m_failed.load(std::memory_order_relaxed);
    }
    const QByteArray &needle() const { return m_needle; }

    // The listing's hits, appended to `hits`. `owner` is the cached folder whose
    // listing this is, null for a fresh listing the cache does not keep.
    void match(FolderHits &hits, FolderListing &listing, FolderHandle &fd, WalkCacheFolder *owner);

    // A search by name alone, whose files can be found in many folders before any hit is made
    // (findNames, then addFound for each folder).
    bool byNameOnly() const { return !m_needle.isEmpty() && !m_notes.needsNotes(); }
    // The indexes of the listing's files whose names hold the text, appended to `found`
    // (the files examined are the caller's to count).
    void findNames(const FolderListing &listing, std::vector<unsigned> &found) const;
    // The hits among files found in the listing (indexes into it): those that pass the filter
    // and are still there.
    void addFound(FolderHits &hits, FolderListing &listing, const unsigned *begin, const unsigned *end,
                  FolderHandle &fd, bool cacheOwned);

private:
    void matchNames(FolderHits &hits, FolderListing &listing, FolderHandle &fd, bool cacheOwned);
    void consider(FolderHits &hits, FolderListing &listing, size_t index, const FolderNotes *notes,
                  FolderHandle &fd, bool cacheOwned, std::string &upper, bool nameFound = false);
    // A file whose name holds the needle (or any file, without one) in a "Words" search.
    void considerWords(FolderHits &hits, FolderListing &listing, size_t index, const FolderNotes *notes,
                       FolderHandle &fd, bool cacheOwned, std::string &upper, bool nameFound);
    // `known`: the file as a query's size: or date: term already read it.
    tfileinfotype *addHit(FolderHits &hits, const FolderListing &listing, FolderHandle &folderFd,
                          WalkCacheEntry &entry, const char *name, bool cacheOwned,
                          const QueryFileStat *known = nullptr);

    SearchControl &m_control;
    WalkCache *const m_cache;
    const std::atomic<bool> &m_failed;
    const std::shared_ptr<const WordsQuery> m_words;
    const bool m_searchNotes;
    const qsizetype m_rootLength; // of the search folder's path, ending with '/'
    const bool m_wantSizes;
    const QByteArray m_needle;
    const NoteMatcher m_notes;
};

// The name upper-cased as the search compares names ('a' to 'z' only).
void UpperNameInto(const char *name, size_t len, std::string &buffer);
