#include "imaging/PictureDecoder.h"

#include "base/FileSystemName.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <fcntl.h>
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

// An uncompressed BMP must hold every row it declares; Qt's reader fills in what is missing.
bool BmpHoldsItsRows(const QString &name, qint64 fileSize)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return true; // the decoder reports this itself
    const QByteArray h = f.read(54);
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

bool DecodePicture(const QString &name, QImage &picture, QString &error, const PictureLimits &limits)
{
    error.clear();
    QImageReader::setAllocationLimit(limits.allocationLimitMB);
    // A name that is not valid UTF-8 is opened by its bytes; the reader then knows the type by content.
    QFile byBytes;
    const bool rawName = HasEscapedBytes(name);
    if (rawName) {
        const int fd = ::open(FsEncode(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !byBytes.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            error = QStringLiteral("File not found");
            return false;
        }
    }
    QImageReader reader;
    if (rawName)
        reader.setDevice(&byBytes);
    else
        reader.setFileName(name);
    reader.setAutoTransform(true); // camera pictures show upright
    const QSize declared = reader.size();
    const QByteArray format = reader.format();
    if (declared.isValid()) {
        const qint64 pixels = qint64(declared.width()) * declared.height();
        if (pixels > limits.maxPixels) {
            error = QStringLiteral("The picture is too large to open: %1 pixels (at most %2 megapixels)")
                        .arg(SizeText(declared))
                        .arg(limits.maxPixels / (1024 * 1024));
            return false;
        }
        const qint64 fileSize = rawName ? byBytes.size() : QFileInfo(name).size();
        if (pixels > kAlwaysPlausiblePixels && pixels > fileSize * MaxPixelsPerByte(format)) {
            error = QStringLiteral("The file is damaged: %1 bytes cannot hold the %2 pixels it declares")
                        .arg(fileSize)
                        .arg(SizeText(declared));
            return false;
        }
        if (format == "bmp" && !BmpHoldsItsRows(name, fileSize)) {
            error = QStringLiteral("The file is truncated: it ends before the %1 pixels it declares")
                        .arg(SizeText(declared));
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
