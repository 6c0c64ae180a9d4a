#pragma once

#include <QStringList>

class QMimeData;

// Clipboard content that file managers paste as copies of the given files:
// text/uri-list plus the GNOME "copied files" list ("copy" and one URL a line).
QMimeData *MakeFileDropMimeData(const QStringList &paths);
// The local files named by clipboard or drop content, in order.
QStringList FilesFromMimeData(const QMimeData *data);
