#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// File names on Linux are bytes, not text. A name that is not valid UTF-8
// travels through QString without loss as "escaped" text: each byte that is
// not part of valid UTF-8 becomes one lone surrogate U+DC80 + byte, which no
// valid UTF-8 decodes to. Valid names are plain QStrings, unchanged.

// Lossless: FsEncode(FsDecode(bytes)) == bytes for any bytes.
QString FsDecode(const QByteArray &bytes);
QByteArray FsEncode(const QString &name);
// True when the text holds escaped bytes, i.e. the name is not valid UTF-8.
bool HasEscapedBytes(const QString &name);
// For people: escaped bytes shown as replacement characters.
QString FsDisplay(const QString &name);
// The file: URL of a path, percent-encoding its bytes, so that the desktop
// reaches the very file whatever its name's encoding.
QUrl LocalFileUrl(const QString &path);
// The path of a file: URL, escaped where its bytes are not valid UTF-8.
QString LocalFileOfUrl(const QUrl &url);
// The path as text to paste elsewhere: itself, or its URL when the name is not valid UTF-8.
QString PathAsText(const QString &path);
// True when the path names an existing entry (a link: when what it leads to exists).
bool FsExists(const QString &path);
// Removes the file; false with errno set when it could not.
bool FsRemove(const QString &path);
