#pragma once

#include "search/MarketplaceFilter.h"
#include "search/tfileinfotype.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class WordsQuery;

// What one search looks for; fixed when it starts.
struct SearchRequest {
    // Both may hold escaped bytes (base/FileSystemName.h): the walk compares
    // and opens by the file system's bytes.
    QString patternPath; // the folder joined with "*.*"
    QString searchtext;  // upper-cased ('a' to 'z' only)
    bool recurse = false;
    bool developerMode = false;
    bool searchingEbayArchive = false;
    // A file is also a hit when its note text or its location holds the search text.
    bool searchNotes = false;
    // Not empty: only items whose note names this location (compared in
    // upper case, 'a' to 'z' only) are hits; "None": only items without one.
    QString location;
    int threads = 2; // folders are listed by this many threads at once
    // Set for a "Words" search that asks more than one plain text: every hit holds it
    // (searchtext is then empty).
    std::shared_ptr<const WordsQuery> words;
    // Folders whose names begin with a full stop are walked too.
    bool hiddenFolders = false;
    // Folders left out: a name or pattern ("node_modules", "*.bak"), or with a
    // '/' a path below the search folder ("Backups/old").
    QStringList excludeFolders;
    // Nothing mounted from another device is entered, as find -xdev.
    bool oneFileSystem = false;
    // Every hit's size is read from the disk (the Size column is shown).
    bool wantSizes = false;
};

// Shared by a running walk and the window. The filter and the time mode are
// read anew for every file, so a change made during a search applies to the
// files examined after it.
struct SearchControl {
    std::atomic<bool> escapesearch{false};
    std::atomic<int> filter{int(MarketplaceFilter::All)};
    std::atomic<bool> sortbycreationtime{true};
    std::atomic<qint64> foldersExamined{0};
    std::atomic<qint64> filesExamined{0};
    // Called, on a walking thread, with each hit's folder and name after the
    // listing and before its times are read. Tests remove files here.
    std::function<void(const QByteArray &folder, const char *name)> onListed;
    // The folders checked without a watch are left for WalkCache::watchChecked
    // rather than watched before the walk returns.
    bool deferWatches = false;
};

struct SearchOutcome {
    // In walk order: a folder's files as listed, its archive hit, then its
    // subfolders depth-first.
    fileinfolist hits;
    bool archiveHit = false;
    bool archiveIndexRead = false; // savedsearchresult is to be replaced by the one below
    QString savedsearchresult;
    QString error;                 // what ended the walk early; the hits found until then are kept
    bool cancelled = false;        // escapesearch was set: the hits must not be listed
    bool folderUnreadable = false; // the search folder itself could not be opened or listed
    qint64 unreadableFolders = 0;  // subfolders that could not be opened or listed
    // Their paths as the file system's bytes, each ending with '/', in no set order.
    QByteArrayList unreadablePaths;
    // The walk cache could not watch every folder (the system's limit): those it
    // could not are looked at on every search.
    bool watchLimitReached = false;
    // With subfolders: every folder listed, the search folder first, then level
    // by level (folders whose paths are not valid UTF-8 are left out).
    QStringList folders;
    // The hits' indexes newest first (RowsByDate), when the searcher made them
    // beside the walk; empty otherwise.
    std::vector<int> newestFirst;
};
