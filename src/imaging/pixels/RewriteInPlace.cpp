#include "imaging/pixels/RewriteInPlace.h"

#include "base/FileSystemName.h"

#include <QFile>

#include <cerrno>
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

// Writes all of data at offset, going on after short writes; 0 or an errno value.
int WriteAll(const RewriteSystemCalls &calls, int fd, const char *data, qint64 size, off_t offset)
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

int Sync(const RewriteSystemCalls &calls, int fd)
{
    int r;
    do {
        r = calls.sync(fd);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? errno : 0;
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
    return c;
}

bool RewriteFileInPlace(const QString &name, const QByteArray &bytes, QString &error,
                        const RewriteSystemCalls &calls)
{
    const QByteArray path = FsEncode(name);
    Fd fd(::open(path.constData(), O_RDWR | O_CLOEXEC));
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
    // The original stays here until the new content is safely down.
    QByteArray original;
    if (const int err = ReadAll(fd.get(), original, st.st_size)) {
        error = Reason(err);
        return false;
    }
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(bytes.size());

    // Reserve the blocks first: on a full disk this fails before a byte of the original changed.
    if (newSize > 0) {
        const int err = calls.allocate(fd.get(), 0, newSize);
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL) {
            // A failed reservation may still have grown the file; give it back its size.
            if (::ftruncate(fd.get(), oldSize) != 0) {
                // Nothing of the content was touched; the size is all that can be off.
            }
            error = Reason(err);
            return false;
        }
    }

    int failure = WriteAll(calls, fd.get(), bytes.constData(), bytes.size(), 0);
    if (failure == 0 && newSize < oldSize && ::ftruncate(fd.get(), newSize) != 0)
        failure = errno;
    if (failure == 0)
        failure = Sync(calls, fd.get());
    if (failure == 0) {
        failure = fd.close();
        if (failure == 0)
            return true;
        error = Reason(failure);
        return false; // closing failed after a good sync; the new content is on disk already
    }

    // Put the original back: it fits into the blocks it had before.
    error = Reason(failure);
    const int restore = WriteAll(calls, fd.get(), original.constData(), original.size(), 0);
    if (restore == 0 && ::ftruncate(fd.get(), oldSize) == 0)
        Sync(calls, fd.get());
    return false;
}
