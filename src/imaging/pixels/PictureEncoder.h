#pragma once

#include "imaging/pixels/PictureMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// A picture encoded for a file, with what it carried when it was opened.
struct EncodedPicture {
    QByteArray bytes;      // empty when the picture could not be encoded
    QString error;         // why not
    QString metadataError; // set when the picture is encoded but without its EXIF, XMP and IPTC
};

// PNG quality for a zlib level, as Qt's writer maps quality onto the level.
constexpr int PngSaveQuality = 25; // level 7

// Encodes the picture as "jpeg" or "png", keeping what metadata says the picture was: a JPEG
// keeps its chroma subsampling, its progressive coding, its CMYK, its grey when the picture
// is still grey, and a quality of at least its own; a PNG keeps its palette while the colours
// still fit one, its grey and its text. Both keep the colour profile (where it fits the
// colour model written) and the EXIF, XMP and IPTC (see WritePictureMetadata). quality is the JPEG quality,
// or Qt's PNG quality. Runs on any thread.
EncodedPicture EncodeSavedPicture(const QImage &picture, const char *format, int quality,
                                  const PictureMetadata &metadata);

// True when every pixel has equal red, green and blue.
bool IsGreyPicture(const QImage &picture);

// True when every pixel is fully opaque, whatever the layout says.
bool IsOpaquePicture(const QImage &picture);
