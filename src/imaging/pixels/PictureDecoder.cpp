#include "imaging/pixels/PictureDecoder.h"

#include "base/FileSystemName.h"
#include "imaging/pixels/JpegLayout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QKeyEvent>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Below this size a picture decodes quickly whatever its file claims.
constexpr qint64 kAlwaysPlausiblePixels = 16LL * 1000 * 1000;

// The most pixels per file byte a format can really hold, with a wide margin: a JPEG codes at
// least one bit per 8 × 8 block, a GIF string is at most 4096 pixels per 12-bit code, and
// deflate shrinks at most about 1000 : 1 (a 1-bit PNG packs 8 pixels in a byte).
qint64 MaxPixelsPerByte(const QByteArray &format)
{
    if (format == "jpeg" || format == "jpg" || format == "gif" || format == "bmp")
        return 1024;
    return 16384;
}

QString SizeText(const QSize &s)
{
    return QStringLiteral("%1 × %2").arg(s.width()).arg(s.height());
}

QString TooLargeText(const QSize &s, const PictureLimits &limits)
{
    return QStringLiteral("The picture is too large to open: %1 pixels (at most %2 megapixels)")
        .arg(SizeText(s))
        .arg(limits.maxPixels / (1024 * 1024));
}

// An uncompressed BMP must hold every row it declares; Qt's reader fills in what is missing.
// h: the start of the file.
bool BmpHoldsItsRows(const QByteArray &h, qint64 fileSize)
{
    if (h.size() < 54 || !h.startsWith("BM"))
        return true;
    const char *p = h.constData();
    const quint32 offset = qFromLittleEndian<quint32>(p + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    if (infoSize < 40)
        return true; // the old core header; small by nature
    const qint64 width = qFromLittleEndian<qint32>(p + 18);
    const qint64 height = qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));
    const int bpp = qFromLittleEndian<quint16>(p + 28);
    const quint32 compression = qFromLittleEndian<quint32>(p + 30);
    if (compression != 0 && compression != 3) // run-length and embedded codecs have no fixed size
        return true;
    if (width <= 0 || bpp <= 0)
        return true;
    const qint64 stride = (width * bpp + 31) / 32 * 4;
    return qint64(offset) + stride * height <= fileSize;
}

// A scan of a progressive (or multi-scan) JPEG passes over the picture's coefficients, with or
// without data for them: a few bytes can ask for thousands of passes. About three seconds of
// decoding; a usual progressive picture has ten scans or so.
constexpr qint64 kMaxScanPixels = 8000LL * 1000 * 1000;

QString CheckJpegWork(const JpegLayout &jpeg, const PictureLimits &limits)
{
    if (!jpeg.framed)
        return QString();
    const qint64 pixels = qint64(jpeg.width) * jpeg.height;
    const qint64 need = jpeg.coefficientBytes + pixels * 4; // the decoder's buffers and the picture
    const qint64 allowed = qint64(limits.allocationLimitMB) * 1024 * 1024;
    if (jpeg.coefficientBytes > 0 && need > allowed)
        return QStringLiteral(
                   "The picture is too large to open: decoding %1 pixels takes %2 MB (at most %3 MB)")
            .arg(SizeText(QSize(jpeg.width, jpeg.height)))
            .arg((need + 1024 * 1024 - 1) / (1024 * 1024))
            .arg(limits.allocationLimitMB);
    if (jpeg.scans > 1 && qint64(jpeg.scans) * pixels > kMaxScanPixels)
        return QStringLiteral("The picture is too large to open: %1 scans over %2 pixels")
            .arg(jpeg.scans)
            .arg(SizeText(QSize(jpeg.width, jpeg.height)));
    return QString();
}

// A file or buffer that stops giving bytes once the reader is no longer wanted.
template <class Device> class Stoppable : public Device
{
public:
    explicit Stoppable(const std::atomic<bool> &stop) : m_stop(stop) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_stop.load(std::memory_order_relaxed))
            return -1;
        return Device::readData(data, maxSize);
    }

