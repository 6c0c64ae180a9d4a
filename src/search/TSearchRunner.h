#pragma once

#include "search/SearchFolder.h"
#include "search/WalkCache.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

// Runs one walk at a time on a worker thread. Starting a walk cancels the one
// before it; only the newest walk that was not cancelled reports back, on the
// thread that owns the runner.
class TSearchRunner : public QObject
{
    Q_OBJECT
public:
    explicit TSearchRunner(QObject *parent = nullptr);
    ~TSearchRunner() override;

    // Returns the walk's number, which `finished` carries.
    quint64 start(const SearchRequest &request, MarketplaceFilter filter, bool sortbycreationtime);
    // The running walk stops at its next file and reports nothing.
    void cancel();
    // The running walk stops at its next file and reports the hits found until
    // then, with the outcome marked cancelled.
    void stop();
    bool isRunning() const { return m_job != nullptr; }
    // Blocks until every walk, cancelled ones included, has ended.
    void waitForStopped() { m_pool.waitForDone(); }
    quint64 currentId() const { return m_id; }

    // Apply to the files the running walk examines from now on.
    void setFilter(MarketplaceFilter filter);
    void setSortByCreationTime(bool on);

    qint64 foldersExamined() const;
    qint64 filesExamined() const;

    // The folders of the last walk, kept so that the next search of the same
    // folder lists again only what changed. Walks share it one at a time.
    WalkCache &walkCache() { return *m_cache; }

    // Where the walk cache is kept between runs (WalkCacheDirectory() unless
    // set; empty keeps it in memory only). The first walk of a folder starts
    // from its kept cache, read on the walk's own thread; the cache is written
    // back when the runner goes, and after a walk that read many files from the
    // disk (at most once a minute).
    void setCacheDirectory(const QString &directory) { m_cacheDirectory = directory; }
    const QString &cacheDirectory() const { return m_cacheDirectory; }
    // Files a walk must read from the disk for its cache to be written right after it.
    static constexpr qint64 kSaveAfterFiles = 50'000;
    static constexpr qint64 kSaveIntervalMSecs = 60'000;

Q_SIGNALS:
    void finished(quint64 id, std::shared_ptr<SearchOutcome> outcome);

private:
    struct Job {
        SearchRequest request;
        SearchControl control;
        std::shared_ptr<SearchOutcome> outcome = std::make_shared<SearchOutcome>();
        bool reportWhenStopped = false; // read and written on the owning thread only
    };
    void deliver(quint64 id, const std::shared_ptr<Job> &job);

    std::shared_ptr<Job> m_job;
    std::shared_ptr<WalkCache> m_cache = std::make_shared<WalkCache>();
    QString m_cacheDirectory;
    quint64 m_id = 0;
    QThreadPool m_pool; // cancelled walks may still be stopping beside a new one
};
