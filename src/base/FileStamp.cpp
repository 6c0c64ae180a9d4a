/*
 * Turns a single lstat result into a FileStamp; an empty path or any lstat failure, not just a
 * missing file, yields the empty stamp.
 */
#include "base/FileStamp.h"

#include "base/FileSystemName.h"

#include <sys/stat.h>

FileStamp FileStampOf(const QString &path)
{
    struct stat st = {};
    FileStamp stamp;
    if (path.isEmpty() || ::lstat(FsEncode(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}
