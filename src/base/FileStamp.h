#pragma once

#include <QString>
#include <QtGlobal>

// What tells one version of a file from another without reading it: a file replaced
// (a new inode), rewritten (size, modification time) or touched (change time) gets
// another stamp. A missing file has the empty stamp.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp &) const = default;
};

// The stamp of the entry at path itself (a symbolic link is not followed).
FileStamp FileStampOf(const QString &path);
