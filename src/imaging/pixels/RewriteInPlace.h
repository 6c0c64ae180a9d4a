#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// The system calls a rewrite goes through, its journal's included. Tests replace them to play a
// full disk or to stop the program at any one of them.
struct RewriteSystemCalls {
    // Returns 0 or an errno value, as posix_fallocate does.
    std::function<int(int fd, off_t offset, off_t length)> allocate;
    // As pwrite: bytes written, or -1 with errno set.
    std::function<ssize_t(int fd, const void *data, size_t size, off_t offset)> write;
    // As fsync, of a file or of a folder: 0, or -1 with errno set.
    std::function<int(int fd)> sync;
    // As rename and unlink: 0, or -1 with errno set.
    std::function<int(const char *from, const char *to)> rename;
    std::function<int(const char *path)> unlink;

    // The real calls.
    static RewriteSystemCalls System();
};

// Replaces the content of an existing file with bytes, writing into the same file so that
// it keeps its identity (birth time, owner, mode, links). A symbolic link is followed.
//
// Before the first byte of the original changes, a journal beside the file holds the original
// and the new content, on the disk, and a pointer to it is kept in the unfinished saves folder
// (imaging/pixels/SaveJournal.h): a crash at any moment leaves the old content, the new one, or
// a journal that the next start (or the next opening of the file) finishes the save from. The
// journal goes once the rewritten file is on the disk. On a failure the original is written back
// from memory and error holds the system's reason (for example "No space left on device").
bool RewriteFileInPlace(const QString &name, const QByteArray &bytes, QString &error,
                        const RewriteSystemCalls &calls = RewriteSystemCalls::System());

// Gives the open file fd, of oldSize bytes, the content bytes in place: reserves the space,
// writes, cuts off what is left of a longer original and syncs. 0 or an errno value; when the
// reservation is refused the file is as it was.
int ReplaceContentInPlace(const RewriteSystemCalls &calls, int fd, const QByteArray &bytes, off_t oldSize);

// Writes all of data at offset, going on after short writes; 0 or an errno value.
int WriteAllAt(const RewriteSystemCalls &calls, int fd, const char *data, qint64 size, off_t offset);
// fsync, again after an interruption; 0 or an errno value.
int SyncDescriptor(const RewriteSystemCalls &calls, int fd);
