/*
 * Lists a folder once into entries sorted by their upper-cased name, with a set of the exact names
 * beside them. Look-ups by base or without regard to case are binary searches that then walk the
 * run of matching entries. The searches rely on the sort order, so the keys must be folded in the
 * same way when listing and when searching.
 */
#include "itemdata/FileNameList.h"

#include "base/FileSystemName.h"
#include "base/TextHelpers.h"

#include <algorithm>

TFileNameList::TFileNameList(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // Listed by their bytes: names that differ only in bytes that are not text stay apart.
    for (const QString &name : FsFileNames(folder)) {
        m_entries.append(Entry{AsciiUpper(name), name});
        m_names.insert(name);
    }
    // Names with equal keys are ordered by their real spelling, which makes find() repeatable:
    // with Note.txt and note.txt listed, a search for NOTE.txt gives Note.txt.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return a.folded < b.folded || (a.folded == b.folded && a.name < b.name);
    });
}

// The dot is part of the test: base 'report' matches 'report.txt' and 'report.2019.txt' but not
// 'reports.txt'.
bool TFileNameList::MatchesBase(const QString &name, const QString &base)
{
    const QString folded = AsciiUpper(name);
    const QString foldedBase = AsciiUpper(base);
    return folded == foldedBase || folded.startsWith(foldedBase + QLatin1Char('.'));
}

// Index of the first entry whose key is not below folded, or size() when there is none.
qsizetype TFileNameList::lowerBound(const QString &folded) const
{
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), folded,
                                     [](const Entry &e, const QString &key) { return e.folded < key; });
    return it - m_entries.cbegin();
}

// Two searches are needed because other names can sort between the two runs: 'REPORT-OLD' comes
// after 'REPORT' but before 'REPORT.TXT', as '-' is below '.'. A visit that returns false ends the
// whole walk.
template <typename Visit> void TFileNameList::forEachMatch(const QString &base, Visit visit) const
{
    // A name without an extension matches its base; names that share the
    // prefix base + "." sort together, right after the prefix itself.
    const QString foldedBase = AsciiUpper(base);
    for (qsizetype i = lowerBound(foldedBase); i < m_entries.size() && m_entries.at(i).folded == foldedBase;
         ++i)
        if (!visit(m_entries.at(i)))
            return;
    const QString prefix = foldedBase + QLatin1Char('.');
    for (qsizetype i = lowerBound(prefix); i < m_entries.size() && m_entries.at(i).folded.startsWith(prefix);
         ++i)
        if (!visit(m_entries.at(i)))
            return;
}

bool TFileNameList::anyMatchesBase(const QString &base) const
{
    bool found = false;
    forEachMatch(base, [&found](const Entry &) {
        found = true;
        return false;
    });
    return found;
}

QStringList TFileNameList::matchesOfBase(const QString &base) const
{
    QStringList result;
    forEachMatch(base, [&result](const Entry &e) {
        result.append(e.name);
        return true;
    });
    return result;
}

QString TFileNameList::find(const QString &name) const
{
    if (m_names.contains(name))
        return name;
    const QString folded = AsciiUpper(name);
    // Returns in its first pass, so the loop only serves as a bounds and equality check on the
    // entry found.
    for (qsizetype i = lowerBound(folded); i < m_entries.size() && m_entries.at(i).folded == folded; ++i)
        return m_entries.at(i).name;
    return QString();
}

QStringList TFileNameList::names() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        result.append(e.name);
    return result;
}
