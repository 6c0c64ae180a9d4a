#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted for one test, to see what writes do when the disk is
// full. Mounting needs the right to mount (root in most containers); where it
// is missing, isMounted() is false and reason() says why. Unmounted at the end.
class FullFileSystem
{
public:
    explicit FullFileSystem(qint64 bytes = 64 * 1024);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }

    // Takes every free block with a filler file; true when nothing is left.
    bool fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};
