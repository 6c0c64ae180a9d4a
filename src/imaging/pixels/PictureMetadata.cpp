/*
 * Carries what a picture file holds besides its pixels from opening to saving. ReadPictureMetadata
 * tells the format by its signature, notes how the file was coded, and collects the EXIF, XMP,
 * IPTC, comment and colour profile through Exiv2. WritePictureMetadata puts those blocks,
 * corrected for the new size and orientation, into freshly encoded bytes. Both call InitExiv2
 * before using the library, whose setup is shared by the whole process. Exceptions thrown while
 * the blocks are handled stop here: reading keeps what it has, writing returns false.
 */
#include "imaging/pixels/PictureMetadata.h"

#include "base/FileSystemName.h"
#include "imaging/pixels/JpegLayout.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <exiv2/exiv2.hpp>

#include <mutex>
#include <stdexcept>
#include <string>

// Reached through PictureMetadata::blocks, which the reader sets only when at least one of these
// holds something; null therefore means there is nothing to write back.
struct PictureMetadataBlocks {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
    std::string comment;
};

namespace
{

std::mutex &XmpMutex()
{
    static std::mutex m;
    return m;
}

// Exiv2 calls this with true before it enters the XMP toolkit and false afterwards. The mutex is
// not recursive, so code here must not hold it while calling Exiv2.
void LockXmp(void *, bool lock)
{
    if (lock)
        XmpMutex().lock();
    else
        XmpMutex().unlock();
}

// Exiv2's XMP toolkit is set up once, with a lock, before any thread uses it; its warnings
// would go to the terminal, and what it refuses is reported by the caller instead.
void InitExiv2()
{
    // Threads arriving during the first call wait until the setup is complete.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(LockXmp, nullptr);
    });
}

const Exiv2::byte *Bytes(const QByteArray &b)
{
    return reinterpret_cast<const Exiv2::byte *>(b.constData());
}

// Keys matched here stay out of pngText; otherwise the same block would reach the saved file by
// two routes, as text and through Exiv2.
bool IsMetadataTextKey(const QString &key)
{
    // Blocks Exiv2 carries itself, and the PNG writer's own keys.
    return key == QLatin1String("XML:com.adobe.xmp") || key.startsWith(QLatin1String("Raw profile type"));
}

// The signature takes 8 bytes and the chunk length 4, so the type stands at 12, width at 16,
// height at 20, depth at 24 and colour type at 25. The 13 bytes of IHDR data end at 29, hence the
// size test.
void ReadPngHeader(const QByteArray &file, PictureMetadata &m)
{
    // The signature, then IHDR: length, type, width, height, depth, colour type.
    if (file.size() < 29 || file.mid(12, 4) != "IHDR")
        return;
    m.pngBitDepth = uchar(file[24]);
    m.pngColourType = uchar(file[25]);
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer, "png");
    for (const QString &key : reader.textKeys())
        if (!key.isEmpty() && !IsMetadataTextKey(key))
            m.pngText.append({key, reader.text(key)});
}

void ReadJpegCoding(const QByteArray &file, PictureMetadata &m)
{
    const JpegLayout layout = ReadJpegLayout(file);
    m.jpegComponents = layout.components;
    m.lumaH = layout.lumaH;
    m.lumaV = layout.lumaV;
    m.progressive = layout.progressive;
    m.jpegQuality = EstimateJpegQuality(layout);
    // Set only for a file whose frame was understood but whose end was not found; one without a
    // readable frame is not called truncated.
    m.truncated = layout.framed && !layout.ended;
}

// Changes a tag the file already has and never adds one. Setting from text lets Exiv2 parse the
// number into the tag's existing type, so a short stays a short.
void SetWherePresent(Exiv2::ExifData &data, const char *key, uint32_t value)
{
    const auto it = data.findKey(Exiv2::ExifKey(key));
    if (it != data.end())
        it->setValue(std::to_string(value));
}

void SetWherePresent(Exiv2::XmpData &data, const char *key, uint32_t value)
{
    const auto it = data.findKey(Exiv2::XmpKey(key));
    if (it != data.end())
        it->setValue(std::to_string(value));
}

} // namespace

