#include "itemdata/ItemDataFolderIndex.h"

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"

#include <QDir>
#include <QFileInfo>

QString FindItemDataFolder(const QString &folder)
{
    const QString exact = JoinPath(folder, ItemDataFolderName());
    if (QFileInfo(exact).isDir())
        return exact;
    // The name filter ignores case and is tried on each name before anything else.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder, ItemDataFolderName(), QDir::Name,
                   QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString wanted = AsciiUpper(ItemDataFolderName());
    for (const QString &name : dir.entryList())
        if (AsciiUpper(name) == wanted)
            return JoinPath(folder, name);
    return exact;
}

TItemDataFolderIndex::TItemDataFolderIndex(const QString &folder)
    : m_dataFolder(FindItemDataFolder(folder)), m_exists(QFileInfo(m_dataFolder).isDir()),
      m_files(m_exists ? m_dataFolder : QString())
{
}

TItemDataFolderIndex::TItemDataFolderIndex(const QString &folder, const QString &dataFolderName)
    : m_dataFolder(JoinPath(folder, dataFolderName.isEmpty() ? ItemDataFolderName() : dataFolderName)),
      m_exists(!dataFolderName.isEmpty() && QFileInfo(m_dataFolder).isDir()),
      m_files(m_exists ? m_dataFolder : QString())
{
}

bool TItemDataFolderIndex::hasData(const QString &fileName) const
{
    return m_files.anyMatchesBase(BaseNameOf(fileName));
}

bool TItemDataFolderIndex::hasText(const QString &fileName) const
{
    return m_files.contains(BaseNameOf(fileName) + QStringLiteral(".txt"));
}

bool TItemDataFolderIndex::hasImage(const QString &fileName) const
{
    return m_files.contains(BaseNameOf(fileName) + QStringLiteral(".jpg"));
}

QStringList TItemDataFolderIndex::dataFilesOf(const QString &fileName) const
{
    return m_files.matchesOfBase(BaseNameOf(fileName));
}
