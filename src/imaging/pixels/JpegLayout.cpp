/*
 * Walks the marker segments of a JPEG to learn how it was coded, then derives a likely save
 * quality and the memory its coefficients need. The name and byte array overloads both end in the
 * pointer overload, which does the walk and fills one JpegLayout. Sampling factors gathered from
 * the frame header are kept until the walk is over, since the luma ratios and CoefficientBytes
 * need the complete set. EstimateJpegQuality works only from the table the walk stored. Data cut
 * off partway ends the walk early and keeps what was read until then.
 */
#include "imaging/pixels/JpegLayout.h"

#include "base/FileSystemName.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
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

bool IsFrameMarker(uchar m)
{
    // 0xC4, 0xC8 and 0xCC lie inside the frame range but are Huffman tables, a reserved code and
    // arithmetic conditioning; reading them as a frame would yield a nonsense size.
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
    qint64 bytes = 0;
    for (const Sampling &s : components) {
        // At width 101 with factors 2 and 1, the first component is 101 samples, 13 blocks, padded
        // to 14; the second is 51 samples, 7 blocks.
        const qint64 w = (qint64(width) * s.h + hMax - 1) / hMax;
        const qint64 h = (qint64(height) * s.v + vMax - 1) / vMax;
        bytes += RoundUp((w + 7) / 8, s.h) * RoundUp((h + 7) / 8, s.v) * 128;
    }
    return bytes;
}

// The table with id 0 of a DQT segment (the luminance table by custom), 8- or 16-bit entries.
void ReadFirstTable(const uchar *p, qint64 n, QList<int> &table)
{
    qint64 i = 0;
    while (i < n) {
        const int precision = p[i] >> 4;
        const int id = p[i] & 0x0F;
        const qint64 size = precision ? 128 : 64;
        // A table that would run past the segment is not read in part, so the list stays empty or
        // holds exactly 64 entries.
        if (i + 1 + size > n)
            return;
        if (id == 0) {
            table.reserve(64);
            for (int k = 0; k < 64; ++k)
                table.append(precision ? Read16(p + i + 1 + 2 * k) : p[i + 1 + k]);
            return;
        }
        i += 1 + size;
    }
}

// The luminance table of the JPEG standard (Annex K), in zigzag order.
constexpr int kStandardLuma[64] = {16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
                                   26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51,
                                   56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87,
                                   95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};

} // namespace

int EstimateJpegQuality(const JpegLayout &layout)
{
    if (layout.lumaTable.size() != 64)
        return 0;
    // The scaling of the common encoders: 5000 / q below 50, 200 - 2q above.
    int best = 0;
    qint64 bestDistance = -1;
    for (int q = 1; q <= 100; ++q) {
        // Quality 75 gives scale 50, so the first entry 16 becomes (16 × 50 + 50) / 100 = 8. At
        // quality 1 the scale is 5000 and the clamp holds that entry at 255.
        const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
        qint64 distance = 0;
        for (int k = 0; k < 64; ++k) {
            const int expected = std::clamp((kStandardLuma[k] * scale + 50) / 100, 1, 255);
            distance += std::abs(expected - layout.lumaTable[k]);
        }
        if (bestDistance < 0 || distance <= bestDistance) { // ties go to the higher quality
            best = q;
            bestDistance = distance;
        }
    }
    return best;
}

JpegLayout ReadJpegLayout(const QString &name)
{
    QFile file;
    if (!FsOpenRead(file, name))
        return JpegLayout();
    // The returned layout owns its values, so nothing points into the mapping once file is
    // destroyed. An empty file or a refused mapping takes the readAll path.
    const qint64 size = file.size();
    // Mapped where the file system allows it, so a large file is not copied to be looked at.
    if (const uchar *data = size > 0 ? file.map(0, size) : nullptr)
        return ReadJpegLayout(data, size);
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
        // Step one byte only, because the second 0xFF may itself be the prefix of the real marker.
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD9) { // end of image
            layout.ended = layout.scans > 0;
            break;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2; // markers without a length
            continue;
        }
        if (i + 3 >= n)
            break;
        const qint64 segment = i + 4;
        // The stored length counts its own two bytes. A length below 2 makes end - segment
        // negative, which the frame check and ReadFirstTable both turn away, while i still
        // advances.
        const qint64 end = i + 2 + Read16(data + i + 2);
        if (end > n)
            break;
        if (IsFrameMarker(marker) && !layout.framed && end - segment >= 6) {
            layout.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            layout.height = Read16(data + segment + 1);
            layout.width = Read16(data + segment + 3);
            const int count = data[segment + 5];
            layout.components = count;
            // Each component takes three bytes, the middle one holding both factors: 0x21 means h
            // = 2, v = 1. A zero factor is raised to 1 because later code divides by it.
            for (int c = 0; c < count && segment + 6 + 3 * c + 2 < end; ++c) {
                const uchar factors = data[segment + 6 + 3 * c + 1];
                components.push_back({std::max(1, factors >> 4), std::max(1, factors & 0x0F)});
            }
            layout.framed = layout.width > 0 && layout.height > 0 && !components.empty();
        }
        if (marker == 0xDB && layout.lumaTable.isEmpty())
            ReadFirstTable(data + segment, end - segment, layout.lumaTable);
        // Must precede the scan loop below, which starts at the first byte after the scan header
        // and stops on the next real marker for the outer loop to handle.
        i = end;
        if (marker == 0xDA) {
            ++layout.scans;
            // Entropy-coded data: a 0xFF in it is followed by 0 or a restart marker.
            while (i + 1 < n &&
                   !(data[i] == 0xFF && data[i + 1] != 0x00 && (data[i + 1] < 0xD0 || data[i + 1] > 0xD7)))
                ++i;
        }
    }
    // Horizontal factors 2, 1, 1 leave lumaH at 2, while 2, 2, 2 leave it at 1. A single component
    // keeps 1 × 1 whatever its factors say.
    if (components.size() > 1) {
        layout.lumaH = components[0].h;
        layout.lumaV = components[0].v;
        for (qsizetype c = 1; c < qsizetype(components.size()); ++c) {
            layout.lumaH = std::max(1, layout.lumaH / components[c].h);
            layout.lumaV = std::max(1, layout.lumaV / components[c].v);
        }
    }
    if (layout.framed && (layout.progressive || layout.scans > 1))
        layout.coefficientBytes = CoefficientBytes(layout.width, layout.height, components);
    return layout;
}
