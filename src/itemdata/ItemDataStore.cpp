/*
 * Works out the paths of an item's note and image and renames, deletes or cleans up its data
 * files. Each call builds a new index from the disk, so it sees the folder as it is at that moment
 * and nothing is kept between calls. Renaming and deleting share one rule for which files belong
 * to an item, while the clean-up tests each data file against the items still present.
 */
#include "itemdata/ItemDataStore.h"

#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "base/Prompter.h"
#include "base/SafeRename.h"
#include "base/TextHelpers.h"
#include "base/Trash.h"
#include "itemdata/FileNameList.h"
#include "itemdata/ItemDataFolderIndex.h"
#include "itemdata/NoteFile.h"

namespace
{

// The data files of an item whose base is longer ('photo.2019.txt' for the
// item 'photo.jpg') are left alone while an item with that longer base still
// exists: they are its data, not ours.
QStringList ownedDataFiles(const QString &itemPath, const TItemDataFolderIndex &index)
{
    // For the item photo.jpg the candidates may be photo.txt and photo.2019.txt. The first has the
    // item's own base and is taken at once; the second is taken only if no file matches
    // photo.2019.* among the items.
    const QString base = BaseNameOf(itemPath);
    const QStringList candidates = index.dataFilesOf(FileNameOf(itemPath));
    QStringList owned;
    TFileNameList items;
    bool itemsListed = false;
    for (const QString &name : candidates) {
        const QString ownBase = BaseNameOf(name);
        if (AsciiUpper(ownBase) != AsciiUpper(base)) {
            // The item folder is listed at the first differing base only, so the usual case needs
            // no second listing.
            if (!itemsListed) {
                // A bare file name has no folder part, and TFileNameList lists nothing for an
                // empty one. Without the '.', files of other items would seem to have no owner and
                // be taken.
                items =
                    TFileNameList(FolderOf(itemPath).isEmpty() ? QStringLiteral(".") : FolderOf(itemPath));
                itemsListed = true;
            }
            if (items.anyMatchesBase(ownBase))
                continue;
        }
        owned.append(name);
    }
    return owned;
}

QString extensionOf(const QString &name)
{
    // Keeps the dot, so the result can be appended to a new base: 'photo.txt' gives '.txt'.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

QString GetItemDataFolder(const QString &itemPath)
{
    return FindItemDataFolder(FolderOf(itemPath));
}

// Without a note on disk this is the path where one would be created, so a result does not mean
// that the file exists.
QString GetItemTextFileName(const QString &itemPath)
{
    const TItemDataFolderIndex index(FolderOf(itemPath));
    const QString found = index.noteFileOf(FileNameOf(itemPath));
    return JoinPath(index.dataFolder(),
                    found.isEmpty() ? BaseNameOf(itemPath) + QStringLiteral(".txt") : found);
}

QString GetItemImageFileName(const QString &itemPath)
{
    const TItemDataFolderIndex index(FolderOf(itemPath));
    const QString found = index.imageFileOf(FileNameOf(itemPath));
    return JoinPath(index.dataFolder(),
                    found.isEmpty() ? BaseNameOf(itemPath) + QStringLiteral(".jpg") : found);
}

// Reads the whole data folder on each call; to ask about many items of one folder, keep one
// TItemDataFolderIndex instead.
bool ItemHasData(const QString &folder, const QString &name)
{
    return TItemDataFolderIndex(folder).hasData(name);
}

bool ItemHasImage(const QString &folder, const QString &name)
{
    return TItemDataFolderIndex(folder).hasImage(name);
}

bool ItemHasText(const QString &itemPath)
{
    return TItemDataFolderIndex(FolderOf(itemPath)).hasText(FileNameOf(itemPath));
}

bool ReadItemLocation(const QString &itemPath, QString &location)
{
    // Cleared first, so every false return leaves location empty.
    location.clear();
    if (!FsExists(itemPath) || !FsIsDir(GetItemDataFolder(itemPath)))
        return false;
    const QString noteFile = GetItemTextFileName(itemPath);
    if (!FsIsFile(noteFile))
        return false;
    TNoteFile note;
    if (!note.load(noteFile) || !note.hasLocation())
        return false;
    location = note.location();
    return true;
}

void RenameItemData(const QString &oldItemPath, const QString &newName)
{
    const TItemDataFolderIndex index(FolderOf(oldItemPath));
    const QString newBase = BaseNameOf(newName);
    for (const QString &name : ownedDataFiles(oldItemPath, index)) {
        // Only the base changes and the extension keeps its spelling: when photo.jpg becomes
        // holiday.jpg, Photo.TXT becomes holiday.TXT.
        const QString target = newBase + extensionOf(name);
        if (target == name)
            continue;
        // A move never replaces an existing file; a failed one is skipped.
        RenameFileNoReplace(JoinPath(index.dataFolder(), name), JoinPath(index.dataFolder(), target));
    }
}

void DeleteItemData(const QString &itemPath, Prompter &prompter, bool toTrash)
{
    const TItemDataFolderIndex index(FolderOf(itemPath));
    for (const QString &name : ownedDataFiles(itemPath, index)) {
        const QString path = JoinPath(index.dataFolder(), name);
        // A failure is reported and the loop goes on with the remaining files.
        if (!(toTrash ? MoveToTrash(path) : FsRemove(path)))
            prompter.ShowInfoMessage(QStringLiteral("Could not delete file"), FsDisplay(path));
    }
}

// itemPath only tells which folder to clean; the whole folder is covered, not just this item.
int CleanUpOrphanData(const QString &itemPath, Prompter &prompter)
{
    if (!prompter.AskYesNo(
            QStringLiteral("Are you sure you want to delete all orphan data files for the folder of the "
                           "currently selected file?"),
            QStringLiteral("This will only affect associated data files, if any, and not the listed files.")))
        return 0;

    const QString folder = FolderOf(itemPath);
    const TItemDataFolderIndex index(folder);
    // With an empty list of items every data file would count as an orphan and be deleted, hence
    // the '.' for an empty folder.
    const TFileNameList items(folder.isEmpty() ? QStringLiteral(".") : folder);
    int count = 0;
    // The names come from the list made above, so deleting files does not disturb the loop.
    for (const QString &name : index.fileNames()) {
        // notes.txt is kept as long as any item matches notes.*, such as notes.pdf or a plain
        // notes.
        if (items.anyMatchesBase(BaseNameOf(name)))
            continue;
        if (FsRemove(JoinPath(index.dataFolder(), name)))
            ++count;
    }

    if (count == 0) {
        prompter.ShowInfoMessage(QStringLiteral("No orphan data files were found."));
    } else {
        const QString text = QString::number(count) + QStringLiteral(" orphan data file") +
                             (count == 1 ? QString() : QStringLiteral("s")) +
                             QStringLiteral(" have been deleted");
        prompter.ShowInfoMessage(text, QString(), QStringLiteral("Data file clean-up"));
    }
    return count;
}
