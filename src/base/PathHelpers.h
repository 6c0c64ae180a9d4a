#pragma once

#include <QByteArray>
#include <QString>

// Path helpers. Paths are native (the separator is '/'), positions are 1-based
// where the result is a position, 0 meaning "none".

QString AddTrailingSeparator(const QString &path);
QString JoinPath(const QString &folder, const QString &name);
// The file name of the path with its last extension (from its last full stop) removed.
QString BaseNameOf(const QString &path);
// The file name part of a path (everything after the last separator).
QString FileNameOf(const QString &path);
// The folder part of a path, ending with a separator; empty when there is none.
QString FolderOf(const QString &path);
int LastDotPosition(const QString &text);
QString MakeUniqueFileName(const QString &path, const QString &insert, int width, bool beforeExtension,
                           qint64 firstNumber);
// The whole file; throws NembrelError when it cannot be opened or read.
QByteArray ReadFileToBytes(const QString &path);
