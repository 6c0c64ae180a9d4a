#pragma once

// Small pictures such as cameras and other programs write, made here with Qt, libjpeg and
// Exiv2, and what a saved file's markers say, read without the program's own readers.
#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>

#include <exiv2/exiv2.hpp>

namespace photo
{

inline const char *const kModel = "TestCam 9";
inline const char *const kDateTaken = "2021:07:14 10:20:30";
inline const char *const kLatitude = "48/1 51/1 2400/100";
inline const char *const kTitle = "Harbour at dawn";
inline const char *const kKeyword = "harbour";

inline QByteArray Icc()
{
    return QColorSpace(QColorSpace::AdobeRgb).iccProfile();
}

inline QByteArray Encode(const QImage &img, const char *format, int quality = -1, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(img) ? bytes : QByteArray();
}

// The camera's data written into a file: model, date taken, GPS, orientation and a
// thumbnail in EXIF, a title in XMP, a keyword in IPTC.
inline void AddCameraData(const QString &path, int orientation)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Nembrel Test";
    exif["Exif.Image.Model"] = kModel;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = kDateTaken;
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue latitude;
    latitude.read(kLatitude);
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    QImage small(16, 12, QImage::Format_RGB32);
    small.fill(Qt::green);
    const QByteArray thumb = Encode(small, "jpeg", 80);
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                            long(thumb.size()));
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.title"] = std::string("lang=x-default ") + kTitle;
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Keywords"] = kKeyword;
    image->setExifData(exif);
    image->setXmpData(xmp);
    image->setIptcData(iptc);
    image->writeMetadata();
}

// What Exiv2 reads in a file; empty texts for keys that are not there.
struct Carried {
    bool read = false;
    QString model, dateTaken, latitude, orientation, title, keyword, pixelX, pixelY;
    bool thumbnail = false;
    bool anyExif = false, anyXmp = false, anyIptc = false;
    QByteArray icc;
};

inline Carried ReadCarried(const QString &path)
{
    Carried c;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        auto exifText = [&](const char *key) {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() ? QString() : QString::fromStdString(it->toString());
        };
        c.model = exifText("Exif.Image.Model");
        c.dateTaken = exifText("Exif.Photo.DateTimeOriginal");
        c.latitude = exifText("Exif.GPSInfo.GPSLatitude");
        c.orientation = exifText("Exif.Image.Orientation");
        c.pixelX = exifText("Exif.Photo.PixelXDimension");
        c.pixelY = exifText("Exif.Photo.PixelYDimension");
        c.thumbnail = Exiv2::ExifThumbC(exif).copy().size_ > 0;
        const auto title = image->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.title"));
        if (title != image->xmpData().end())
            c.title = QString::fromStdString(title->toString(0));
        const auto keyword = image->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Keywords"));
        if (keyword != image->iptcData().end())
            c.keyword = QString::fromStdString(keyword->toString());
        c.anyExif = !exif.empty();
        c.anyXmp = !image->xmpData().empty();
        c.anyIptc = !image->iptcData().empty();
        if (image->iccProfileDefined())
            c.icc = QByteArray(reinterpret_cast<const char *>(image->iccProfile()->pData_),
                               int(image->iccProfile()->size_));
        c.read = true;
    } catch (const std::exception &) {
    }
    return c;
}

// The frame and first quantisation table of a JPEG, as its markers say.
struct JpegMarkers {
    int frame = 0; // 0xC0 baseline, 0xC2 progressive
    int components = 0;
    int lumaH = 0, lumaV = 0;
    QList<int> table0;
};

inline JpegMarkers ReadMarkers(const QByteArray &b)
{
    JpegMarkers m;
    auto at = [&](qsizetype i) { return i < b.size() ? int(uchar(b[i])) : 0; };
    qsizetype i = 2;
    while (i + 4 < b.size() && at(i) == 0xFF) {
        const int marker = at(i + 1);
        const qsizetype length = (at(i + 2) << 8) | at(i + 3);
        if (marker == 0xDB && m.table0.isEmpty() && (at(i + 4) & 0x0F) == 0)
            for (int k = 0; k < 64; ++k)
                m.table0.append(at(i + 5 + k));
        if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && m.frame == 0) {
            m.frame = marker;
            m.components = at(i + 9);
            m.lumaH = at(i + 11) >> 4;
            m.lumaV = at(i + 11) & 0x0F;
        }
        if (marker == 0xDA)
            break;
        i += 2 + length;
    }
    return m;
}

// The luminance table Qt's writer (libjpeg's scaling) uses at a quality.
inline QList<int> TableAtQuality(int quality)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::gray);
    return ReadMarkers(Encode(img, "jpeg", quality)).table0;
}

// Bit depth and colour type from a PNG's header; -1 when it is no PNG.
inline QPair<int, int> PngDepthAndType(const QByteArray &b)
{
    if (!b.startsWith("\x89PNG") || b.size() < 26)
        return {-1, -1};
    return {int(uchar(b[24])), int(uchar(b[25]))};
}

} // namespace photo
