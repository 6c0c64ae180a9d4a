#pragma once

#include "base/IniDocument.h"

#include <QString>
#include <QStringList>
#include <optional>

// A small INI file on disk (see IniDocument for the format). Reads see the
// file's current contents; every change is written at once, atomically, and
// touches only the lines it changes.
//
// A file that cannot be read in full (too large to be ours, unreadable) reads
// as empty and is never written over: every change then fails. Nor is a file
// ever written larger than that limit: a change that would make it so fails.
class IniFile
{
public:
    // Settings files are small; a larger file is not ours and is left alone.
    static constexpr qint64 kMaxSize = 16 * 1024 * 1024;

    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    std::optional<QString> value(const QString &section, const QString &key);
    QStringList sections();
    QStringList keys(const QString &section);

    // These throw NembrelError("Unable to write to <path>"), with the reason as
    // its detail, when the file cannot be written; the file is then unchanged.
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Why the file is left alone; empty when it was read in full (or is missing).
    QString problem();

    // Between these two, changes stay in memory and reads see them; commit
    // writes them in one go (and throws as the changes do). A change to a file
    // that is left alone still throws at once.
    void beginChanges();
    void commitChanges();

private:
    struct Stamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;  // nanoseconds
        bool operator==(const Stamp &) const = default;
    };

    Stamp stamp(int *error = nullptr) const;
    void refresh();
    void save();

    QString m_path;
    IniDocument m_document;
    bool m_loaded = false;
    Stamp m_stamp;
    QString m_problem;
    bool m_batch = false;
    bool m_pending = false;
};
