#pragma once

#include <QString>

// The desktop's trash, by GIO's implementation of the freedesktop rules: the
// user's own trash (created, mode 0700, when missing) for files on the home
// file system, else $topdir/.Trash/$uid or $topdir/.Trash-$uid; system mounts
// such as tmpfs have none. Names are taken as their bytes.

// Whether the file can go to a trash; where it cannot, a delete is for good.
bool HasTrashFor(const QString &path);
// Moves the file to its trash. False, with the reason, when it stays where it is.
bool MoveToTrash(const QString &path, QString *error = nullptr);
