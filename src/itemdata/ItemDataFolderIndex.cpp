/*
 * Finds a folder's data folder, lists its files once and answers every later question from that
 * list without going back to the disk. Item names are cut to their base before each look-up, so
 * photo.jpg and photo.png share the same data.
 */
#include "itemdata/ItemDataFolderIndex.h"

#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "base/TextHelpers.h"

QString FindItemDataFolder(const QString &folder)
{
    const QString exact = JoinPath(folder, ItemDataFolderName());
    if (FsIsDir(exact))
        return exact;
    QStringList names = FsFolderNames(folder);
    // Sorted so that the same folder is chosen each time when several differ only in case.
    names.sort();
    const QString wanted = AsciiUpper(ItemDataFolderName());
    for (const QString &name : std::as_const(names))
        if (AsciiUpper(name) == wanted)
            return JoinPath(folder, name);
    return exact;
}

// The members depend on each other in their declared order: the path, then whether it exists, then
// its files. Reordering them in the class would break this.
TItemDataFolderIndex::TItemDataFolderIndex(const QString &folder)
    : m_dataFolder(FindItemDataFolder(folder)), m_exists(FsIsDir(m_dataFolder)),
      m_files(m_exists ? m_dataFolder : QString())
{
}

// An empty dataFolderName still yields the default path, but the index stays empty and the disk is
// not asked.
TItemDataFolderIndex::TItemDataFolderIndex(const QString &folder, const QString &dataFolderName)
    : m_dataFolder(JoinPath(folder, dataFolderName.isEmpty() ? ItemDataFolderName() : dataFolderName)),
      m_exists(!dataFolderName.isEmpty() && FsIsDir(m_dataFolder)),
      m_files(m_exists ? m_dataFolder : QString())
{
}

bool TItemDataFolderIndex::hasData(const QString &fileName) const
{
    return m_files.anyMatchesBase(BaseNameOf(fileName));
}

bool TItemDataFolderIndex::hasText(const QString &fileName) const
{
    return !noteFileOf(fileName).isEmpty();
}

bool TItemDataFolderIndex::hasImage(const QString &fileName) const
{
    return !imageFileOf(fileName).isEmpty();
}

// Gives the spelling on disk: for photo.jpg this may be Photo.TXT.
QString TItemDataFolderIndex::noteFileOf(const QString &fileName) const
{
    return m_files.find(BaseNameOf(fileName) + QStringLiteral(".txt"));
}

QString TItemDataFolderIndex::imageFileOf(const QString &fileName) const
{
    return m_files.find(BaseNameOf(fileName) + QStringLiteral(".jpg"));
}

QStringList TItemDataFolderIndex::dataFilesOf(const QString &fileName) const
{
    return m_files.matchesOfBase(BaseNameOf(fileName));
}
