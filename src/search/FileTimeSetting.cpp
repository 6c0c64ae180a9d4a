/*
 * Reads one chosen time of a file and writes one back, both by way of the kernel's own time
 * structures. Reading asks statx for the times and trusts only those its answer marks as filled
 * in; writing splits a QDateTime into whole seconds and nanoseconds for utimensat. The two
 * directions share no state, and both report failure through the return value, an invalid date or
 * false.
 */
#include "search/FileTimeSetting.h"

#include "base/FileSystemName.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace
{

// Anything finer than a millisecond is cut off, so a time read here and written back can lose its
// last digits.
QDateTime localTimeOf(const struct statx_timestamp &t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000).toLocalTime();
}

} // namespace

QDateTime ReadFileTimeOf(const QString &path, tchangetimemode mode)
{
    if (mode == mdnone || path.isEmpty())
        return QDateTime();
    struct statx st;
    const unsigned mask = STATX_BTIME | STATX_MTIME | STATX_ATIME;
    if (statx(AT_FDCWD, FsEncode(path).constData(), 0, mask, &st) != 0)
        return QDateTime();
    switch (mode) {
    case mdcreationtime:
        // A successful statx may still lack a time the file system does not keep, so the answer's
        // mask decides, not the one asked for.
        if (st.stx_mask & STATX_BTIME)
            return localTimeOf(st.stx_btime);
        return (st.stx_mask & STATX_MTIME) ? localTimeOf(st.stx_mtime) : QDateTime();
    case mdmodifiedtime:
        return (st.stx_mask & STATX_MTIME) ? localTimeOf(st.stx_mtime) : QDateTime();
    case mdlastaccessedtime:
        return (st.stx_mask & STATX_ATIME) ? localTimeOf(st.stx_atime) : QDateTime();
    case mdnone:
        break;
    }
    return QDateTime();
}

QString TimeCannotBeSetReason(tchangetimemode mode)
{
    // Linux offers no call that sets a file's birth time, on any file system.
    if (mode == mdcreationtime)
        return QStringLiteral("Linux file systems do not let a program change a file's creation time.");
    return QString();
}

bool SetFileTimeOf(const QString &path, tchangetimemode mode, const QDateTime &when)
{
    // Turns away the creation time and mdnone before the file is touched.
    if (mode != mdmodifiedtime && mode != mdlastaccessedtime)
        return false;
    if (!when.isValid() || path.isEmpty())
        return false;
    const qint64 msecs = when.toMSecsSinceEpoch();
    struct timespec times[2];
    // Both slots start as "leave alone"; utimensat takes the access time first and the
    // modification time second, and just the chosen slot is overwritten.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    struct timespec &chosen = mode == mdlastaccessedtime ? times[0] : times[1];
    chosen.tv_sec = time_t(msecs / 1000);
    chosen.tv_nsec = long(msecs % 1000) * 1000000;
    // Division rounds toward zero, but tv_nsec must not be negative: -1500 ms gives -1 s and
    // -500000000 ns, which becomes -2 s and 500000000 ns.
    if (chosen.tv_nsec < 0) { // before 1970
        chosen.tv_sec -= 1;
        chosen.tv_nsec += 1000000000;
    }
    return utimensat(AT_FDCWD, FsEncode(path).constData(), times, 0) == 0;
}
