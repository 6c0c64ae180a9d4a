#include "base/DesktopEntry.h"

#include "base/PathHelpers.h"

#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace
{
QString desktopIdFor(const QString &mimeType)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(3000) || query.exitCode() != 0)
        return QString();
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}
} // namespace

QString ProgramOfDesktopEntry(const QByteArray &contents)
{
    bool inEntry = false;
    for (const QByteArray &raw : contents.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.startsWith("Exec=")) {
            const QStringList words = QProcess::splitCommand(QString::fromUtf8(line.mid(5)));
            return words.isEmpty() ? QString() : words.constFirst();
        }
    }
    return QString();
}

QString DefaultProgramForFile(const QString &file)
{
    const QString mimeType = QMimeDatabase().mimeTypeForFile(file).name();
    const QString id = desktopIdFor(mimeType);
    if (id.isEmpty())
        return QString();
    const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (entry.isEmpty())
        return QString();
    QFile f(entry);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString program = ProgramOfDesktopEntry(f.read(256 * 1024));
    if (program.isEmpty())
        return QString();
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}
