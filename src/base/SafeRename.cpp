#include "base/SafeRename.h"

#include "base/FileSystemName.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool sameFile(const char *a, const char *b)
{
    struct stat sa, sb;
    return ::lstat(a, &sa) == 0 && ::lstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// For file systems without the no-replace flag: a hard link fails on an
// existing target, then the old name goes.
int linkThenUnlink(const char *from, const char *to)
{
    if (::link(from, to) != 0)
        return -1;
    if (::unlink(from) != 0) {
        const int saved = errno;
        ::unlink(to);
        errno = saved;
        return -1;
    }
    return 0;
}

} // namespace

bool RenameFileNoReplace(const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    const QByteArray src = FsEncode(from);
    const QByteArray dst = FsEncode(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int error = errno;
    if (error == EEXIST) {
        // 'a.pdf' -> 'A.pdf' on a file system that ignores case: the "existing"
        // target is the file itself. Another name for the same file (a hard
        // link) is still refused, since renaming onto it would change nothing.
        if (from.compare(to, Qt::CaseInsensitive) == 0 && from != to &&
            sameFile(src.constData(), dst.constData()))
            return ::rename(src.constData(), dst.constData()) == 0;
        return false;
    }
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return false;
    if (linkThenUnlink(src.constData(), dst.constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Neither flag nor hard links (some network and FAT mounts): check, then move.
    struct stat st;
    if (::lstat(dst.constData(), &st) == 0 || errno != ENOENT)
        return false;
    return ::rename(src.constData(), dst.constData()) == 0;
}
