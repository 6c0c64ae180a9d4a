/*
 * Reads a picture file into an image that fits a preview box. Bytes come through a file object
 * whose reads fail once the shared stop flag is set, so a decoder busy with a picture gives up at
 * its next read. The stored size is checked against the limits and then used to ask for a reduced
 * decode; a result still larger than the box is scaled afterwards.
 */
#include "imaging/PreviewPicture.h"

#include "base/FileSystemName.h"

#include <QFile>
#include <QImageReader>

namespace
{

// A file that stops giving bytes once the preview is no longer wanted.
class StoppableFile : public QFile
{
public:
    explicit StoppableFile(const std::atomic<bool> *stop) : m_stop(stop) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // -1 reports a failed read to QIODevice, which ends the decode from inside the reader.
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            return -1;
        return QFile::readData(data, maxSize);
    }

private:
    const std::atomic<bool> *m_stop;
};

bool Stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace

bool DecodePreviewPicture(const QString &path, const QSize &box, QImage &picture, QString &error,
                          const std::atomic<bool> *stop, const PictureLimits &limits)
{
    picture = QImage();
    error.clear();
    StoppableFile file(stop);
    if (!FsOpenRead(file, path, &error))
        return false;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const QString tooLarge = CheckPictureSize(stored, limits);
        if (!tooLarge.isEmpty()) {
            error = tooLarge;
            return false;
        }
        // The reader scales before it turns the picture upright.
        QSize fit = box;
        // With a quarter turn the box is turned too: 4000x3000 for a 200x100 box is fitted to
        // 100x200, decoded as 100x75 and turned to 75x100.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            fit.transpose();
        // A very flat picture keeps at least one pixel: 10000x10 in 100x100 gives 100x1, not
        // 100x0.
        if (fit.isValid() && !fit.isEmpty() &&
            (stored.width() > fit.width() || stored.height() > fit.height()))
            reader.setScaledSize(stored.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    if (Stopped(stop))
        return false;
    if (!reader.read(&picture)) {
        picture = QImage();
        if (!Stopped(stop))
            error = reader.errorString();
        return false;
    }
    if (Stopped(stop)) {
        picture = QImage();
        return false;
    }
    // Formats whose reader cannot scale were decoded whole.
    const QSize shown = picture.size().scaled(box, Qt::KeepAspectRatio);
    if (box.isValid() && !box.isEmpty() && (picture.width() > box.width() || picture.height() > box.height()))
        picture = picture.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return true;
}
