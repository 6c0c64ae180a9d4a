#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Watches the entries directly inside one folder, and optionally inside given
// subfolders of it (created, deleted and renamed entries, attribute changes),
// and reports about 100 ms after the first change, folding the changes that
// arrive meanwhile into one notice.
class TFolderWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TFolderWatcher(QObject *parent = nullptr);

    // Used by the next Start.
    void setDirectory(const QString &folder) { m_directory = folder; }
    QString Directory() const { return m_directory; }
    // Folders below Directory to watch as well, top levels first: when the
    // system cannot watch them all, the ones listed first are watched. Used by the next Start.
    void setSubfolders(const QStringList &folders) { m_subfolders = folders; }
    const QStringList &subfolders() const { return m_subfolders; }
    // At most this many subfolders are watched; -1 leaves it to the system's limit.
    void setWatchLimit(int limit) { m_watchLimit = limit; }
    int watchLimit() const { return m_watchLimit; }
    // Does nothing when already started.
    void Start();
    // Does nothing when not started; a notice already pending is still delivered.
    void Stop();
    bool isStarted() const { return m_started; }
    // After Start: some of the subfolders could not be watched.
    bool watchLimitReached() const { return m_limitReached; }
    // Subfolders watched since the last Start.
    int watchedSubfolders() const { return m_watchedSubfolders; }
    // Delay between the first change and the notice, in milliseconds.
    int delay() const { return m_timer.interval(); }

Q_SIGNALS:
    void OnChanged();

private:
    void release();
    void watchSubfolders();

    QFileSystemWatcher *m_watcher = nullptr;
    QString m_watcherDirectory; // the folder m_watcher was made for
    QTimer m_timer;
    QString m_directory;
    QStringList m_subfolders;
    // What the watches were last set up for; the same list again changes nothing.
    QStringList m_appliedSubfolders;
    int m_appliedLimit = -1;
    int m_watchLimit = -1;
    int m_watchedSubfolders = 0;
    bool m_limitReached = false;
    bool m_started = false;
};
