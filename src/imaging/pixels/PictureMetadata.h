#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <memory>

struct PictureMetadataBlocks;

// What a picture file carries besides its pixels, read when it is opened so that every file
// saved from the picture carries it too: the camera's EXIF, XMP and IPTC, the colour profile,
// PNG text, and how the pixels were coded (format, depth, sampling, quality).
struct PictureMetadata {
    enum class Format { None, Jpeg, Png, Other };
    Format format = Format::None; // what the file holds, whatever its name says

    // JPEG coding
    int jpegComponents = 0;   // 1 grey, 3 colour, 4 CMYK
    int lumaH = 2, lumaV = 2; // chroma subsampling as luma sampling factors (1, 1 is 4:4:4)
    bool progressive = false;
    int jpegQuality = 0;    // estimated from the quantisation tables; 0 when unknown
    bool truncated = false; // the file ends before the picture does

    // PNG coding
    int pngBitDepth = 0;
    int pngColourType = -1; // 0 grey, 2 colour, 3 palette, 4 grey with alpha, 6 colour with alpha
    QList<QPair<QString, QString>> pngText; // text chunks other than the metadata blocks

    QByteArray icc; // the colour profile, as the file held it

    // EXIF, XMP, IPTC and the JPEG comment, as Exiv2 read them; null when there were none.
    std::shared_ptr<const PictureMetadataBlocks> blocks;

    bool hasCameraData() const { return blocks != nullptr; }
    bool deepPng() const { return format == Format::Png && pngBitDepth > 8; }
};

// Reads what the bytes of a picture file carry. Never throws: a block that cannot be read is
// left out, and a file that is no picture gives format None.
PictureMetadata ReadPictureMetadata(const QByteArray &file);
PictureMetadata ReadPictureMetadataFile(const QString &name);

// Writes the EXIF, XMP, IPTC and comment of metadata into an encoded JPEG or PNG held in
// memory, for a picture now of the given size and upright: the orientation becomes 1, the
// pixel dimensions follow the size and the old EXIF thumbnail goes. The colour profile is the
// encoder's. False with error set, and encoded unchanged, when Exiv2 refuses.
bool WritePictureMetadata(QByteArray &encoded, const PictureMetadata &metadata, const QSize &size,
                          QString *error = nullptr);
