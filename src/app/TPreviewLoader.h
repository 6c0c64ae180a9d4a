#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Decodes preview pictures off the window's thread, one at a time. Only the newest request
// counts: a request made while a decode runs stops that decode and drops its picture, and
// replaces any request still waiting, so a user moving down a list never waits for the rows
// passed on the way.
class TPreviewLoader : public QObject
{
    Q_OBJECT
public:
    // path, box, picture out, error out, stop flag: true when the picture was decoded.
    using DecodeFunction =
        std::function<bool(const QString &, const QSize &, QImage &, QString &, const std::atomic<bool> *)>;

    explicit TPreviewLoader(QObject *parent = nullptr);
    ~TPreviewLoader() override;

    // The decoder; tests put a slow or counting one in its place.
    void setDecodeFunction(DecodeFunction decode) { m_decode = std::move(decode); }

    // The picture of the file at path (escaped as FileSystemName keeps names), at most box big.
    void request(const QString &path, const QSize &box);
    // Nothing is wanted any more: the running decode stops and nothing is reported.
    void cancel();
    // A decode is running.
    bool busy() const { return m_running; }

Q_SIGNALS:
    // The newest request's answer: the picture, or a null picture with the decoder's reason.
    void pictureReady(const QString &path, const QImage &picture, const QString &error);

private:
    struct Request {
        quint64 id;
        QString path;
        QSize box;
    };
    struct Result {
        quint64 id = 0;
        QString path;
        QImage picture;
        QString error;
    };
    void start(const Request &request);
    void finished();

    DecodeFunction m_decode;
    QThreadPool m_pool;
    QFutureWatcher<Result> m_watcher;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::optional<Request> m_waiting;
    quint64 m_newest = 0;
    bool m_running = false;
};
