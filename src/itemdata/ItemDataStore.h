#pragma once

#include "itemdata/ItemData.h"

#include <QByteArray>
#include <QString>

#include <functional>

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

// Reading and writing an item's data as a value (ItemData.h). A save says what it did in its
// outcome and asks for nothing: where the outcome wants a question, the caller asks and saves
// again with the answer in the consent.

// Makes the item's data folder when it is missing (opening an item's data does, even when
// nothing is saved afterwards) and reads the note, its location and the files' stamps into data.
// The picture's pixels are not read: the view that shows them reads the file. False, with
// nothing read, when the data folder cannot be made.
bool LoadItemData(const QString &itemPath, TItemData &data);

// Writes the note and its location line in one piece (an empty note without a location is kept
// as no file), unless the note is locked, or was not changed here while another window saved
// it. On Saved, data holds the new stamp and counts as unchanged.
TItemDataOutcome SaveItemNote(TItemData &data, const TItemDataConsent &consent = {});

// Encodes picture as the item's JPEG with its metadata; empty, with the reason in error, when
// it cannot be. metadataLeftOut says why the JPEG went without the metadata.
using TItemPictureEncoder = std::function<QByteArray(const QImage &picture, const PictureMetadata &metadata,
                                                     QString *error, QString *metadataLeftOut)>;
// Writes a changed picture as the item's JPEG, or deletes the file of a cleared one. The picture
// is encoded in full before the file is touched, so a failure leaves the old file as it was.
// Unset, encode is EncodeItemImage at the item quality.
TItemDataOutcome SaveItemPicture(TItemData &data, const TItemDataConsent &consent = {},
                                 const TItemPictureEncoder &encode = {});
