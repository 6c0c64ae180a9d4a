#pragma once

#include "base/UnsavedWork.h"

#include <QString>
#include <QStringList>

#include <vector>

// The folder in which unsaved work waits for the next start:
// $XDG_STATE_HOME/Nembrel/recovery (~/.local/state/Nembrel/recovery), mode 0700.
QString KeptWorkFolder();

// Stores every piece in folder, each as a payload file and a small descriptor
// naming its kind and file, every file written atomically and private. The
// folder is made when missing; a link in its place is replaced, never followed.
// False, with the reason, when the folder cannot be used or a piece could not be
// written (the others are written all the same).
bool KeepUnsavedWork(const QString &folder, const std::vector<UnsavedPiece> &pieces, QString *error);

// One entry of the folder as found at the start.
struct KeptEntry {
    UnsavedPiece piece;
    // Why it cannot be offered (damaged, not a regular file of this user, its
    // file is gone); empty when it can.
    QString problem;
    QString name;      // the entry's name, for the user
    QStringList files; // what to remove once it is answered
};

// The entries kept in folder, oldest first. Nothing is followed: a link, a
// pipe, a file of another user or a folder in the folder is an entry with a
// problem, and so is the folder itself when it is not a folder of this user.
std::vector<KeptEntry> ReadKeptWork(const QString &folder);

// Removes an entry's files (a link itself, not what it names).
void ForgetKeptEntry(const KeptEntry &entry);
