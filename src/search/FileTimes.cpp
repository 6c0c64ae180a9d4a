/*
 * Reads a file's birth or last-modified time as milliseconds since the epoch and turns such counts
 * into dates. The plain count comes from ReadFileTimeAt, which takes an open folder and a name;
 * GetFileCreationTime builds on it for a full path, and turns its false into an exception.
 */
#include "search/FileTimes.h"

#include "base/NembrelError.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{

qint64 toMSecs(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

bool ReadFileTimeAt(int dirFd, const char *name, bool byCreationTime, qint64 *msecs)
{
    struct statx st;
    const unsigned mask = byCreationTime ? (STATX_BTIME | STATX_MTIME) : STATX_MTIME;
    // AT_STATX_DONT_SYNC accepts attributes already cached, so a network file system need not ask
    // its server for each file.
    if (statx(dirFd, name, AT_STATX_DONT_SYNC, mask, &st) != 0)
        return false;
    // The result mask tells which times were really filled in. When neither is there, *msecs keeps
    // its old value.
    if (byCreationTime && (st.stx_mask & STATX_BTIME))
        *msecs = toMSecs(st.stx_btime);
    else if (st.stx_mask & STATX_MTIME)
        *msecs = toMSecs(st.stx_mtime);
    else
        return false;
    return true;
}

QDateTime HitDateTimeFromMSecs(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QDateTime GetFileCreationTime(const QString &path)
{
    qint64 msecs = 0;
    // With AT_FDCWD a relative path counts from the current directory, and an absolute one is used
    // as it is.
    if (!ReadFileTimeAt(AT_FDCWD, QFile::encodeName(path).constData(), true, &msecs))
        throw NembrelError(QStringLiteral("Could not read the attributes of %1").arg(path));
    return QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime();
}
