/*
 * Asks statx once for a file's type, size and two times, and passes on just what the returned mask
 * says was filled in, so a missing value stays unset instead of reading as zero.
 */
#include "search/QueryFileStat.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>

QueryFileStat StatForQuery(int folderFd, QByteArrayView name)
{
    QueryFileStat result;
    // statx needs a terminating zero, which a byte view need not have.
    const QByteArray terminated(name.data(), name.size());
    struct statx st;
    if (statx(folderFd, terminated.constData(), AT_STATX_DONT_SYNC,
              STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &st) != 0)
        return result;
    const auto msecsOf = [](const statx_timestamp &t) {
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    result.read = true;
    result.regular = (st.stx_mask & STATX_TYPE) && S_ISREG(st.stx_mode);
    if (st.stx_mask & STATX_SIZE)
        result.size = qint64(st.stx_size);
    if (st.stx_mask & STATX_BTIME)
        result.birthMSecs = msecsOf(st.stx_btime);
    if (st.stx_mask & STATX_MTIME)
        result.modifiedMSecs = msecsOf(st.stx_mtime);
    return result;
}
