#include "base/AtomicFile.h"

#include "base/FileSystemName.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<int> injectedFailure{0};
std::function<void(const QString &)> writeProbe;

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

constexpr char kTemporarySuffix[] = ".tmp";

void lockExclusive(int fd)
{
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Creates a new, empty temporary file beside the target, locked (flock) for as long as
// its descriptor is open, so that a sweep at start tells a dead writer's file from a
// live one's; returns its descriptor or -errno.
int createTemporary(const QByteArray &folder, const QByteArray &name, mode_t mode, QByteArray &temp)
{
    // Short enough for any file name limit, hidden from file managers.
    const QByteArray stem = folder + "/." + name.left(180) + '.';
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + kTemporarySuffix;
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -errno;
        // Where the file system has no flock the file stays unlocked, and a sweep, which
        // cannot lock it either, leaves it alone.
        lockExclusive(fd);
        // A sweep may have taken the file between its creation and the lock: then it is gone
        // (or another file has its name), and this one is not used.
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && ::lstat(temp.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -EEXIST;
}

// Whether name is one that createTemporary gives: ".", a name, ".", base-36 digits, ".tmp".
bool isTemporaryName(const char *name)
{
    const size_t length = std::strlen(name);
    const size_t suffix = sizeof kTemporarySuffix - 1;
    if (length < 1 + 1 + 1 + 1 + suffix || name[0] != '.' ||
        std::memcmp(name + length - suffix, kTemporarySuffix, suffix) != 0)
        return false;
    size_t at = length - suffix;
    size_t digits = 0;
    while (at > 0 &&
           ((name[at - 1] >= '0' && name[at - 1] <= '9') || (name[at - 1] >= 'a' && name[at - 1] <= 'z'))) {
        --at;
        ++digits;
    }
    // A 64-bit number has at most 13 digits in base 36; the target's name is not empty.
    return digits >= 1 && digits <= 13 && at >= 3 && name[at - 1] == '.';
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

void SetAtomicWriteProbe(std::function<void(const QString &temporary)> probe)
{
    writeProbe = std::move(probe);
}

namespace
{

bool writeAtomically(const QString &path, const QByteArray &data, QString *error, bool ownerOnly)
{
    // A file of ours replaces whatever stands at its path (a link is replaced, not followed:
    // it could lead to any file of the user's); a file of the user's may be a link kept on purpose.
    const QByteArray target = ownerOnly ? FsEncode(path) : targetOf(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty())
        return failed(error, EISDIR);

    struct stat old = {};
    const bool exists =
        (ownerOnly ? ::lstat(target.constData(), &old) : ::stat(target.constData(), &old)) == 0;
    if (!exists && errno != ENOENT)
        return failed(error, errno);
    if (exists && S_ISDIR(old.st_mode))
        return failed(error, EISDIR);
    if (exists && !ownerOnly && !S_ISREG(old.st_mode))
        return failed(error, EINVAL);
    // The rename would replace even a file that we may not write to; a read-only file is left alone.
    if (exists && S_ISREG(old.st_mode) && ::access(target.constData(), W_OK) != 0)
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
    if (writeProbe)
        writeProbe(FsDecode(temp));
    if (!problem)
        problem = injectedFailure.exchange(0);
    if (!problem)
        problem = writeAll(fd, data);
    // A full disk may only show here: the data must be on the disk before it replaces the old file.
    if (!problem && ::fsync(fd) != 0)
        problem = errno;
    // Renamed while still open, so that its lock tells a sweep that its writer lives until then.
    if (!problem && ::rename(temp.constData(), target.constData()) != 0)
        problem = errno;
    if (problem)
        ::unlink(temp.constData());
    ::close(fd); // the data is on the disk already: a late error of close changes nothing
    if (problem)
        return failed(error, problem);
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

int RemoveStaleTemporaryFiles(const QString &folder)
{
    const QByteArray dir = FsEncode(folder);
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR *listing = ::fdopendir(dirFd);
    if (!listing) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        // Only a plain file of our own, opened without following a link or waiting on a pipe.
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        // A lock that cannot be had is a writer's at work; with it held, no writer can use the file.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
            ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}
