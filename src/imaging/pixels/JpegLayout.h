#pragma once

#include <QByteArray>
#include <QList>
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
    // What a save keeps of the way the picture was coded.
    int components = 0;       // 1 grey, 3 colour, 4 CMYK
    int lumaH = 1, lumaV = 1; // sampling factors of the first component against the others
    QList<int> lumaTable;     // the first quantisation table (zigzag order), empty when absent
    bool ended = false;       // the end-of-image marker follows the last scan
};

// The quality (1 … 100) whose standard scaled luminance table lies nearest the file's, or 0
// when the file has no table.
int EstimateJpegQuality(const JpegLayout &layout);

// Reads the markers of the file; framed is false for a file that is not a JPEG.
JpegLayout ReadJpegLayout(const QString &name);
// The same for a picture held in memory (n bytes at data).
JpegLayout ReadJpegLayout(const QByteArray &bytes);
JpegLayout ReadJpegLayout(const uchar *data, qint64 n);
