/*
 * Turns an edited picture into JPEG or PNG bytes, choosing the coding from what the opened file
 * was. EncodeSavedPicture picks the codec, EncodePng or EncodeJpeg settles layout and options from
 * the metadata, and WritePictureMetadata then adds the carried blocks to the finished bytes. Empty
 * bytes mean failure all the way up, with the reason in error; a problem with the metadata alone
 * still leaves a usable picture.
 */
#include "imaging/pixels/PictureEncoder.h"

#include "imaging/pixels/JpegWriter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QHash>
#include <QImageWriter>

#include <algorithm>

namespace
{

// The data colour space a profile's header names ("RGB ", "GRAY", "CMYK").
QByteArray IccColourSpace(const QByteArray &icc)
{
    // An ICC header takes 128 bytes and names its data colour space in bytes 16 to 19. Anything
    // shorter gives an empty name, which equals no model, so EncodeJpeg leaves such a profile out.
    return icc.size() >= 128 ? icc.mid(16, 4) : QByteArray();
}


// The picture's colours when there are at most 256 of them, else empty.
QList<QRgb> PaletteOf(const QImage &img)
{
    // Alpha counts as part of the colour: one red at two opacities takes two entries.
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> seen;
    QList<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (seen.contains(row[x]))
                continue;
            // Indexes must fit a byte, so the 257th distinct colour ends the scan.
            if (colours.size() == 256)
                return {};
            seen.insert(row[x], int(colours.size()));
            colours.append(row[x]);
        }
    }
    return colours;
}

// colours must come from PaletteOf on the same picture: a colour missing from the index would
// silently become entry 0.
QImage AsPalette(const QImage &img, const QList<QRgb> &colours)
{
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> index;
    for (qsizetype i = 0; i < colours.size(); ++i)
        index.insert(colours[i], int(i));
    QImage out(img.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    out.setColorTable(colours);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *to = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            to[x] = uchar(index.value(from[x]));
    }
    return out;
}

// The tests run from narrowest to widest. Colour type 3 is PNG's palette and 0 its grey; a palette
// picture that now has 300 colours falls through to the later tests.
QImage PngLayout(const QImage &picture, const PictureMetadata &m)
{
    const bool fromPng = m.format == PictureMetadata::Format::Png;
    if (fromPng && m.pngColourType == 3) {
        const QList<QRgb> colours = PaletteOf(picture);
        if (!colours.isEmpty())
            return AsPalette(picture, colours);
    }
    const bool opaque = IsOpaquePicture(picture);
    // Grayscale8 has no alpha, so the picture must be opaque as well as grey.
    if (fromPng && m.pngColourType == 0 && opaque && IsGreyPicture(picture))
        return picture.convertToFormat(QImage::Format_Grayscale8);
    // A 32-bit picture with nothing transparent (a rotated photo) is written without alpha.
    if (picture.hasAlphaChannel() && opaque)
        return picture.convertToFormat(QImage::Format_RGB32);
    return picture;
}

QByteArray EncodePng(const QImage &picture, int quality, const PictureMetadata &m, QString &error)
{
    // out is built over this buffer, which has to stay valid as long as that image does, so layout
    // must not go first.
    const QImage layout = PngLayout(picture, m);
    // The same pixels without the text and profile the decoder left on the picture: only what
    // the file held goes out again.
    QImage out(layout.constBits(), layout.width(), layout.height(), layout.bytesPerLine(), layout.format());
    // Raw bits come without a colour table, and the indexes mean nothing until it is set.
    if (layout.format() == QImage::Format_Indexed8)
        out.setColorTable(layout.colorTable());
    for (const auto &[key, value] : m.pngText)
        out.setText(key, value);
    out.setColorSpace(m.icc.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(m.icc));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(quality);
    // The partial output is dropped on failure because callers recognise failure by empty bytes.
    if (!writer.write(out)) {
        error = writer.errorString();
        return QByteArray();
    }
    return bytes;
}

// Tries the source file's own coding first, then plain options if that is refused.
QByteArray EncodeJpeg(const QImage &picture, int quality, const PictureMetadata &m, QString &error)
{
    JpegWriteOptions o;
    o.quality = quality;
    if (m.format == PictureMetadata::Format::Jpeg) {
        // Asking for 75 on a file estimated at 92 writes 92; asking for 95 writes 95.
        o.quality = std::max(quality, m.jpegQuality);
        o.progressive = m.progressive;
        // One component in the file is not enough, since colour may have been added since it was
        // opened.
        o.grey = m.jpegComponents == 1 && IsGreyPicture(picture);
        o.cmyk = m.jpegComponents == 4;
        if (m.jpegComponents == 3) {
            o.lumaH = m.lumaH;
            o.lumaV = m.lumaV;
        }
    }
    // A profile describes one colour model: a CMYK or grey one on RGB pixels would be misread.
    const QByteArray model = o.grey ? QByteArray("GRAY") : o.cmyk ? QByteArray("CMYK") : QByteArray("RGB ");
    if (IccColourSpace(m.icc) == model)
        o.icc = m.icc;
    QByteArray bytes = WriteJpeg(picture, o, &error);
    // For a source that was not a JPEG the first try already used the plain options, so a second
    // would only repeat it.
    if (!bytes.isEmpty() || m.format != PictureMetadata::Format::Jpeg)
        return bytes;
    // A coding libjpeg will not write again (a damaged file's sampling factors, say) must not
    // keep the picture from being saved: it is written the usual way instead.
    JpegWriteOptions usual;
    usual.quality = o.quality;
    if (IccColourSpace(m.icc) == "RGB ")
        usual.icc = m.icc;
    bytes = WriteJpeg(picture, usual, &error);
    // The first try may have left its reason here, which must not accompany a picture that was
    // written.
    if (!bytes.isEmpty())
        error.clear();
    return bytes;
}

} // namespace

bool IsGreyPicture(const QImage &picture)
{
    if (picture.isGrayscale())
        return true;
    // Equality of three bytes does not depend on their order, so BGR rows are compared as they
    // are.
    const QImage rgb = picture.format() == QImage::Format_BGR888 || picture.format() == QImage::Format_RGB888
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB888);
    // Rows are padded to whole 32-bit words (5 pixels use 15 of 16 bytes), so p starts afresh on
    // each row.
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                return false;
    }
    return true;
}

EncodedPicture EncodeSavedPicture(const QImage &picture, const char *format, int quality,
                                  const PictureMetadata &metadata)
{
    EncodedPicture result;
    // Any format name other than "png" is written as JPEG.
    const bool png = qstrcmp(format, "png") == 0;
    result.bytes = png ? EncodePng(picture, quality, metadata, result.error)
                       : EncodeJpeg(picture, quality, metadata, result.error);
    if (result.bytes.isEmpty()) {
        if (result.error.isEmpty())
            result.error = QStringLiteral("The picture could not be encoded");
        return result;
    }
    // WritePictureMetadata replaces the bytes only when it succeeds, so after a failure here they
    // still hold the encoded picture.
    QString reason;
    if (!WritePictureMetadata(result.bytes, metadata, picture.size(), &reason))
        result.metadataError = reason;
    return result;
}

bool IsOpaquePicture(const QImage &img)
{
    if (!img.hasAlphaChannel())
        return true;
    // The loop below reads rows as 32-bit QRgb, which only these two alpha layouts allow here.
    // Answering false for the rest makes PngLayout keep their alpha.
    if (img.format() != QImage::Format_ARGB32 && img.format() != QImage::Format_ARGB32_Premultiplied)
        return false; // other layouts with alpha are written as they are
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}
