#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempTree::TempTree() = default;

QString TempTree::file(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QString TempTree::write(const QString &relative, const QByteArray &contents, const QDateTime &modified)
{
    const QString full = file(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(contents);
        f.flush(); // a later flush would stamp the file with the current time again
        if (modified.isValid())
            f.setFileTime(modified, QFileDevice::FileModificationTime);
        f.close();
    }
    return full;
}

QString TempTree::mkdir(const QString &relative)
{
    const QString full = file(relative);
    QDir().mkpath(full);
    return full;
}

QByteArray TempTree::contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
