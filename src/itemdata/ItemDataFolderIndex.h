#pragma once

#include "itemdata/FileNameList.h"

#include <QString>
#include <QStringList>

// The name of the side folder that holds the data of a folder's items.
inline QString ItemDataFolderName()
{
    return QStringLiteral("___itemdata___");
}

// Full path of the data folder inside the given folder: an existing one whose
// name differs only in ASCII case is used (folders copied from a file system
// that ignores case), else the folder joined with ___itemdata___.
QString FindItemDataFolder(const QString &folder);

// The files of one folder's data folder, listed once, answering for the items
// of that folder whether they carry data, a note and an image.
//
// Data files of an item are the files whose name matches base + ".*" without
// regard to ASCII case (base: the item's name without its last extension; the
// matching is TFileNameList's). The note is base + ".txt", the image
// base + ".jpg": the file of exactly that name, else one whose name differs
// only in ASCII case, so that the mark, the dialog and the store always mean
// the same file. Names are compared as their bytes. Folders never count,
// hidden and special files do.
//
// Uses QtCore only and is immutable after construction, so one index may be
// built and queried from a worker thread.
class TItemDataFolderIndex
{
public:
    // folder: the folder that holds the items (with or without a trailing separator).
    explicit TItemDataFolderIndex(const QString &folder);
    // For callers that have already listed the folder: dataFolderName is the
    // name of its data folder as found there, empty when it has none.
    TItemDataFolderIndex(const QString &folder, const QString &dataFolderName);

    // Full path of the data folder (which need not exist).
    QString dataFolder() const { return m_dataFolder; }
    bool dataFolderExists() const { return m_exists; }
    bool isEmpty() const { return m_files.isEmpty(); }

    bool hasData(const QString &fileName) const;
    bool hasText(const QString &fileName) const;
    bool hasImage(const QString &fileName) const;
    // The name on disk of the item's note or image; empty when it has none.
    QString noteFileOf(const QString &fileName) const;
    QString imageFileOf(const QString &fileName) const;
    // Names of the item's data files as they are on disk, in ASCII-case-blind name order.
    QStringList dataFilesOf(const QString &fileName) const;
    // Names of all files in the data folder.
    QStringList fileNames() const { return m_files.names(); }
    const TFileNameList &files() const { return m_files; }

private:
    QString m_dataFolder;
    bool m_exists = false;
    TFileNameList m_files;
};
