#pragma once

#include "imaging/editor/commands/FilterCommand.h"

#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>

// Runs a filter's work away from the window's thread, one run at a time: a request made
// while one runs waits for it, and only the newest waiting request runs next. Only the result
// of the newest request is handed over; one whose request was superseded is dropped.
class TFilterRuns : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<std::shared_ptr<TFilterOutput>()>;

    explicit TFilterRuns(QObject *parent = nullptr);
    ~TFilterRuns() override;

    // Makes the work of a run as it starts, so that it takes the newest settings. The work
    // runs on a worker and may throw (it then hands over a failure).
    std::function<Work()> MakeWork;
    // Called with true as runs begin and with false once none is left to do.
    std::function<void(bool busy)> OnBusy;

    // Asks for a run with the settings as they will be when it starts.
    void Request();
    // Waits, with the window painting, until no run is left to do.
    void WaitUntilIdle();
    // Drops whatever runs or waits: its result will not be handed over, and nothing is
    // current until the next request's result arrives.
    void Drop();

    // The output of the newest request, once it has arrived with a result; null otherwise.
    std::shared_ptr<TFilterOutput> Current() const;
    // Why the newest request's run gave nothing, if it threw.
    std::exception_ptr Failure() const { return m_failure; }

Q_SIGNALS:
    // The output of the newest request (with or without a result).
    void delivered(const std::shared_ptr<TFilterOutput> &output);

private:
    void start();
    void finished(quint64 generation);
    void setBusy(bool busy);

    QFutureWatcher<std::shared_ptr<TFilterOutput>> m_watcher;
    quint64 m_requested = 0;               // the newest request
    quint64 m_running = 0;                 // the request on the worker, 0 for none
    bool m_pending = false;                // a newer request waits for the running one
    quint64 m_delivered = 0;               // the request whose output was last handed over
    std::shared_ptr<TFilterOutput> m_last; // that output, when it has a result
    std::exception_ptr m_failure;
    bool m_busy = false;
    std::function<void()> m_onIdle;
};
