#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The file's creation (birth) time in local time; where the file system keeps
// none, its last-modified time. Throws NembrelError when the file's attributes
// cannot be read.
QDateTime GetFileCreationTime(const QString &path);

// Milliseconds since the epoch (UTC) of a file named relative to an open
// folder; symbolic links are followed. byCreationTime asks for the birth time,
// falling back to the last-modified time. False when the file cannot be read.
bool ReadFileTimeAt(int dirFd, const char *name, bool byCreationTime, qint64 *msecs);

// The instant as the UTC date-time kept in hit records.
QDateTime HitDateTimeFromMSecs(qint64 msecs);
