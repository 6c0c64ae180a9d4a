#include "search/tfileinfotype.h"

#include "base/FileSystemName.h"
#include "base/PathHelpers.h"

QString HitPath(const tfileinfotype &hit)
{
    if (hit.filepathbytes.isEmpty() && hit.filenamebytes.isEmpty())
        return JoinPath(hit.filepath, hit.filename);
    return FsDecode(HitPathBytes(hit));
}

QByteArray HitPathBytes(const tfileinfotype &hit)
{
    if (hit.filepathbytes.isEmpty() && hit.filenamebytes.isEmpty())
        return FsEncode(JoinPath(hit.filepath, hit.filename));
    QByteArray folder = hit.filepathbytes.isEmpty() ? FsEncode(hit.filepath) : hit.filepathbytes;
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + (hit.filenamebytes.isEmpty() ? hit.filename.toUtf8() : hit.filenamebytes);
}

QString HitFileName(const tfileinfotype &hit)
{
    return hit.filenamebytes.isEmpty() ? hit.filename : FsDecode(hit.filenamebytes);
}
