#include "search/TFolderWatcher.h"

#include <QFileInfo>
#include <QSet>

TFolderWatcher::TFolderWatcher(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TFolderWatcher::OnChanged);
}

void TFolderWatcher::Start()
{
    if (m_started || m_directory.isEmpty())
        return;
    // A watcher stopped for a restart on the same folder keeps its watches: a
    // tree of thousands of folders is not watched anew after every search.
    if (m_watcher && m_watcherDirectory != m_directory)
        release();
    if (!m_watcher) {
        // A fresh watcher for another folder: notices of the old one cannot leak into it.
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            if (m_started && !m_timer.isActive())
                m_timer.start();
        });
        if (!m_watcher->addPath(m_directory)) {
            release();
            return;
        }
        m_watcherDirectory = m_directory;
    }
    m_started = true;
    watchSubfolders();
}

void TFolderWatcher::watchSubfolders()
{
    // A search of a big tree lists thousands of folders after every keystroke, mostly the same ones:
    // when all of them are still watched, there is nothing to compare. (A watched folder that is
    // deleted loses its watch, which the count shows.)
    if (!m_limitReached && m_watchLimit == m_appliedLimit && m_subfolders == m_appliedSubfolders &&
        m_watcher->directories().size() == m_watchedSubfolders + 1) {
        // Kept as the list given, which a search of an unchanged tree gives again as it is: the next
        // comparison is then of one pointer rather than of every folder.
        m_appliedSubfolders = m_subfolders;
        return;
    }
    m_appliedSubfolders = m_subfolders;
    m_appliedLimit = m_watchLimit;
    QStringList wanted = m_subfolders;
    wanted.removeAll(m_directory);
    m_limitReached = false;
    if (m_watchLimit >= 0 && wanted.size() > m_watchLimit) {
        wanted.resize(m_watchLimit);
        m_limitReached = true;
    }
    const QSet<QString> keep(wanted.cbegin(), wanted.cend());
    QStringList gone;
    QSet<QString> watched;
    for (const QString &folder : m_watcher->directories()) {
        if (folder == m_watcherDirectory)
            continue;
        if (keep.contains(folder))
            watched.insert(folder);
        else
            gone.append(folder);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString &folder : std::as_const(wanted))
        if (!watched.contains(folder))
            added.append(folder);
    // The system's limit on watches refuses the rest once reached: the
    // folders nearest the top, listed first, are the ones watched.
    const QStringList failed = added.isEmpty() ? QStringList() : m_watcher->addPaths(added);
    for (const QString &folder : failed)
        if (QFileInfo(folder).isDir()) {
            m_limitReached = true;
            break;
        }
    m_watchedSubfolders = int(wanted.size() - failed.size());
}

void TFolderWatcher::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Kept until the event loop runs again, for a Start on the same folder.
    QTimer::singleShot(0, this, [this] {
        if (!m_started)
            release();
    });
}

void TFolderWatcher::release()
{
    delete m_watcher;
    m_watcher = nullptr;
    m_watcherDirectory.clear();
    m_watchedSubfolders = 0;
    m_appliedSubfolders.clear();
    m_limitReached = false;
}
