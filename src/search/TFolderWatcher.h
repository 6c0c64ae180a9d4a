#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Watches the entries directly inside one folder (created, deleted and renamed
// entries, attribute changes) and reports about 100 ms after the first change,
// folding the changes that arrive meanwhile into one notice.
class TFolderWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TFolderWatcher(QObject *parent = nullptr);

    // Used by the next Start.
    void setDirectory(const QString &folder) { m_directory = folder; }
    QString Directory() const { return m_directory; }
    // Does nothing when already started.
    void Start();
    // Does nothing when not started; a notice already pending is still delivered.
    void Stop();
    bool isStarted() const { return m_started; }
    // Delay between the first change and the notice, in milliseconds.
    int delay() const { return m_timer.interval(); }

Q_SIGNALS:
    void OnChanged();

private:
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_timer;
    QString m_directory;
    bool m_started = false;
};
