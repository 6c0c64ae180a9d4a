#include "itemdata/FileNameList.h"

#include "app/TextHelpers.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>

namespace {

QString foldedPattern(const QString &base)
{
    return AsciiUpper(base) + QLatin1Char('.');
}

} // namespace

TFileNameList::TFileNameList(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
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

bool TFileNameList::MatchesBase(const QString &name, const QString &base)
{
    return AsciiUpper(name).startsWith(foldedPattern(base));
}

qsizetype TFileNameList::firstWithPrefix(const QString &foldedPrefix) const
{
    // Names sharing a prefix sort together, right after the prefix itself.
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), foldedPrefix,
                                     [](const Entry &e, const QString &key) { return e.folded < key; });
    return it - m_entries.cbegin();
}

bool TFileNameList::anyMatchesBase(const QString &base) const
{
    if (m_entries.isEmpty())
        return false;
    const QString prefix = foldedPattern(base);
    const qsizetype i = firstWithPrefix(prefix);
    return i < m_entries.size() && m_entries.at(i).folded.startsWith(prefix);
}

QStringList TFileNameList::matchesOfBase(const QString &base) const
{
    QStringList result;
    const QString prefix = foldedPattern(base);
    for (qsizetype i = firstWithPrefix(prefix); i < m_entries.size() && m_entries.at(i).folded.startsWith(prefix); ++i)
        result.append(m_entries.at(i).name);
    return result;
}

QStringList TFileNameList::names() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        result.append(e.name);
    return result;
}
