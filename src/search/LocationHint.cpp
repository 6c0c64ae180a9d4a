/*
 * Reads the item's note file for the hint; a missing item or note, a failed load or a note without
 * lines each gives an empty string.
 */
#include "search/LocationHint.h"

#include "base/FileSystemName.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/NoteFile.h"

QString LocationHint(const QString &itemPath)
{
    if (itemPath.isEmpty() || !FsExists(itemPath))
        return QString();
    const QString notePath = GetItemTextFileName(itemPath);
    if (!FsExists(notePath))
        return QString();
    TNoteFile note;
    if (!note.load(notePath) || note.lines().isEmpty())
        return QString();
    return note.hasLocation() ? note.location() : QStringLiteral("[no location]");
}