private:
    const std::atomic<bool> &m_stop;
};

// Swallows user input while a picture decodes; Escape ends the wait.
class DecodeWaitFilter : public QObject
{
public:
    explicit DecodeWaitFilter(QEventLoop &loop) : m_loop(loop) {}
    bool escaped = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                escaped = true;
                m_loop.quit();
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    QEventLoop &m_loop;
};

qint64 FileSizeOf(const QString &name)
{
    struct stat st;
    return ::stat(FsEncode(name).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

qint64 PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

} // namespace

PictureLimits DefaultPictureLimits()
{
    PictureLimits limits{256LL * 1024 * 1024, 1024};
    if (const qint64 memory = PhysicalMemory(); memory > 0) {
        // A picture is decoded, shown and kept for undo: leave room for a few copies.
        limits.maxPixels = std::min(limits.maxPixels, memory / 16);
        limits.allocationLimitMB =
            int(std::min<qint64>(limits.allocationLimitMB, memory / 4 / (1024 * 1024)));
    }
    return limits;
}

namespace
{
// What the checks before decoding look at, from a file or from memory.
struct PictureSource {
    qint64 size = 0;
    std::function<QByteArray(int)> head; // the first bytes
    std::function<JpegLayout()> jpegLayout;
};

PictureSource FileSource(const QString &name)
{
    PictureSource source;
    source.size = FileSizeOf(name);
    source.head = [name](int n) {
        QFile f;
        return FsOpenRead(f, name) ? f.read(n) : QByteArray();
    };
    source.jpegLayout = [name] { return ReadJpegLayout(name); };
    return source;
}

PictureSource DataSource(const QByteArray &data)
{
    PictureSource source;
    source.size = data.size();
    source.head = [data](int n) { return data.left(n); };
    source.jpegLayout = [data] { return ReadJpegLayout(data); };
    return source;
}

bool DecodeFrom(QIODevice &device, const PictureSource &source, QImage &picture, QString &error,
                const PictureLimits &limits)
{
    error.clear();
    QImageReader::setAllocationLimit(limits.allocationLimitMB);
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly)) {
        error = device.errorString();
        return false;
    }
    // The content says what it is, whatever the name says.
    QImageReader reader(&device);
    reader.setAutoTransform(true); // camera pictures show upright
    const QSize declared = reader.size();
    const QByteArray format = reader.format();
    if (declared.isValid()) {
        const qint64 pixels = qint64(declared.width()) * declared.height();
        if (pixels > limits.maxPixels) {
            error = TooLargeText(declared, limits);
            return false;
        }
        const qint64 fileSize = source.size;
        if (pixels > kAlwaysPlausiblePixels && pixels > fileSize * MaxPixelsPerByte(format)) {
            error = QStringLiteral("The file is damaged: %1 bytes cannot hold the %2 pixels it declares")
                        .arg(fileSize)
                        .arg(SizeText(declared));
            return false;
        }
        if (format == "bmp" && !BmpHoldsItsRows(source.head(54), fileSize)) {
            error = QStringLiteral("The file is truncated: it ends before the %1 pixels it declares")
                        .arg(SizeText(declared));
            return false;
        }
        if (format == "jpeg" || format == "jpg") {
            error = CheckJpegWork(source.jpegLayout(), limits);
            if (!error.isEmpty())
                return false;
        }
    }
    QImage decoded;
    if (!reader.read(&decoded)) {
        error = reader.errorString();
        return false;
    }
    if (decoded.isNull() || decoded.width() <= 0)
        return false; // nothing decoded, and no reason given
    // In place where Qt can (narrowing 32-bit rows to 24-bit needs no second buffer).
    decoded.convertTo(decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (decoded.isNull()) {
        error = QStringLiteral("Not enough memory to open the picture");
        return false;
    }
    picture = std::move(decoded);
    return true;
}
} // namespace

