#pragma once

#include "search/SearchRequest.h"

#include <QByteArray>
#include <QString>

class WalkCache;

// Walks the folder of the pattern path (and its subfolders when recurse is
// set) on the calling thread and helper threads; returns when done, cancelled
// or failed. Reads only directory entries, plus times and associated-data
// presence for hits. Never walks ___itemdata___ folders or symbolic links to
// folders; which other folders it enters is the request's (search/WalkRules.h):
// dot folders only when asked, no left-out folder, no virtual file system.
//
// With a walk cache the walk lists again only the folders that changed since
// the cache's last walk, and reads no birth time it already knows; what it
// finds is what a walk without the cache would find. The cache is held for the
// walk's duration. When the request searches notes or keeps to a location,
// the notes of the folders' items are read as part of the walk and kept in the
// cache while their data folder's change time stays (search/WalkNotes.h).
void SearchFolder(const SearchRequest &request, SearchControl &control, SearchOutcome &outcome,
                  WalkCache *cache = nullptr);

// The folder part of a pattern path, with its trailing separator.
QString SearchFolderOf(const QString &patternPath);
// The same as the file system's bytes, ending with '/': what the walk cache is kept under.
QByteArray SearchFolderBytes(const QString &patternPath);
