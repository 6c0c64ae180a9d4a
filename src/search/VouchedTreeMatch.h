#pragma once

#include "search/FolderMatch.h"

#include <QString>

#include <functional>

// Where the tree lies and how it is searched, for MatchVouchedTree.
struct VouchedTree {
    WalkCacheFolder *root = nullptr;
    QByteArray rootPath; // the search folder's bytes, ending with '/'
    int rootFd = -1;     // the search folder, open for the whole match
    bool recurse = false;
    int threads = 2;
};

// A search answered from the walk cache alone: when the watches of every folder
// of the cached tree vouch for it, nothing on the disk needs looking at but the
// times the cache does not know yet. The folders are matched in walk order by
// `threads` threads at once, each filling its own stretch of the order, and the
// hits are joined in that order; with subfolders, the folders are listed top
// levels first. False, with nothing done, when some folder has to be looked at
// on the disk. `fail` is told what ended the match early.
bool MatchVouchedTree(const VouchedTree &tree, FolderMatcher &matcher, WalkCache &cache,
                      SearchControl &control, const std::function<void(const QString &)> &fail,
                      SearchOutcome &outcome);
