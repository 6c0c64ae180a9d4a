/*
 * Carries the main window's settings between a MainSettings value and the settings store, one
 * named key for each field. Nothing is held between calls, so the two functions agree only through
 * their key names and value types: a key changed in one must be changed in the other, or the
 * setting no longer survives a restart. Both must also get the same developerMode.
 */
#include "app/MainSettings.h"

#include "base/TIniSettings.h"

MainSettings ReadMainSettings(TIniSettings &settings, bool developerMode)
{
    // Starts with the defaults of the struct; passing a field as its own fallback keeps those
    // defaults in one place, the header.
    MainSettings v;
    v.folder = settings.readstring(QStringLiteral("Folder"), v.folder);
    v.singleClick = settings.readbool(QStringLiteral("SingleClick"), v.singleClick);
    v.recurse = settings.readbool(QStringLiteral("Recurse"), v.recurse);
    v.searchNotes = settings.readbool(QStringLiteral("SearchNotes"), v.searchNotes);
    v.searchWords = settings.readbool(QStringLiteral("SearchWords"), v.searchWords);
    // Kept as the location's name, not its position, so an edit of the location list does not
    // shift the choice.
    v.searchLocation = settings.readstring(QStringLiteral("SearchLocation"), v.searchLocation);
    v.sortByCreationTime = settings.readbool(QStringLiteral("SortByCreationTime"), v.sortByCreationTime);
    v.lastReadFolder = settings.readstring(QStringLiteral("LastReadFolder"), v.lastReadFolder);
    v.lastReadNumFiles = settings.readinteger(QStringLiteral("LastReadNumFiles"), v.lastReadNumFiles);
    v.enableData = settings.readbool(QStringLiteral("EnableData"), v.enableData);
    v.penWidth = settings.readinteger(QStringLiteral("PenWidth"), v.penWidth);
    // Red is the lowest byte: 255 is pure red, 65280 pure green and 16711680 pure blue.
    v.penColor = settings.readinteger(QStringLiteral("PenColor"), v.penColor);
    // Without developer mode the stored value is not looked at and the field keeps its default,
    // true.
    if (developerMode)
        v.searchEbayArchive = settings.readbool(QStringLiteral("SearchEbayArchive"), v.searchEbayArchive);
    v.folderColumnWidth = settings.readinteger(QStringLiteral("FolderColumnWidth"), v.folderColumnWidth);
    v.preview = settings.readbool(QStringLiteral("Preview"), v.preview);
    v.previewWidth = settings.readinteger(QStringLiteral("PreviewWidth"), v.previewWidth);
    v.hiddenFolders = settings.readbool(QStringLiteral("HiddenFolders"), v.hiddenFolders);
    v.oneFileSystem = settings.readbool(QStringLiteral("OneFileSystem"), v.oneFileSystem);
    // Skipping empty parts makes an empty text an empty list, not a list of one empty name; "a||b"
    // gives "a" and "b".
    v.excludeFolders = settings.readstring(QStringLiteral("LeaveOutFolders"), QString())
                           .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    v.sizeColumn = settings.readbool(QStringLiteral("SizeColumn"), v.sizeColumn);
    v.folderColumnShown = settings.readbool(QStringLiteral("FolderColumnShown"), v.folderColumnShown);
    v.locationColumnShown = settings.readbool(QStringLiteral("LocationColumnShown"), v.locationColumnShown);
    v.noteColumnShown = settings.readbool(QStringLiteral("NoteColumnShown"), v.noteColumnShown);
    return v;
}

void WriteMainSettings(TIniSettings &settings, const MainSettings &v, bool developerMode)
{
    settings.writestring(QStringLiteral("Folder"), v.folder);
    settings.writebool(QStringLiteral("SingleClick"), v.singleClick);
    settings.writebool(QStringLiteral("Recurse"), v.recurse);
    settings.writebool(QStringLiteral("SearchNotes"), v.searchNotes);
    settings.writebool(QStringLiteral("SearchWords"), v.searchWords);
    settings.writestring(QStringLiteral("SearchLocation"), v.searchLocation);
    settings.writebool(QStringLiteral("SortByCreationTime"), v.sortByCreationTime);
    // Written before the two LastRead keys but read after them; this does no harm, since values
    // are found by name, not by position.
    settings.writebool(QStringLiteral("EnableData"), v.enableData);
    settings.writestring(QStringLiteral("LastReadFolder"), v.lastReadFolder);
    settings.writeinteger(QStringLiteral("LastReadNumFiles"), v.lastReadNumFiles);
    settings.writeinteger(QStringLiteral("PenWidth"), v.penWidth);
    settings.writeinteger(QStringLiteral("PenColor"), v.penColor);
    // Skipped outside developer mode, so that the default left in the field by the read does not
    // replace a stored choice.
    if (developerMode)
        settings.writebool(QStringLiteral("SearchEbayArchive"), v.searchEbayArchive);
    settings.writeinteger(QStringLiteral("FolderColumnWidth"), v.folderColumnWidth);
    settings.writebool(QStringLiteral("Preview"), v.preview);
    settings.writeinteger(QStringLiteral("PreviewWidth"), v.previewWidth);
    settings.writebool(QStringLiteral("HiddenFolders"), v.hiddenFolders);
    settings.writebool(QStringLiteral("OneFileSystem"), v.oneFileSystem);
    // The reverse of the split on reading: "a" and "b" become "a|b". An empty list is written too,
    // as an empty text, so that clearing the list replaces the folders stored before.
    settings.writestring(QStringLiteral("LeaveOutFolders"), v.excludeFolders.join(QLatin1Char('|')));
    settings.writebool(QStringLiteral("SizeColumn"), v.sizeColumn);
    settings.writebool(QStringLiteral("FolderColumnShown"), v.folderColumnShown);
    settings.writebool(QStringLiteral("LocationColumnShown"), v.locationColumnShown);
    settings.writebool(QStringLiteral("NoteColumnShown"), v.noteColumnShown);
}
