/*
 * Mounts a size-limited tmpfs over a temporary folder and uses up its space, so that later writes
 * there fail. The constructor ends either mounted or with a reason, and filling and unmounting
 * both depend on that outcome. The filler file is left in place, which keeps the space taken until
 * the unmount.
 */
#include "FullFileSystem.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

FullFileSystem::FullFileSystem(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder to mount on");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_reason = QStringLiteral("cannot mount a small tmpfs here (%1)").arg(qt_error_string(errno));
        return;
    }
    m_mounted = true;
}

FullFileSystem::~FullFileSystem()
{
    // This body runs before m_dir is destroyed, so the mount is detached before the temporary
    // folder is removed.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool FullFileSystem::fill()
{
    if (!m_mounted)
        return false;
    const QByteArray filler = QFile::encodeName(m_dir.path() + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    // Big blocks first, then single bytes for what is left of the last page.
    for (const qsizetype size : {block.size(), qsizetype(1)})
        while (::write(fd, block.constData(), size_t(size)) > 0) {
        }
    // Both loops end on a failed write, so errno has to be read before close() can change it.
    const bool full = errno == ENOSPC;
    ::close(fd);
    struct statvfs stats = {};
    return full && ::statvfs(filler.constData(), &stats) == 0 && stats.f_bavail == 0;
}
