#pragma once

#include <QList>
#include <QSet>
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
// regard to ASCII case (base: the item's name without its last extension);
// the note is base + ".txt", the image base + ".jpg". Folders never count,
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
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool hasData(const QString &fileName) const;
    bool hasText(const QString &fileName) const;
    bool hasImage(const QString &fileName) const;
    // Names of the item's data files as they are on disk, in ASCII-case-blind name order.
    QStringList dataFilesOf(const QString &fileName) const;
    // Names of all files in the data folder.
    QStringList fileNames() const;

    // Whether fileName is one of the data files of an item with the given base.
    static bool MatchesItemBase(const QString &fileName, const QString &itemBase);

private:
    struct Entry {
        QString folded; // ASCII upper case, the sort key
        QString name;
    };

    void list();
    // Index of the first entry whose folded name starts with the folded prefix.
    qsizetype lowerBound(const QString &foldedPrefix) const;

    QString m_dataFolder;
    bool m_exists = false;
    QList<Entry> m_entries;
    QSet<QString> m_names;
};
