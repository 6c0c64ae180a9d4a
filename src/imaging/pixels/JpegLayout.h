#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What a JPEG file's markers say about the work of decoding it, read without decoding.
struct JpegLayout {
    bool framed = false;      // a start-of-frame with a size was found
    bool progressive = false; // a progressive frame
    int width = 0, height = 0;
    int scans = 0; // start-of-scan markers in the file
    // Bytes the decoder keeps for the whole picture's coefficients when the file has more than
    // one scan (libjpeg buffers every block of every component then); 0 for one scan.
    qint64 coefficientBytes = 0;
};

// Reads the markers of the file; framed is false for a file that is not a JPEG.
JpegLayout ReadJpegLayout(const QString &name);
// The same for a picture held in memory (n bytes at data).
JpegLayout ReadJpegLayout(const QByteArray &bytes);
JpegLayout ReadJpegLayout(const uchar *data, qint64 n);
