/*
 * Walks the marker segments of a JPEG from one length field to the next, collecting the frame
 * size, the sampling factors and the number of scans. The overloads for a file and a byte array
 * end in the pointer version, which does the walk and works out the coefficient memory last. Data
 * that breaks off early ends the walk, and what was found until then is returned.
 */
#include "imaging/pixels/JpegLayout.h"

#include "base/FileSystemName.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace
{

struct Sampling {
    int h = 1, v = 1;
};

int Read16(const uchar *p)
{
    return (p[0] << 8) | p[1];
}

// C4, C8 and CC lie inside the range but are not frames: Huffman tables, a reserved code and
// arithmetic conditioning.
bool IsFrameMarker(uchar m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

qint64 RoundUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step * step;
}

// libjpeg's full-image coefficient buffer: every component's blocks, padded to its sampling
// factors, 64 coefficients of 2 bytes each.
qint64 CoefficientBytes(int width, int height, const std::vector<Sampling> &components)
{
    int hMax = 1, vMax = 1;
    for (const Sampling &s : components) {
        hMax = std::max(hMax, s.h);
        vMax = std::max(vMax, s.v);
    }
    // For 100 × 50 with factors 2×2, 1×1, 1×1 the first component has 13 × 7 blocks, padded to 14
    // × 8 = 14336 bytes; the others are 50 × 25, so 7 × 4 blocks or 3584 bytes each, 21504 in all.
    qint64 bytes = 0;
    for (const Sampling &s : components) {
        const qint64 w = (qint64(width) * s.h + hMax - 1) / hMax;
        const qint64 h = (qint64(height) * s.v + vMax - 1) / vMax;
        bytes += RoundUp((w + 7) / 8, s.h) * RoundUp((h + 7) / 8, s.v) * 128;
    }
    return bytes;
}

} // namespace

JpegLayout ReadJpegLayout(const QString &name)
{
    QFile file;
    if (!FsOpenRead(file, name))
        return JpegLayout();
    const qint64 size = file.size();
    // Mapped where the file system allows it, so a large file is not copied to be looked at.
    if (const uchar *data = size > 0 ? file.map(0, size) : nullptr)
        return ReadJpegLayout(data, size);
    // Reached when the file is empty or cannot be mapped; an empty array then fails the length
    // check and stays unframed.
    const QByteArray copy = file.readAll();
    return ReadJpegLayout(copy);
}

JpegLayout ReadJpegLayout(const QByteArray &bytes)
{
    return ReadJpegLayout(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

JpegLayout ReadJpegLayout(const uchar *data, qint64 n)
{
    JpegLayout layout;
    if (n < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return layout;
    std::vector<Sampling> components;
    qint64 i = 2;
    while (i + 1 < n) {
        if (data[i] != 0xFF) {
            ++i;
            continue;
        }
        const uchar marker = data[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD9) // end of image
            break;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2; // markers without a length
            continue;
        }
        if (i + 3 >= n)
            break;
        const qint64 segment = i + 4;
        // The length counts its own two bytes but not the marker. Even a length of 0 puts end at i
        // + 2, so the walk always moves forward.
        const qint64 end = i + 2 + Read16(data + i + 2);
        if (end > n)
            break;
        if (IsFrameMarker(marker) && !layout.framed && end - segment >= 6) {
            layout.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            layout.height = Read16(data + segment + 1);
            layout.width = Read16(data + segment + 3);
            const int count = data[segment + 5];
            for (int c = 0; c < count && segment + 6 + 3 * c + 2 < end; ++c) {
                // One byte holds both factors, 0x21 meaning h = 2 and v = 1. A zero is raised to 1
                // because RoundUp divides by the factor.
                const uchar factors = data[segment + 6 + 3 * c + 1];
                components.push_back({std::max(1, factors >> 4), std::max(1, factors & 0x0F)});
            }
            layout.framed = layout.width > 0 && layout.height > 0 && !components.empty();
        }
        i = end;
        if (marker == 0xDA) {
            ++layout.scans;
            // Entropy-coded data: a 0xFF in it is followed by 0 or a restart marker.
            while (i + 1 < n &&
                   !(data[i] == 0xFF && data[i + 1] != 0x00 && (data[i + 1] < 0xD0 || data[i + 1] > 0xD7)))
                ++i;
        }
    }
    // Waits for the end of the walk because the scan count is only known then. A progressive frame
    // gets a figure even with a single scan.
    if (layout.framed && (layout.progressive || layout.scans > 1))
        layout.coefficientBytes = CoefficientBytes(layout.width, layout.height, components);
    return layout;
}
