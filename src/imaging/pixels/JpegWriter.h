#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// How a JPEG is coded: what Qt's writer does not let one choose (chroma subsampling).
struct JpegWriteOptions {
    int quality = 90;
    int lumaH = 2, lumaV = 2; // 1, 1 keeps full colour resolution (4:4:4)
    bool progressive = false;
    bool grey = false; // one grey component (the picture is taken as grey)
    bool cmyk = false; // four components, inverted as Adobe's programs write them
    QByteArray icc;    // written as the colour profile when not empty
};

// Encodes the picture (any layout; alpha is dropped) with libjpeg. Empty, with error set,
// when libjpeg refuses.
QByteArray WriteJpeg(const QImage &picture, const JpegWriteOptions &options, QString *error = nullptr);
