#include "base/AtomicFile.h"

#include "base/FileSystemName.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<int> injectedFailure{0};

// The file a path names, as its bytes: a symbolic link is followed, so that the link stays.
QByteArray targetOf(const QString &path)
{
    const QByteArray name = FsEncode(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return name;
    if (char *real = ::realpath(name.constData(), nullptr)) {
        const QByteArray resolved(real);
        ::free(real);
        return resolved;
    }
    // A link to a file yet to be made: the file it names, beside the link when relative.
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(name.constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return name;
    target.truncate(length);
    if (target.startsWith('/'))
        return target;
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? target : name.left(slash + 1) + target;
}

int writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        next += written;
        left -= written;
    }
    return 0;
}

// Creates a new, empty temporary file beside the target; returns its descriptor or -errno.
int createTemporary(const QByteArray &folder, const QByteArray &name, mode_t mode, QByteArray &temp)
{
    // Short enough for any file name limit, hidden from file managers.
    const QByteArray stem = folder + "/." + name.left(180) + '.';
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd >= 0 ? fd : -errno;
    }
    return -EEXIST;
}

bool failed(QString *error, int errorNumber)
{
    if (error)
        *error = qt_error_string(errorNumber);
    return false;
}
} // namespace

void InjectAtomicWriteFailure(int errorNumber)
{
    injectedFailure = errorNumber;
}

namespace
{

bool writeAtomically(const QString &path, const QByteArray &data, QString *error, bool ownerOnly)
{
    const QByteArray target = targetOf(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty())
        return failed(error, EISDIR);

    struct stat old = {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failed(error, errno);
    if (exists && !S_ISREG(old.st_mode))
        return failed(error, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    // The rename would replace even a file that we may not write to; a read-only file is left alone.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return failed(error, errno);

    // A new file gets the usual mode less the umask; a replaced one its old mode, applied below.
    QByteArray temp;
    const int fd = createTemporary(folder, name, exists || ownerOnly ? 0600 : 0666, temp);
    if (fd < 0)
        return failed(error, -fd);

    int problem = 0;
    if (ownerOnly) {
        if (::fchmod(fd, 0600) != 0) // whatever the umask
            problem = errno;
    } else if (exists) {
        // Only root can give the file back to its owner; for anyone else it stays ours.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            problem = errno;
    }
    if (!problem)
        problem = injectedFailure.exchange(0);
    if (!problem)
        problem = writeAll(fd, data);
    // A full disk may only show here: the data must be on the disk before it replaces the old file.
    if (!problem && ::fsync(fd) != 0)
        problem = errno;
    if (::close(fd) != 0 && !problem && errno != EINTR)
        problem = errno;
    if (!problem && ::rename(temp.constData(), target.constData()) != 0)
        problem = errno;
    if (problem) {
        ::unlink(temp.constData());
        return failed(error, problem);
    }
    // The rename reaches the disk with the folder.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    if (error)
        error->clear();
    return true;
}

} // namespace

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    return writeAtomically(path, data, error, false);
}

bool WritePrivateFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    return writeAtomically(path, data, error, true);
}
