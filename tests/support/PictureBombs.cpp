#include "PictureBombs.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

namespace
{

// Gradients, so the codecs have real data to encode.
QImage SeedPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 251, y % 241, (x / 251 * 37 + y / 241 * 53) % 256));
    return img;
}

} // namespace

QByteArray Encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(img);
    return bytes;
}

quint32 Crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG whose header claims 100000 × 100000 pixels.
QByteArray HugePng()
{
    QByteArray png = Encoded(SeedPicture(8, 8), "png");
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, 100000); // IHDR data starts after signature (8), length (4) and type (4)
    put32(20, 100000);
    put32(29, Crc32(png.mid(12, 17)));
    return png;
}

void Put32BE(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// A small progressive JPEG whose frame header is changed to claim 16000 × 16000 pixels.
QByteArray ProgressiveJpegBomb()
{
    QByteArray jpg;
    QBuffer buffer(&jpg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(50);
    writer.write(SeedPicture(32, 32));
    for (int i = 2; i + 9 < jpg.size();) {
        const quint8 marker = quint8(jpg[i + 1]);
        const int length = (quint8(jpg[i + 2]) << 8) | quint8(jpg[i + 3]);
        if (marker == 0xC2) { // progressive frame: height and width follow the precision byte
            jpg[i + 5] = char(16000 >> 8);
            jpg[i + 6] = char(16000 & 0xFF);
            jpg[i + 7] = char(16000 >> 8);
            jpg[i + 8] = char(16000 & 0xFF);
            return jpg;
        }
        i += 2 + length;
    }
    return QByteArray(); // no progressive frame: the writer ignored the request
}

// A PNG claiming 16000 × 16000 with the data of 32 × 32 and no end.
QByteArray TruncatedPngBomb()
{
    QByteArray png = Encoded(SeedPicture(32, 32), "png");
    Put32BE(png, 16, 16000);
    Put32BE(png, 20, 16000);
    Put32BE(png, 29, Crc32(png.mid(12, 17)));
    return png.left(png.size() - 12); // without IEND
}

// An uncompressed 24-bit BMP claiming 16000 × 16000 with a few hundred bytes of pixels.
QByteArray TruncatedBmpBomb()
{
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(54, bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(16000, bmp.data() + 18);
    qToLittleEndian<qint32>(16000, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(24, bmp.data() + 28);
    return bmp + QByteArray(300, char(0x80));
}

// A GIF whose screen and only frame are 16000 × 16000, cut off in its first data block.
QByteArray TruncatedGifBomb()
{
    QByteArray gif("GIF89a");
    auto put16 = [&](int v) {
        gif += char(v & 0xFF);
        gif += char(v >> 8);
    };
    put16(16000);
    put16(16000);
    gif += QByteArray::fromHex("f00000000000ffffff"); // global table of two colours
    gif += ',';
    put16(0);
    put16(0);
    put16(16000);
    put16(16000);
    gif += QByteArray::fromHex("000205841d817a50"); // no local table, code size 2, 5 of the bytes
    return gif;
}
