#include "search/LocationHint.h"

#include "itemdata/ItemDataStore.h"
#include "itemdata/NoteFile.h"

#include <QFileInfo>

QString LocationHint(const QString &itemPath)
{
    if (itemPath.isEmpty() || !QFileInfo::exists(itemPath))
        return QString();
    const QString notePath = GetItemTextFileName(itemPath);
    if (!QFileInfo::exists(notePath))
        return QString();
    TNoteFile note;
    if (!note.load(notePath) || note.lines().isEmpty())
        return QString();
    return note.hasLocation() ? note.location() : QStringLiteral("[no location]");
}
