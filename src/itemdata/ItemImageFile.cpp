/*
 * Turns an item's picture into JPEG bytes and puts finished bytes on disk, as two separate steps.
 * A caller encodes first and writes only when the bytes are not empty, so a picture that cannot be
 * encoded leaves the old file alone.
 */
#include "itemdata/ItemImageFile.h"

#include "base/AtomicFile.h"
#include "imaging/pixels/PictureEncoder.h"

QByteArray EncodeItemImage(const QImage &picture, int quality, QString *error,
                           const PictureMetadata &metadata, QString *metadataError)
{
    QByteArray bytes;
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        if (error)
            *error = QStringLiteral("There is no picture to write.");
        return bytes;
    }
    // JPEG holds no alpha: transparent parts are laid on white, as viewers show them.
    QImage opaque = picture;
    if (picture.hasAlphaChannel()) {
        opaque = QImage(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < opaque.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            auto *to = reinterpret_cast<QRgb *>(opaque.scanLine(y));
            for (int x = 0; x < opaque.width(); ++x) {
                const QRgb p = from[x];
                const int a = qAlpha(p);
                // The channels are already multiplied by alpha, so each is at most a and adding
                // 255 - a stays within 255. Pure red at alpha 128 is stored as (128, 0, 0) and
                // becomes (255, 127, 127).
                to[x] = qRgb(qRed(p) + 255 - a, qGreen(p) + 255 - a, qBlue(p) + 255 - a);
            }
        }
    }
    // The item's own JPEG: a photo's coding (subsampling, quality) goes with its camera data.
    const EncodedPicture encoded = EncodeSavedPicture(opaque, "jpeg", quality, metadata);
    if (encoded.bytes.isEmpty() && error)
        *error = encoded.error;
    // Copied whether or not the encoding worked, unlike error, which is left alone on success.
    if (metadataError)
        *metadataError = encoded.metadataError;
    return encoded.bytes;
}

bool WriteItemImageBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return WriteFileAtomically(path, bytes, error);
}
