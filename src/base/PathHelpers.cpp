/*
 * Cuts and joins paths as plain strings around their last separator; just the search for an unused
 * name and the file reader at the end touch the disk.
 */
#include "base/PathHelpers.h"

#include "base/NembrelError.h"
#include "base/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
const QChar kSeparator = QDir::separator();
}

QString AddTrailingSeparator(const QString &path)
{
    // An empty folder stays empty, so that joining it with "a.txt" gives "a.txt" and not "/a.txt"
    // in the root.
    if (path.isEmpty() || path.endsWith(kSeparator))
        return path;
    return path + kSeparator;
}

QString JoinPath(const QString &folder, const QString &name)
{
    return AddTrailingSeparator(folder) + name;
}

QString FileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

QString FolderOf(const QString &path)
{
    const qsizetype sep = path.lastIndexOf(kSeparator);
    return sep < 0 ? QString() : path.left(sep + 1);
}

QString BaseNameOf(const QString &path)
{
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "archive.tar.gz" gives "archive.tar"; a name without a full stop comes back whole.
    return dot < 0 ? name : name.left(dot);
}

int LastDotPosition(const QString &text)
{
    return int(text.lastIndexOf(QLatin1Char('.')) + 1);
}

QString MakeUniqueFileName(const QString &path, const QString &insert, int width, bool beforeExtension,
                           qint64 firstNumber)
{
    const qsizetype nameStart = path.lastIndexOf(kSeparator) + 1;
    // The first full stop of the name, so "a.tar.gz" gets its tag before ".tar.gz"; starting at
    // nameStart skips full stops in folder names.
    const qsizetype dot = path.indexOf(QLatin1Char('.'), nameStart);
    const bool splitAtDot = beforeExtension && dot >= 0;
    qint64 number = firstNumber;
    for (;;) {
        const QString tag = insert + QLatin1Char('_') + PadNumber(number, width);
        const QString candidate = splitAtDot ? path.left(dot) + tag + path.mid(dot) : path + tag;
        if (!QFileInfo::exists(candidate))
            return candidate;
        ++number;
    }
}

QByteArray ReadFileToBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw NembrelError(QStringLiteral("Could not open file %1\n%2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll returns what it got even after a failure, so only error() tells a partial read from
    // the whole file.
    if (file.error() != QFileDevice::NoError)
        throw NembrelError(QStringLiteral("Could not read file %1\n%2").arg(path, file.errorString()));
    return bytes;
}
