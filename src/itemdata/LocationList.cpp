#include "itemdata/LocationList.h"

#include "base/AtomicFile.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TextFileCodec.h"
#include "itemdata/NoteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList DefaultLocations()
{
    return {NoLocationName(), QStringLiteral("Bedroom"), QStringLiteral("Garage"), QStringLiteral("Kitchen"),
            QStringLiteral("Shed")};
}

QString LocationListFileName()
{
    const QString folder = SettingsFolder();
    // Never a bare name, which would be looked up in the working folder.
    return folder.isEmpty() ? QString() : JoinPath(folder, QStringLiteral("locations.txt"));
}

QStringList LoadLocationList(const QString &path)
{
    QStringList list;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = SplitTextLines(DecodeTextFile(file.readAll()).text);
        for (const QString &line : lines) {
            // Names are compared with the trimmed names read from location
            // lines; a blank line names nothing a note could hold.
            const QString name = TNoteFile::TrimName(line);
            if (!name.isEmpty())
                list.append(name);
        }
    }
    if (!list.isEmpty() && list.first() != NoLocationName())
        list.prepend(NoLocationName());
    return list;
}

bool SaveLocationList(const QString &path, const QStringList &names, QString *error)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("The folder cannot be created.");
        return false;
    }
    TTextFileFormat format;
    const QByteArray bytes = EncodeTextFile(names.join(QLatin1Char('\n')) + QLatin1Char('\n'), format);
    return WriteFileAtomically(path, bytes, error);
}
