#pragma once

#include "base/FileStamp.h"
#include "imaging/pixels/PictureMetadata.h"
#include "itemdata/NoteFile.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// One item's associated data as a value: what the item data window shows and edits, and what
// the store (ItemDataStore.h) reads and writes.
struct TItemData {
    // Why a note file is shown but never written.
    enum class NoteLock {
        None,
        Unreadable,       // the file could not be read
        NotText,          // it holds characters no note is typed with (a binary file, UTF-16 without a mark)
        LinkOfAnotherUser // a save would write to whatever file another user pointed it at
    };

    QString note;     // the note's text, without its location line
    QString location; // the location's name; empty for none
    // Picked from the list of locations: written as the list spells it. Otherwise a location
    // that is the one read keeps its line as it was read ('Loc: attic ').
    bool locationFromList = false;
    QImage picture;                  // null or empty: the item has no picture
    PictureMetadata pictureMetadata; // what the picture's photo carried besides its pixels

    // Changed here since read or saved. A part that was not changed here is not written over
    // what another window saved meanwhile.
    bool noteChanged = false;
    bool pictureChanged = false;

    // Where the files lie and how they were when read, so that a save sees what another window
    // wrote meanwhile and writes the note back in the encoding it was read in.
    QString notePath;
    QString picturePath;
    FileStamp noteStamp;
    FileStamp pictureStamp;
    TNoteFile noteAsRead;
    NoteLock noteLock = NoteLock::None;
    // The picture file exists but could not be shown: only an explicit clear deletes it.
    bool pictureUnreadable = false;
};

// What a save of a part did, or what it needs to be asked first.
struct TItemDataOutcome {
    enum Kind {
        Saved,         // the file holds the value now (an empty note is kept as no file)
        NothingToSave, // unchanged, locked, or left to what another window saved meanwhile
        ChangedOnDisk, // another window saved the file after it was read: ask before replacing it
        WouldReplace,  // a picture file exists that the new picture would replace: ask first
        CouldNotWrite, // the old file stays as it was; reason says why
        CouldNotRemove // the file stays
    };
    Kind kind = NothingToSave;
    QString path;            // the file concerned
    QString reason;          // why writing failed
    QString metadataLeftOut; // the picture was saved without its photo's metadata: why
    // ChangedOnDisk of a note: its first lines as they are now (when they can be read), or that
    // it is gone.
    std::optional<QStringList> linesOnDisk;
    bool goneFromDisk = false;
};

// What the user agreed to after an outcome asked.
struct TItemDataConsent {
    enum class Existing { Ask, Replace, Keep };
    bool replaceChangedOnDisk = false;
    Existing existingPicture = Existing::Ask;
};
