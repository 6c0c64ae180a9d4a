/*
 * Lists the usable image formats in order of preference and returns the first that delivers any
 * bytes; null data gives an empty array.
 */
#include "base/PictureMimeData.h"

#include <QImageReader>
#include <QMimeData>
#include <QStringList>

QByteArray EncodedPictureFromMimeData(const QMimeData *data)
{
    if (!data)
        return QByteArray();
    // Lossless first: what the copying program holds, not a recompressed copy of it.
    QStringList wanted{QStringLiteral("image/png")};
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    // These keep the order in which they are offered.
    for (const QString &format : data->formats())
        if (format.startsWith(QLatin1String("image/")) && readable.contains(format.toLatin1()) &&
            !wanted.contains(format))
            wanted << format;
    for (const QString &format : wanted) {
        if (!data->hasFormat(format))
            continue;
        const QByteArray bytes = data->data(format);
        // A format can be announced and still deliver nothing; the next one is then tried.
        if (!bytes.isEmpty())
            return bytes;
    }
    return QByteArray();
}