bool DecodePicture(const QString &name, QImage &picture, QString &error, const PictureLimits &limits)
{
    QFile file;
    if (!FsOpenRead(file, name, &error))
        return false;
    return DecodeFrom(file, FileSource(name), picture, error, limits);
}

bool DecodePictureData(const QByteArray &data, QImage &picture, QString &error, const PictureLimits &limits)
{
    QBuffer buffer;
    buffer.setData(data);
    return DecodeFrom(buffer, DataSource(data), picture, error, limits);
}

namespace
{
// Runs decode(stop, picture, error) on a worker thread while the window keeps painting; see
// DecodePictureInBackground.
bool DecodeInBackground(const std::function<bool(const std::atomic<bool> &, QImage &, QString &)> &decode,
                        QImage &picture, QString &error, bool *cancelled)
{
    QCoreApplication *app = QCoreApplication::instance();

    // Shared with the worker, which may outlive this call when the user stops waiting.
    struct Job {
        std::atomic<bool> stop{false};
        QImage picture;
        QString error;
        bool ok = false;
    };
    auto job = std::make_shared<Job>();
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([job, decode] {
        try {
            job->ok = decode(job->stop, job->picture, job->error);
        } catch (const std::bad_alloc &) {
            job->picture = QImage();
            job->error = QStringLiteral("Not enough memory to open the picture");
            job->ok = false;
        } catch (...) {
            job->picture = QImage();
            job->error = QStringLiteral("The picture could not be decoded");
            job->ok = false;
        }
    }));
    DecodeWaitFilter filter(loop);
    app->installEventFilter(&filter);
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeSocketNotifiers); // a message from another program waits too
    app->removeEventFilter(&filter);
    if (!watcher.isFinished()) {
        job->stop = true;
        error = QStringLiteral("Opening the picture was cancelled");
        if (cancelled)
            *cancelled = true;
        return false;
    }
    error = job->error;
    if (!job->ok)
        return false;
    picture = std::move(job->picture);
    return true;
}
} // namespace

bool DecodePictureInBackground(const QString &name, QImage &picture, QString &error, bool *cancelled,
                               const PictureLimits &limits)
{
    if (cancelled)
        *cancelled = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return DecodePicture(name, picture, error, limits);
    return DecodeInBackground(
        [name, limits](const std::atomic<bool> &stop, QImage &decoded, QString &reason) {
            Stoppable<QFile> file(stop);
            return FsOpenRead(file, name, &reason) &&
                   DecodeFrom(file, FileSource(name), decoded, reason, limits);
        },
        picture, error, cancelled);
}

bool DecodePictureDataInBackground(const QByteArray &data, QImage &picture, QString &error, bool *cancelled,
                                   const PictureLimits &limits)
{
    if (cancelled)
        *cancelled = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return DecodePictureData(data, picture, error, limits);
    return DecodeInBackground(
        [data, limits](const std::atomic<bool> &stop, QImage &decoded, QString &reason) {
            Stoppable<QBuffer> buffer(stop);
            buffer.setData(data);
            return DecodeFrom(buffer, DataSource(data), decoded, reason, limits);
        },
        picture, error, cancelled);
}

QString CheckPictureSize(const QSize &size, const PictureLimits &limits)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= limits.maxPixels)
        return QString();
    return TooLargeText(size, limits);
}

PictureFailureText DescribePictureFailure(const QString &error)
{
    PictureFailureText failure{QStringLiteral("Failed to load image"), QString()};
    if (!error.isEmpty()) {
        const bool codec =
            error == QLatin1String("Invalid image") || error == QLatin1String("Unsupported image format");
        failure.detail = QStringLiteral("Reason: \"") + error + QStringLiteral("\"") +
                         (codec ? QStringLiteral("\n\nSuitable codecs may not be installed on this system to "
                                                 "load this image type.")
                                : QString());
    }
    return failure;
}
