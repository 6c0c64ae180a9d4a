/*
 * Builds files and folders below one temporary folder and empties it again on destruction. Paths
 * are made by file(), and write() and mkdir() create missing parent folders first. Removal works
 * on raw directory entries relative to open descriptors, so names are never converted to QString.
 */
#include "TempTree.h"

#include "base/FileSystemName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void removeContents(int folderFd)
{
    std::vector<QByteArray> names;
    // closedir() also closes the descriptor it was given, so it gets a duplicate; folderFd is
    // still needed below.
    if (DIR *dir = ::fdopendir(::dup(folderFd))) {
        while (const dirent *entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    for (const QByteArray &name : names) {
        // Without AT_REMOVEDIR this removes files and symbolic links, the link itself and not its
        // target, but fails for a folder.
        if (::unlinkat(folderFd, name.constData(), 0) == 0)
            continue;
        // A folder: made readable first, as a test may have left it closed.
        ::fchmodat(folderFd, name.constData(), 0700, 0);
        const int sub = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            continue;
        // One descriptor stays open for each level of nesting.
        removeContents(sub);
        ::close(sub);
        ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR);
    }
}

} // namespace

TempTree::TempTree() = default;

TempTree::~TempTree()
{
    if (!m_dir.isValid())
        return;
    const int fd = ::open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Runs before m_dir is destroyed, which then has only the emptied folder left to remove.
    removeContents(fd);
    ::close(fd);
}

QString TempTree::file(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QString TempTree::write(const QString &relative, const QByteArray &contents, const QDateTime &modified)
{
    const QString full = file(relative);
    FsMakePath(QFileInfo(full).absolutePath());
    // Opened by its bytes, so that a name that is not valid UTF-8 is written as it is.
    const int fd = ::open(FsEncode(full).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    QFile f;
    // AutoCloseHandle makes f the owner of fd, so f.close() closes it.
    if (fd >= 0 && f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        f.write(contents);
        f.flush(); // a later flush would stamp the file with the current time again
        if (modified.isValid())
            f.setFileTime(modified, QFileDevice::FileModificationTime);
        f.close();
    }
    // The path is returned even if the file could not be opened.
    return full;
}

QString TempTree::mkdir(const QString &relative)
{
    const QString full = file(relative);
    FsMakePath(full);
    return full;
}

QByteArray TempTree::contents(const QString &path)
{
    QByteArray bytes;
    return FsReadFile(path, &bytes) ? bytes : QByteArray("<missing>");
}
