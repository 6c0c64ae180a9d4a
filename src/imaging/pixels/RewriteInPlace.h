#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// The system calls a rewrite goes through. Tests replace them to play a full disk.
struct RewriteSystemCalls {
    // Returns 0 or an errno value, as posix_fallocate does.
    std::function<int(int fd, off_t offset, off_t length)> allocate;
    // As pwrite: bytes written, or -1 with errno set.
    std::function<ssize_t(int fd, const void *data, size_t size, off_t offset)> write;
    // As fsync: 0, or -1 with errno set.
    std::function<int(int fd)> sync;

    // The real calls.
    static RewriteSystemCalls System();
};

// Replaces the content of an existing file with bytes, writing into the same file so that
// it keeps its identity (birth time, owner, mode, links). The space for the new content is
// reserved first, and the original bytes are kept in memory until the new content has reached
// the disk; on any failure the original is written back and error holds the system's reason
// (for example "No space left on device"). False with error set when nothing could be done.
bool RewriteFileInPlace(const QString &name, const QByteArray &bytes, QString &error,
                        const RewriteSystemCalls &calls = RewriteSystemCalls::System());
