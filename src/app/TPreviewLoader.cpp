/*
 * Runs one decode at a time on a single-thread pool and keeps at most one request waiting. Each
 * request takes a new number from m_newest, and finished() reports a result only if its number is
 * still the newest; cancel() raises the number too, which silences a running decode.
 */
#include "app/TPreviewLoader.h"

#include "imaging/PreviewPicture.h"

#include <QtConcurrent/QtConcurrentRun>

TPreviewLoader::TPreviewLoader(QObject *parent)
    : QObject(parent), m_decode([](const QString &path, const QSize &box, QImage &picture, QString &error,
                                   const std::atomic<bool> *stop) {
          return DecodePreviewPicture(path, box, picture, error, stop);
      })
{
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &TPreviewLoader::finished);
}

TPreviewLoader::~TPreviewLoader()
{
    cancel();
    // The running decode has to end before the pool and the watcher go.
    m_pool.waitForDone();
}

void TPreviewLoader::request(const QString &path, const QSize &box)
{
    const Request next{++m_newest, path, box};
    if (m_running) {
        m_stop->store(true, std::memory_order_relaxed);
        m_waiting = next;
        return;
    }
    start(next);
}

void TPreviewLoader::cancel()
{
    ++m_newest;
    m_waiting.reset();
    if (m_running)
        m_stop->store(true, std::memory_order_relaxed);
}

void TPreviewLoader::start(const Request &request)
{
    m_running = true;
    // Each decode gets its own flag, shared with the worker, so stopping one can't stop the next.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    auto stop = m_stop;
    auto decode = m_decode;
    m_watcher.setFuture(QtConcurrent::run(&m_pool, [request, stop, decode] {
        Result result;
        result.id = request.id;
        result.path = request.path;
        if (!decode(request.path, request.box, result.picture, result.error, stop.get()))
            result.picture = QImage();
        return result;
    }));
}

void TPreviewLoader::finished()
{
    m_running = false;
    // Taken before start() puts another future into the watcher.
    const Result result = m_watcher.result();
    if (m_waiting) {
        const Request next = *m_waiting;
        m_waiting.reset();
        start(next);
    }
    if (result.id == m_newest)
        Q_EMIT pictureReady(result.path, result.picture, result.error);
}
