/*
 * Runs go round through three methods: Request starts a run or leaves it pending, start sends the
 * work to the thread pool, and finished hands the output over, then starts the pending run or goes
 * idle. Each request takes the next number, and a run carries the number it started with.
 * Comparing it with m_requested tells whether its output is still wanted.
 */
#include "imaging/editor/commands/FilterRuns.h"

#include "base/BackgroundWork.h"

#include <QEventLoop>
#include <QtConcurrent/QtConcurrentRun>

TFilterRuns::TFilterRuns(QObject *parent) : QObject(parent), m_watcher(this) {}

TFilterRuns::~TFilterRuns()
{
    // A run still going finishes on its own copies; nobody waits for it.
    setBusy(false);
}

void TFilterRuns::Request()
{
    ++m_requested;
    if (m_running)
        m_pending = true;
    else
        start();
}

void TFilterRuns::start()
{
    m_pending = false;
    // Requests 2 and 3 made while run 1 works end in one run, numbered 3.
    m_running = m_requested;
    setBusy(true);
    Work work = MakeWork ? MakeWork() : Work();
    const quint64 generation = m_running;
    // The watcher is reused: without this, the connections of earlier runs would fire again with
    // their old numbers.
    m_watcher.disconnect(this);
    connect(&m_watcher, &QFutureWatcher<std::shared_ptr<TFilterOutput>>::finished, this,
            [this, generation] { finished(generation); });
    m_watcher.setFuture(QtConcurrent::run([work = std::move(work)] {
        try {
            if (!work)
                return std::make_shared<TFilterOutput>();
            return work();
        } catch (...) {
            // The exception travels inside the output, so finished can treat it like any other
            // outcome.
            auto failed = std::make_shared<TFilterOutput>();
            failed->failure = std::current_exception();
            return failed;
        }
    }));
}

void TFilterRuns::finished(quint64 generation)
{
    std::shared_ptr<TFilterOutput> output;
    try {
        output = m_watcher.result();
    } catch (...) {
        output = std::make_shared<TFilterOutput>();
        output->failure = std::current_exception();
    }
    if (!output)
        output = std::make_shared<TFilterOutput>();
    m_running = 0;
    // After a newer Request or a Drop the numbers differ, and the output goes without touching
    // m_last or m_failure.
    if (generation == m_requested) {
        m_delivered = generation;
        m_last = output->HasResult() ? output : nullptr;
        m_failure = output->failure;
        Q_EMIT delivered(output);
    }
    if (m_pending) {
        start();
        return;
    }
    setBusy(false);
    if (m_onIdle)
        m_onIdle();
}

void TFilterRuns::WaitUntilIdle()
{
    if (!m_running && !m_pending)
        return;
    // The window keeps painting meanwhile; the user waits under the busy cursor.
    const SocketNotificationHold hold;
    QEventLoop loop;
    m_onIdle = [&loop] { loop.quit(); };
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    // The lambda refers to the local loop, so it must not outlive it.
    m_onIdle = nullptr;
}

void TFilterRuns::Drop()
{
    ++m_requested; // whatever still runs is stale now
    m_pending = false;
    m_last.reset();
    m_failure = nullptr;
}

std::shared_ptr<TFilterOutput> TFilterRuns::Current() const
{
    return m_delivered == m_requested ? m_last : nullptr;
}

void TFilterRuns::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (OnBusy)
        OnBusy(busy);
}
