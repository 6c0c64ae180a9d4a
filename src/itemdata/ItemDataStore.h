#pragma once

#include <QString>

class Prompter;

// Where an item's associated data lies and the operations on it. An item's
// data lives in the ___itemdata___ folder beside it: the note base + ".txt",
// the image base + ".jpg", where base is the item's name without its last
// extension ('archive.tar.gz' -> 'archive.tar', '.profile' -> '').
// All paths are full native paths.

QString GetItemDataFolder(const QString &itemPath);
QString GetItemTextFileName(const QString &itemPath);
QString GetItemImageFileName(const QString &itemPath);

// folder: the folder that holds the item, with or without a trailing separator.
bool ItemHasData(const QString &folder, const QString &name);
bool ItemHasImage(const QString &folder, const QString &name);
bool ItemHasText(const QString &itemPath);

// True, with the trimmed name, when the last line of the item's note is a location line.
bool ReadItemLocation(const QString &itemPath, QString &location);

// Moves the data files of an item that was renamed (in its folder) from
// oldItemPath to newName; moves that fail are skipped and never replace a file.
void RenameItemData(const QString &oldItemPath, const QString &newName);
// Deletes the data files of the item; each file that cannot be deleted is reported.
// toTrash moves the files to the desktop's trash instead of deleting them for good.
void DeleteItemData(const QString &itemPath, Prompter &prompter, bool toTrash = false);
// After the user agrees, deletes the data files of itemPath's folder whose item
// no longer exists and reports how many; returns that count.
int CleanUpOrphanData(const QString &itemPath, Prompter &prompter);