PictureMetadata ReadPictureMetadata(const QByteArray &file)
{
    PictureMetadata m;
    if (file.startsWith("\xFF\xD8"))
        m.format = PictureMetadata::Format::Jpeg;
    else if (file.startsWith("\x89PNG\r\n\x1a\n"))
        m.format = PictureMetadata::Format::Png;
    else {
        // Exiv2 is not asked about other formats; they keep only this mark.
        m.format = file.isEmpty() ? PictureMetadata::Format::None : PictureMetadata::Format::Other;
        return m;
    }
    // Done before Exiv2 is involved, so a damaged block further on does not cost the coding
    // details.
    if (m.format == PictureMetadata::Format::Jpeg)
        ReadJpegCoding(file, m);
    else
        ReadPngHeader(file, m);
    InitExiv2();
    try {
        const Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Bytes(file), long(file.size()));
        if (!image.get())
            return m;
        image->readMetadata();
        auto blocks = std::make_shared<PictureMetadataBlocks>();
        blocks->exif = image->exifData();
        blocks->xmp = image->xmpData();
        blocks->iptc = image->iptcData();
        blocks->comment = image->comment();
        if (!blocks->exif.empty() || !blocks->xmp.empty() || !blocks->iptc.empty() ||
            !blocks->comment.empty())
            m.blocks = std::move(blocks);
        if (image->iccProfileDefined()) {
            // The buffer belongs to image, which goes at the end of this block, so the bytes are
            // copied out.
            const Exiv2::DataBuf *icc = image->iccProfile();
            m.icc = QByteArray(reinterpret_cast<const char *>(icc->pData_), int(icc->size_));
        }
    } catch (const std::exception &) {
        // A damaged block: the picture opens without what could not be read.
    } catch (...) {
    }
    return m;
}

// A file that cannot be opened gives default metadata, without a reason.
PictureMetadata ReadPictureMetadataFile(const QString &name)
{
    QFile file;
    if (!FsOpenRead(file, name))
        return PictureMetadata();
    return ReadPictureMetadata(file.readAll());
}

// encoded is assigned only in the last step, so whenever this returns false the caller still has
// the picture as it was encoded.
bool WritePictureMetadata(QByteArray &encoded, const PictureMetadata &metadata, const QSize &size,
                          QString *error)
{
    if (!metadata.blocks)
        return true;
    InitExiv2();
    try {
        const Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Bytes(encoded), long(encoded.size()));
        if (!image.get())
            throw std::runtime_error("the encoded picture is not understood");
        image->readMetadata(); // the colour profile the encoder wrote stays

        // Edited as a copy: the blocks belong to the caller's metadata, and a later save must find
        // them unchanged.
        Exiv2::ExifData exif = metadata.blocks->exif;
        // The two indexed assignments below add their tags when missing; without this test a
        // picture that had no EXIF would gain a block.
        if (!exif.empty()) {
            // The old thumbnail shows the old picture.
            Exiv2::ExifThumb(exif).erase();
            // The picture is saved upright, at its new size.
            SetWherePresent(exif, "Exif.Image.Orientation", 1);
            // A photo stored as 4000 × 3000 with orientation 6 opens as 3000 × 4000, so the tags
            // become 1, 3000 and 4000. Keeping 6 would make viewers turn it again.
            SetWherePresent(exif, "Exif.Image.ImageWidth", uint32_t(size.width()));
            SetWherePresent(exif, "Exif.Image.ImageLength", uint32_t(size.height()));
            exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
            exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
        }
        // XMP can repeat the same facts, and programs that prefer it would show the old ones. Only
        // properties already there change, so an empty packet stays empty.
        Exiv2::XmpData xmp = metadata.blocks->xmp;
        SetWherePresent(xmp, "Xmp.tiff.Orientation", 1);
        SetWherePresent(xmp, "Xmp.exif.PixelXDimension", uint32_t(size.width()));
        SetWherePresent(xmp, "Xmp.exif.PixelYDimension", uint32_t(size.height()));
        SetWherePresent(xmp, "Xmp.tiff.ImageWidth", uint32_t(size.width()));
        SetWherePresent(xmp, "Xmp.tiff.ImageLength", uint32_t(size.height()));

        image->setExifData(exif);
        image->setXmpData(xmp);
        image->setIptcData(metadata.blocks->iptc);
        if (!metadata.blocks->comment.empty())
            image->setComment(metadata.blocks->comment);
        // The result lands in the image's own memory buffer, not in encoded, so it is read back
        // from there.
        image->writeMetadata();

        Exiv2::BasicIo &io = image->io();
        // Opening also moves the position back to the start, which the full read below relies on.
        if (io.open() != 0)
            throw std::runtime_error("the written picture cannot be read back");
        const long n = io.size();
        QByteArray out(qsizetype(n), Qt::Uninitialized);
        const long got = io.read(reinterpret_cast<Exiv2::byte *>(out.data()), n);
        io.close();
        // out began uninitialised, so a short read would leave garbage at its end.
        if (got != n)
            throw std::runtime_error("the written picture cannot be read back");
        encoded = std::move(out);
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("unknown error");
    }
    return false;
}
