#pragma once

#include <QByteArray>
#include <QImage>

// Small files that declare huge pictures, the kind a hostile or damaged download holds.
// Shared by the loader's tests and its benchmark.

// The picture encoded in the given format by Qt's own writer.
QByteArray Encoded(const QImage &img, const char *format);
// PNG's chunk checksum.
quint32 Crc32(const QByteArray &data);
void Put32BE(QByteArray &b, int at, quint32 v);

// A valid PNG whose header claims 100000 × 100000 pixels.
QByteArray HugePng();
// A small progressive JPEG whose frame header is changed to claim 16000 × 16000 pixels;
// empty where the writer makes no progressive frame.
QByteArray ProgressiveJpegBomb();
// A PNG claiming 16000 × 16000 with the data of 32 × 32 and no end.
QByteArray TruncatedPngBomb();
// An uncompressed 24-bit BMP claiming 16000 × 16000 with a few hundred bytes of pixels.
QByteArray TruncatedBmpBomb();
// A GIF whose screen and only frame are 16000 × 16000, cut off in its first data block.
QByteArray TruncatedGifBomb();
