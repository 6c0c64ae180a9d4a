#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QFile;

#include <utility>

// File names on Linux are bytes, not text. A name that is not valid UTF-8
// travels through QString without loss as "escaped" text: each byte that is
// not part of valid UTF-8 becomes one lone surrogate U+DC80 + byte, which no
// valid UTF-8 decodes to. Valid names are plain QStrings, unchanged.

// Lossless: FsEncode(FsDecode(bytes)) == bytes for any bytes.
QString FsDecode(const QByteArray &bytes);
QByteArray FsEncode(const QString &name);
// True when the text holds escaped bytes, i.e. the name is not valid UTF-8.
bool HasEscapedBytes(const QString &name);
// For people: each escaped byte shown as "\xE9", so that names differing only
// there still look different; in such a name a backslash shows doubled.
// A valid name is shown as it is.
QString FsDisplay(const QString &name);
// The name a person typed in FsDisplay's form: "\x80" to "\xFF" and "\\" are
// read back when the text holds any "\x" escape, else the text is the name.
QString FsFromDisplay(const QString &text);
// Where in FsDisplay's text the escaped bytes stand: (start, length) pairs.
QList<std::pair<qsizetype, qsizetype>> FsDisplayedBytes(const QString &name);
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
bool FsIsDir(const QString &path);
// A regular file, or a link to one.
bool FsIsFile(const QString &path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool FsMakePath(const QString &path);
// The whole file; false, with the system's reason, when it cannot be read. Anything but a
// regular file (a pipe, a device, a folder) is refused at once; with maxBytes, so is a larger file.
bool FsReadFile(const QString &path, QByteArray *bytes, QString *error = nullptr, qint64 maxBytes = -1);
// Opens the file for reading by the bytes of its name; false, with the system's
// reason, when it cannot be.
bool FsOpenRead(QFile &file, const QString &path, QString *error = nullptr);
// A symbolic link that another user made: someone who can write into the folder could point it
// at any file of ours, so nothing is ever written through it.
bool FsIsLinkOfAnotherUser(const QString &path);
// The names of a folder's entries that are not folders (links to folders
// neither), hidden and special files included.
QStringList FsFileNames(const QString &folder);
// The names of a folder's subfolders (not links to folders).
QStringList FsFolderNames(const QString &folder);
