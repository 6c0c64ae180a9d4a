#include "imaging/pixels/RewriteInPlace.h"

#include "base/FileSystemName.h"
#include "imaging/pixels/SaveJournal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString Reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

int ReadAll(int fd, QByteArray &out, qint64 size)
{
    out.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(size - done), off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // the file shrank under us
        done += n;
    }
    return 0;
}

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closing reports late write errors of some file systems (NFS).
    int close()
    {
        const int r = ::close(m_fd);
        m_fd = -1;
        return r < 0 && errno != EINTR ? errno : 0;
    }

private:
    int m_fd;
};

} // namespace

RewriteSystemCalls RewriteSystemCalls::System()
{
    RewriteSystemCalls c;
    c.allocate = [](int fd, off_t offset, off_t length) { return ::posix_fallocate(fd, offset, length); };
    c.write = [](int fd, const void *data, size_t size, off_t offset) {
        return ::pwrite(fd, data, size, offset);
    };
    c.sync = [](int fd) { return ::fsync(fd); };
    c.rename = [](const char *from, const char *to) { return std::rename(from, to); };
    c.unlink = [](const char *path) { return ::unlink(path); };
    return c;
}

int WriteAllAt(const RewriteSystemCalls &calls, int fd, const char *data, qint64 size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = calls.write(fd, data, size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC; // a write that makes no progress would loop for ever
        data += n;
        size -= n;
        offset += n;
    }
    return 0;
}

int SyncDescriptor(const RewriteSystemCalls &calls, int fd)
{
    int r;
    do {
        r = calls.sync(fd);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? errno : 0;
}

int ReplaceContentInPlace(const RewriteSystemCalls &calls, int fd, const QByteArray &bytes, off_t oldSize)
{
    const off_t newSize = off_t(bytes.size());
    // Reserve the blocks first: on a full disk this fails before a byte of the original changed.
    if (newSize > 0) {
        const int err = calls.allocate(fd, 0, newSize);
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL) {
            // A failed reservation may still have grown the file; give it back its size.
            if (::ftruncate(fd, oldSize) != 0) {
                // Nothing of the content was touched; the size is all that can be off.
            }
            return err;
        }
    }
    int failure = WriteAllAt(calls, fd, bytes.constData(), bytes.size(), 0);
    if (failure == 0 && newSize < oldSize && ::ftruncate(fd, newSize) != 0)
        failure = errno;
    if (failure == 0)
        failure = SyncDescriptor(calls, fd);
    return failure;
}

bool RewriteFileInPlace(const QString &name, const QByteArray &bytes, QString &error,
                        const RewriteSystemCalls &calls)
{
    // The journal lies beside the file itself, on its file system, not beside a link to it.
    const QByteArray path = RealFilePath(FsEncode(name));
    Fd fd(::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        error = Reason(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        error = Reason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = Reason(EINVAL);
        return false;
    }
    QByteArray original;
    if (const int err = ReadAll(fd.get(), original, st.st_size)) {
        error = Reason(err);
        return false;
    }
    // From here on a crash leaves the original, or a journal to finish the new content from.
    if (!BeginSaveJournal(calls, path, st, original, bytes, error))
        return false;

    const int failure = ReplaceContentInPlace(calls, fd.get(), bytes, st.st_size);
    if (failure == 0) {
        const int closing = fd.close();
        EndSaveJournal(calls, path);
        if (closing == 0)
            return true;
        error = Reason(closing);
        return false; // closing failed after a good sync; the new content is on disk already
    }

    // Put the original back: it fits into the blocks it had before. Only once it is on the
    // disk may the journal go; else the next start finishes the save from it.
    error = Reason(failure);
    const int restore = WriteAllAt(calls, fd.get(), original.constData(), original.size(), 0);
    if (restore == 0 && ::ftruncate(fd.get(), st.st_size) == 0 && SyncDescriptor(calls, fd.get()) == 0)
        EndSaveJournal(calls, path);
    return false;
}
