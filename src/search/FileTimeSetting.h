#pragma once

#include <QDateTime>
#include <QString>

// Which time of a file the set-file-time dialog sets.
enum tchangetimemode { mdcreationtime, mdmodifiedtime, mdlastaccessedtime, mdnone };

// The chosen time of the file in local time; the creation time is the birth
// time, or the last-modified time where the file system keeps none. Invalid
// when the file cannot be read or the mode names no time.
QDateTime ReadFileTimeOf(const QString &path, tchangetimemode mode);

// Why the chosen time can never be set here; empty when it can.
QString TimeCannotBeSetReason(tchangetimemode mode);

// Sets the chosen time (a local date and time) and leaves the other two as
// they are. False when it cannot be set; a creation time can never be set here.
bool SetFileTimeOf(const QString &path, tchangetimemode mode, const QDateTime &when);
