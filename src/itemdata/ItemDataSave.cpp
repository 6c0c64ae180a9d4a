// Reading and writing an item's data as a value (declared in ItemDataStore.h).

#include "base/FileSystemName.h"
#include "base/TextFileCodec.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/ItemImageFile.h"

namespace
{

// How many lines of a note another window saved a question shows.
constexpr int kLinesShownOnDisk = 8;

// A text that holds characters no note is typed with (a NUL, most control
// characters): a binary file or UTF-16 without a byte-order mark.
bool LooksBinary(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1a)
            return true;
    }
    return false;
}

void readNote(TItemData &data)
{
    if (!FsExists(data.notePath))
        return;
    TNoteFile &note = data.noteAsRead;
    if (!note.load(data.notePath))
        data.noteLock = TItemData::NoteLock::Unreadable;
    else if (LooksBinary(JoinTextLines(note.lines())))
        data.noteLock = TItemData::NoteLock::NotText;
    else if (FsIsLinkOfAnotherUser(data.notePath))
        data.noteLock = TItemData::NoteLock::LinkOfAnotherUser;
    data.note = note.noteText();
    data.location = note.location();
}

TItemDataOutcome outcome(TItemDataOutcome::Kind kind, const QString &path, const QString &reason = QString())
{
    TItemDataOutcome result;
    result.kind = kind;
    result.path = path;
    result.reason = reason;
    return result;
}

TItemDataOutcome noteChangedOnDisk(const QString &path)
{
    TItemDataOutcome result = outcome(TItemDataOutcome::ChangedOnDisk, path);
    TNoteFile onDisk;
    if (FsExists(path) && onDisk.load(path))
        result.linesOnDisk = onDisk.lines().mid(0, kLinesShownOnDisk);
    else if (!FsExists(path))
        result.goneFromDisk = true;
    return result;
}

// The note file as the value would be written: in the encoding it was read in.
TNoteFile noteToWrite(const TItemData &data)
{
    TNoteFile note = data.noteAsRead;
    note.setNoteText(data.note);
    if (data.location.isEmpty() || data.locationFromList)
        note.clearLocation();
    // The location read keeps its line as read; any other gets a line of its own.
    if (!data.location.isEmpty())
        note.setLocation(data.location);
    return note;
}

bool isEmptyPicture(const QImage &picture)
{
    return picture.isNull() || picture.width() <= 0 || picture.height() <= 0;
}

QByteArray encodeForItem(const QImage &picture, const PictureMetadata &metadata, QString *error,
                         QString *metadataLeftOut)
{
    return EncodeItemImage(picture, ItemImageQuality, error, metadata, metadataLeftOut);
}

} // namespace

bool LoadItemData(const QString &itemPath, TItemData &data)
{
    data = TItemData();
    if (!FsMakePath(GetItemDataFolder(itemPath)))
        return false;
    data.notePath = GetItemTextFileName(itemPath);
    // Taken before the file is read: a write in between shows at the save.
    data.noteStamp = FileStampOf(data.notePath);
    readNote(data);
    data.picturePath = GetItemImageFileName(itemPath);
    data.pictureStamp = FileStampOf(data.picturePath);
    return true;
}

TItemDataOutcome SaveItemNote(TItemData &data, const TItemDataConsent &consent)
{
    const QString &path = data.notePath;
    if (data.noteLock != TItemData::NoteLock::None || path.isEmpty())
        return outcome(TItemDataOutcome::NothingToSave, path);
    const bool changedOnDisk = FileStampOf(path) != data.noteStamp;
    if (changedOnDisk && !data.noteChanged)
        return outcome(TItemDataOutcome::NothingToSave, path); // nothing of ours to add to theirs
    if (changedOnDisk && !consent.replaceChangedOnDisk)
        return noteChangedOnDisk(path);
    TNoteFile note = noteToWrite(data);
    if (JoinTextLines(note.lines()).trimmed().isEmpty()) {
        // Nothing to keep, not even a location: kept as no file at all.
        if (FsExists(path) && !FsRemove(path))
            return outcome(TItemDataOutcome::CouldNotRemove, path);
    } else if (!note.save(path)) {
        // Written in one piece over the old file: on failure the old note and its location stay.
        return outcome(TItemDataOutcome::CouldNotWrite, path, note.errorString());
    }
    data.noteAsRead = note;
    data.noteStamp = FileStampOf(path);
    data.noteChanged = false;
    return outcome(TItemDataOutcome::Saved, path);
}

TItemDataOutcome SaveItemPicture(TItemData &data, const TItemDataConsent &consent,
                                 const TItemPictureEncoder &encode)
{
    const QString &path = data.picturePath;
    if (path.isEmpty())
        return outcome(TItemDataOutcome::NothingToSave, path);
    // Another window saved a picture for this item meanwhile: kept unless this one was changed too.
    const bool changedOnDisk = FileStampOf(path) != data.pictureStamp;
    if (changedOnDisk && !data.pictureChanged)
        return outcome(TItemDataOutcome::NothingToSave, path);
    if (changedOnDisk && !consent.replaceChangedOnDisk)
        return outcome(TItemDataOutcome::ChangedOnDisk, path);

    TItemDataOutcome result = outcome(TItemDataOutcome::NothingToSave, path);
    if (isEmptyPicture(data.picture)) {
        // A picture that could not be shown is deleted only when the user cleared it.
        if ((data.pictureChanged || !data.pictureUnreadable) && FsExists(path))
            result.kind = FsRemove(path) ? TItemDataOutcome::Saved : TItemDataOutcome::CouldNotRemove;
    } else if (data.pictureChanged) {
        // The question is the one for a file that was there when read; a changed one was asked about.
        if (FsExists(path) && !changedOnDisk && consent.existingPicture == TItemDataConsent::Existing::Ask)
            return outcome(TItemDataOutcome::WouldReplace, path);
        if (changedOnDisk || !FsExists(path) ||
            consent.existingPicture == TItemDataConsent::Existing::Replace) {
            // Encoded completely before the file is touched. The photo's camera data goes with it.
            QString error;
            const QByteArray bytes = (encode ? encode : TItemPictureEncoder(encodeForItem))(
                data.picture, data.pictureMetadata, &error, &result.metadataLeftOut);
            if (bytes.isEmpty() || !WriteItemImageBytes(path, bytes, &error))
                return outcome(TItemDataOutcome::CouldNotWrite, path, error);
            result.kind = TItemDataOutcome::Saved;
            data.pictureUnreadable = false;
        }
    }
    data.pictureStamp = FileStampOf(path);
    data.pictureChanged = false;
    return result;
}
