#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The names of the files in one folder (hidden and special files included,
// folders never), listed once, for the wildcard look-ups of item data:
// base + ".*" matched without regard to ASCII case, where, as in the file
// searches of the systems the data folders are shared with, a name without an
// extension matches too ('report' matches 'report.*').
// Immutable after construction; QtCore only, so usable from any thread.
class TFileNameList
{
public:
    TFileNameList() = default;
    explicit TFileNameList(const QString &folder);

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    // Whether a file of exactly this name is listed.
    bool contains(const QString &name) const { return m_names.contains(name); }
    // The listed name: exactly this one, else one that differs only in ASCII
    // case (the first in name order); empty when there is none.
    QString find(const QString &name) const;
    // Whether any name matches base + ".*".
    bool anyMatchesBase(const QString &base) const;
    // The names that match base + ".*", in ASCII-case-blind order.
    QStringList matchesOfBase(const QString &base) const;
    QStringList names() const;

    // Whether one name matches base + ".*".
    static bool MatchesBase(const QString &name, const QString &base);

private:
    struct Entry {
        QString folded; // ASCII upper case, the sort key
        QString name;
    };
    qsizetype lowerBound(const QString &folded) const;
    template <typename Visit> void forEachMatch(const QString &base, Visit visit) const;

    QList<Entry> m_entries;
    QSet<QString> m_names;
};
