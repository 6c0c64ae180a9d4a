#include "search/TFolderWatcher.h"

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
    // A fresh watcher per start: notices of an old folder cannot leak into the new one.
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!m_timer.isActive())
            m_timer.start();
    });
    m_started = m_watcher->addPath(m_directory);
    if (!m_started) {
        delete m_watcher;
        m_watcher = nullptr;
    }
}

void TFolderWatcher::Stop()
{
    if (!m_started)
        return;
    delete m_watcher;
    m_watcher = nullptr;
    m_started = false;
}
