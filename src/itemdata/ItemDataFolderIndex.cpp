#include "itemdata/ItemDataFolderIndex.h"

#include "app/PathHelpers.h"
#include "app/TextHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

QString dataPattern(const QString &itemBase)
{
    return AsciiUpper(itemBase) + QLatin1Char('.');
}

} // namespace

QString FindItemDataFolder(const QString &folder)
{
    const QString exact = JoinPath(folder, ItemDataFolderName());
    if (QFileInfo(exact).isDir())
        return exact;
    // Without a name filter QDir would stat every entry of a big folder; the
    // filter is tried on names first and ignores case.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder, ItemDataFolderName(),
             QDir::Name, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QStringList found = dir.entryList();
    for (const QString &name : found)
        if (AsciiUpper(name) == AsciiUpper(ItemDataFolderName()))
            return JoinPath(folder, name);
    return exact;
}

TItemDataFolderIndex::TItemDataFolderIndex(const QString &folder)
    : m_dataFolder(FindItemDataFolder(folder))
{
    list();
}

TItemDataFolderIndex::TItemDataFolderIndex(const QString &folder, const QString &dataFolderName)
    : m_dataFolder(JoinPath(folder, dataFolderName.isEmpty() ? ItemDataFolderName() : dataFolderName))
{
    if (!dataFolderName.isEmpty())
        list();
}

void TItemDataFolderIndex::list()
{
    QDirIterator it(m_dataFolder, QDir::Files | QDir::Hidden | QDir::System);
    m_exists = QFileInfo(m_dataFolder).isDir();
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        m_entries.append(Entry{AsciiUpper(name), name});
        m_names.insert(name);
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return a.folded < b.folded || (a.folded == b.folded && a.name < b.name);
    });
}

qsizetype TItemDataFolderIndex::lowerBound(const QString &foldedPrefix) const
{
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), foldedPrefix,
                                     [](const Entry &e, const QString &key) { return e.folded < key; });
    return it - m_entries.cbegin();
}

bool TItemDataFolderIndex::MatchesItemBase(const QString &fileName, const QString &itemBase)
{
    return AsciiUpper(fileName).startsWith(dataPattern(itemBase));
}

bool TItemDataFolderIndex::hasData(const QString &fileName) const
{
    if (m_entries.isEmpty())
        return false;
    const QString prefix = dataPattern(BaseNameOf(fileName));
    const qsizetype i = lowerBound(prefix);
    return i < m_entries.size() && m_entries.at(i).folded.startsWith(prefix);
}

bool TItemDataFolderIndex::hasText(const QString &fileName) const
{
    return m_names.contains(BaseNameOf(fileName) + QStringLiteral(".txt"));
}

bool TItemDataFolderIndex::hasImage(const QString &fileName) const
{
    return m_names.contains(BaseNameOf(fileName) + QStringLiteral(".jpg"));
}

QStringList TItemDataFolderIndex::dataFilesOf(const QString &fileName) const
{
    QStringList result;
    const QString prefix = dataPattern(BaseNameOf(fileName));
    for (qsizetype i = lowerBound(prefix); i < m_entries.size() && m_entries.at(i).folded.startsWith(prefix); ++i)
        result.append(m_entries.at(i).name);
    return result;
}

QStringList TItemDataFolderIndex::fileNames() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        result.append(e.name);
    return result;
}
