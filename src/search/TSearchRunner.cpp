#include "search/TSearchRunner.h"

#include "search/HitOrder.h"
#include "search/WalkCacheFile.h"

#include <QDateTime>
#include <QMetaObject>

TSearchRunner::TSearchRunner(QObject *parent) : QObject(parent), m_cacheDirectory(WalkCacheDirectory())
{
    m_pool.setMaxThreadCount(4);
}

TSearchRunner::~TSearchRunner()
{
    cancel();
    // A walk still stopping must not post to a runner that is gone.
    m_pool.waitForDone();
    if (!m_cacheDirectory.isEmpty())
        SaveWalkCache(*m_cache, m_cacheDirectory);
}

quint64 TSearchRunner::start(const SearchRequest &request, MarketplaceFilter filter, bool sortbycreationtime)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->request = request;
    job->control.filter = int(filter);
    job->control.sortbycreationtime = sortbycreationtime;
    job->control.deferWatches = true;
    m_job = job;
    const quint64 id = ++m_id;
    m_pool.start([this, job, id, cache = m_cache, directory = m_cacheDirectory] {
        bool readMany = false;
        try {
            // A search that starts while the kept cache is read waits for it here, off the window's thread.
            if (!directory.isEmpty())
                LoadWalkCache(*cache, directory, SearchFolderBytes(job->request.patternPath),
                              job->request.recurse);
            SearchFolder(job->request, job->control, *job->outcome, cache.get());
            // The grid's first order, made here on the walk's threads rather than on the window's.
            if (!job->control.escapesearch)
                job->outcome->newestFirst =
                    RowsByDate(job->outcome->hits, true, std::max(1, job->request.threads));
            readMany = !job->control.escapesearch && cache->filesListed() > kSaveAfterFiles;
        } catch (const std::exception &e) {
            job->outcome->error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, job, id] { deliver(id, job); }, Qt::QueuedConnection);
        // With the hits on their way, the folders checked without a watch are
        // watched, a batch at a time, so that a new search need not wait long;
        // then a walk that read much from the disk is kept.
        for (;;) {
            std::lock_guard lock(cache->mutex());
            if (!cache->watchChecked(256))
                break;
        }
        if (readMany && !directory.isEmpty() &&
            QDateTime::currentMSecsSinceEpoch() - cache->lastSaved().load() >= kSaveIntervalMSecs)
            SaveWalkCache(*cache, directory);
    });
    return id;
}

void TSearchRunner::cancel()
{
    if (m_job)
        m_job->control.escapesearch = true;
    m_job.reset();
}

void TSearchRunner::stop()
{
    if (!m_job)
        return;
    m_job->reportWhenStopped = true;
    m_job->control.escapesearch = true;
}

void TSearchRunner::deliver(quint64 id, const std::shared_ptr<Job> &job)
{
    if (job != m_job || id != m_id || (job->control.escapesearch && !job->reportWhenStopped))
        return;
    m_job.reset();
    Q_EMIT finished(id, job->outcome);
}

void TSearchRunner::setFilter(MarketplaceFilter filter)
{
    if (m_job)
        m_job->control.filter = int(filter);
}

void TSearchRunner::setSortByCreationTime(bool on)
{
    if (m_job)
        m_job->control.sortbycreationtime = on;
}

qint64 TSearchRunner::foldersExamined() const
{
    return m_job ? m_job->control.foldersExamined.load() : 0;
}

qint64 TSearchRunner::filesExamined() const
{
    return m_job ? m_job->control.filesExamined.load() : 0;
}
