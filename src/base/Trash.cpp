#include "base/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool deviceOf(const QString &path, dev_t *device)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *device = info.st_dev;
    return true;
}

// The nearest folder of the path that exists.
QString existingAncestor(QString path)
{
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

bool isUsableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.isWritable();
}
} // namespace

bool HasTrashFor(const QString &path)
{
    dev_t fileDevice = 0;
    if (!deviceOf(path, &fileDevice))
        return false;
    // The home trash, where the file system is the one the user's data lives on.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    dev_t homeDevice = 0;
    const QString homeTrash = existingAncestor(dataHome + QStringLiteral("/Trash"));
    if (!dataHome.isEmpty() && deviceOf(homeTrash, &homeDevice) && homeDevice == fileDevice &&
        isUsableFolder(homeTrash))
        return true;
    // A trash at the top of the file system: a shared .Trash (sticky, not a link) or the user's own.
    const QString top = QStorageInfo(path).rootPath();
    if (top.isEmpty())
        return false;
    const QString uid = QString::number(::getuid());
    struct stat shared;
    const QByteArray sharedPath = QFile::encodeName(top + QStringLiteral("/.Trash"));
    if (::lstat(sharedPath.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX))
        return true;
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    return QFileInfo::exists(own) ? isUsableFolder(own) : QFileInfo(top).isWritable();
}
