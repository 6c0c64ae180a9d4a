#pragma once

#include <QByteArray>
#include <QString>

class WalkCache;

// The walk cache kept on disk between runs: one file per search folder and
// Recurse setting, in a folder only its owner can enter, readable by its owner
// only. The file holds a format version, the owner's user id, the folder's
// bytes, device and inode number, and closes with a checksum; a file that is
// damaged, of another version, folder, setting or user, or that does not add
// up is never used, and is replaced at the next write.

// ~/.cache/Nembrel (the XDG cache home).
QString WalkCacheDirectory();
// The file for a search folder (its bytes, ending with '/') and Recurse setting.
QString WalkCacheFilePath(const QString &directory, const QByteArray &folder, bool recurse);

// The cache's tree as the file's bytes; empty when it holds nothing worth
// keeping. The caller holds the cache's mutex.
QByteArray EncodeWalkCache(const WalkCache &cache);
// Reads the bytes into the cache when they are sound and are of this folder
// (bytes, device and inode), Recurse setting and user; otherwise leaves the
// cache alone and returns false. The caller holds the cache's mutex.
bool DecodeWalkCache(const QByteArray &bytes, const QByteArray &folder, bool recurse, quint64 device,
                     quint64 ino, WalkCache &cache);

// Writes the cache to its file in the directory (made with mode 0700 when
// missing). Takes the cache's mutex while it reads the tree.
bool SaveWalkCache(WalkCache &cache, const QString &directory, QString *error = nullptr);
// Reads the file of this search folder and setting into the cache, unless the
// cache already holds that tree or the file was tried before. Takes the mutex.
bool LoadWalkCache(WalkCache &cache, const QString &directory, const QByteArray &folder, bool recurse);
