/*
 * Changes the pixels of whole pictures or of a selected area. The median, the block averaging and
 * the posterizing work on a 24-bit version of the source and hand back a new picture, so the
 * caller decides what to do with the result. Flipping and quarter turns change the picture they
 * are given and copy whole pixels as bytes, so they work for different layouts. Sharpening and
 * smoothing set up a filter object and pass it to one shared routine, which holds the result apart
 * from the picture until the filter has succeeded.
 */
#include "imaging/pixels/Transforms.h"

#include "imaging/pixels/KernelFilters.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelMath.h"

#include <array>
#include <exception>
#include <vector>

// Slides a window along each row and keeps a histogram of 256 luminance levels, so a step to the
// right costs one column out and one column in instead of a full recount. Each level also
// remembers the colour last added to it, and the colour of the median level is what gets written.
// Pixels enter and leave in column order, so that colour belongs to a pixel still inside the
// window.
QImage MedianBitmap(const QImage &source, int a, int b)
{
    const QImage src = To24Bit(source);
    if (src.isNull())
        return QImage();
    const int w = src.width(), h = src.height();
    // Half sizes of the window: a = 2 gives hx = 1, three columns; a = 1 gives hx = 0, just the
    // pixel's own column.
    const int hx = std::max(a, 1) - 1, hy = std::max(b, 1) - 1;
    if (hx >= w || hy >= h) {
        // Then more than half of every window row (or column) lies off the picture, and each
        // window ends with a pixel from off the picture: every median is black. Answering at
        // once also keeps the counts far from overflowing for any distance.
        QImage black(w, h, QImage::Format_BGR888);
        black.fill(Qt::black);
        return black;
    }
    const long long n = (2LL * hx + 1) * (2LL * hy + 1);
    // Index of the median in the sorted window, counted from 0. With a = b = 2 there are n = 9
    // pixels and k = 4, the fifth smallest.
    const long long k = (n - 1) / 2;
    // Luminance and packed colour of every pixel, each row padded with black pixels on both
    // sides; any column off the picture is read from the padding.
    const int P = std::min(hx, w) + 1;
    // Since hx < w here, P is hx + 1. The columns asked for below run from -hx to w - 1 + hx, so
    // they all fall inside the padded row.
    const size_t stride = size_t(w) + 2 * size_t(P);
    auto at = [P, w](long long x) { return size_t(std::clamp<long long>(x, -P, w - 1LL + P) + P); };
    std::vector<uint8_t> lum(stride * h, 0);
    std::vector<uint32_t> col(stride * h, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t *p = src.constScanLine(y);
        uint8_t *l = lum.data() + stride * y + P;
        uint32_t *c = col.data() + stride * y + P;
        for (int x = 0; x < w; ++x) {
            l[x] = uint8_t(MedianLuminance(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]));
            // Blue goes into the low byte, then green, then red, the byte order of the 24-bit
            // rows; put() unpacks it in the same order.
            c[x] = uint32_t(p[x * 3]) | (uint32_t(p[x * 3 + 1]) << 8) | (uint32_t(p[x * 3 + 2]) << 16);
        }
    }
    QImage out(w, h, QImage::Format_BGR888);
    if (out.isNull())
        return QImage();
    // The writable pointer is fetched once, before the rows are shared out: bits() may detach the
    // image, which must not happen while several threads write. Each call of the lambda then
    // writes only its own rows r0 to r1 - 1.
    uchar *obits = out.bits();
    const qsizetype obpl = out.bytesPerLine();

    // Window rows off the picture are all black: they are counted in bulk, and only their
    // effect on the "last added" colour of level 0 is kept, so huge windows cost nothing extra.
    const long long rowWidth = 2LL * hx + 1;
    ParallelRows(h, (long long)w * (4 * std::min(hy, h) + 2), [&](int r0, int r1) {
        std::array<long long, 256> count;
        std::array<uint32_t, 256> colour{}; // kept from row to row
        for (int r = r0; r < r1; ++r) {
            const int top = std::max(0, r - hy), bottom = (long long)r + hy > h - 1 ? h - 1 : r + hy;
            // Number of window rows above and below the picture. With hy = 2, row 0 has top = 0
            // and above = 2; row 3 has top = 1 and above = 0.
            const long long above = (long long)hy - (r - top), belowRows = (long long)hy - (bottom - r);
            count.fill(0);
            if (above > 0) {
                count[0] += above * rowWidth;
                colour[0] = 0;
            }
            for (int y = top; y <= bottom; ++y) {
                const uint8_t *L = lum.data() + stride * y;
                const uint32_t *C = col.data() + stride * y;
                if (hx > 0) { // columns -hx .. -1
                    count[0] += hx;
                    colour[0] = 0;
                }
                const int last = std::min(hx, w - 1);
                for (int x = 0; x <= last; ++x) {
                    ++count[L[at(x)]];
                    colour[L[at(x)]] = C[at(x)];
                }
                if (hx > w - 1) {
                    count[0] += (long long)hx - (w - 1);
                    colour[0] = 0;
                }
            }
            if (belowRows > 0) {
                count[0] += belowRows * rowWidth;
                colour[0] = 0;
            }
            int m = 0;
            long long below = 0;
            // Finds the lowest level m whose running total exceeds k. From here on below is the
            // sum of the counts under level m, and below <= k < below + count[m] must hold
            // whenever put() runs. The loop ends because the counts add up to n, which is more
            // than k.
            while (below + count[size_t(m)] <= k) {
                below += count[size_t(m)];
                ++m;
            }
            uchar *o = obits + obpl * r;
            auto put = [&](int c) {
                const uint32_t v = colour[size_t(m)];
                o[c * 3] = uchar(v & 0xff);
                o[c * 3 + 1] = uchar((v >> 8) & 0xff);
                o[c * 3 + 2] = uchar((v >> 16) & 0xff);
            };
            put(0);
            for (int c = 1; c < w; ++c) {
                const size_t outIdx = at((long long)c - hx - 1), inIdx = at((long long)c + hx);
                // Off-picture rows remove and add black: counts unchanged, level 0 last set black.
                if (above > 0)
                    colour[0] = 0;
                for (int y = top; y <= bottom; ++y) {
                    const uint8_t *L = lum.data() + stride * y;
                    const int lo = L[outIdx];
                    if (count[size_t(lo)] > 0)
                        --count[size_t(lo)];
                    // While pixels are exchanged m stays put and only below is corrected, for
                    // levels under m. The loops after the exchange then move m until the condition
                    // holds again, usually by few steps because neighbouring windows share most
                    // pixels.
                    if (lo < m)
                        --below;
                    const int li = L[inIdx];
                    ++count[size_t(li)];
                    colour[size_t(li)] = col[stride * y + inIdx];
                    if (li < m)
                        ++below;
                }
                if (belowRows > 0)
                    colour[0] = 0;
                if (below > k) {
                    // Too many pixels lie under m, so m steps down and takes the counts it passes
                    // out of below.
                    while (below > k) {
                        --m;
                        below -= count[size_t(m)];
                    }
                } else {
                    while (below + count[size_t(m)] <= k) {
                        below += count[size_t(m)];
                        ++m;
                    }
                }
                put(c);
            }
        }
    });
    return out;
}

// Means are read from src and written to out, so a block is not affected by the neighbour already
// averaged. The shared column or row ends up with the mean of the block handled last.
QImage PixelateBitmap(const QImage &source, int s)
{
    if (s <= 2 || source.isNull())
        return QImage();
    const QImage src = To24Bit(source);
    QImage out = src.copy();
    const int w = src.width(), h = src.height();
    for (int x0 = 0; x0 < w; x0 += s) {
        // Both edges are inclusive, so a full block is s + 1 wide: with s = 10 the first covers
        // columns 0 to 10 and the second 10 to 20.
        const int left = x0, right = std::min(x0 + s, w - 1);
        // A last strip of fewer than four columns is not averaged. With w = 12 and s = 10 the
        // strip 10 to 11 is skipped: column 10 keeps the first block's mean and column 11 its own
        // pixels. Rows have no such minimum.
        if (right - left < 3)
            continue;
        for (int y0 = 0; y0 < h; y0 += s) {
            const int top = y0, bottom = std::min(y0 + s, h - 1);
            long long sum[3] = {0, 0, 0};
            for (int y = top; y <= bottom; ++y) {
                const uint8_t *p = src.constScanLine(y) + left * 3;
                for (int i = 0; i < (right - left + 1) * 3; i += 3) {
                    sum[0] += p[i];
                    sum[1] += p[i + 1];
                    sum[2] += p[i + 2];
                }
            }
            const long long area = (long long)(right - left + 1) * (bottom - top + 1);
            const uint8_t mean[3] = {uint8_t(sum[0] / area), uint8_t(sum[1] / area), uint8_t(sum[2] / area)};
            for (int y = top; y <= bottom; ++y) {
                uint8_t *p = out.scanLine(y) + left * 3;
                for (int i = 0; i < (right - left + 1) * 3; i += 3) {
                    p[i] = mean[0];
                    p[i + 1] = mean[1];
                    p[i + 2] = mean[2];
                }
            }
        }
    }
    return out;
}

QImage PosterizeBitmap(const QImage &source, int s)
{
    QImage out = To24Bit(source).copy();
    if (out.isNull() || s < 1)
        return out;
    // One table serves all three channels, so their order does not matter. With s = 100, 160
    // becomes 200, 50 becomes 0 (0.5 rounds to even) and 255 becomes 255, because 3 × 100 is
    // capped.
    std::array<uint8_t, 256> lut;
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = uint8_t(std::min(255LL, (long long)s * RoundHalfEven(double(v) / s)));
    for (int y = 0; y < out.height(); ++y) {
        uint8_t *p = out.scanLine(y);
        for (int i = 0; i < out.width() * 3; ++i)
            p[i] = lut[p[i]];
    }
    return out;
}

void FlipImage(QImage &picture, const std::optional<QRect> &selection)
{
    if (picture.isNull())
        return;
    const QRect r = selection ? ClipSelection(picture, *selection) : picture.rect();
    if (r.isEmpty())
        return;
    const int bpp = picture.depth() / 8;
    if (bpp < 1) { // packed layouts: pixel by pixel
        const QImage flipped = picture.copy(r).mirrored(true, false);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                picture.setPixel(r.left() + x, r.top() + y, flipped.pixel(x, y));
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint8_t *row = picture.scanLine(y);
        // Whole pixels are swapped from both ends inwards, byte by byte, so alpha moves along with
        // its colour. In a row of 5, columns 0 and 4 and then 1 and 3 change places; the middle
        // one stays.
        for (int i = 0, j = r.width() - 1; i < j; ++i, --j)
            for (int c = 0; c < bpp; ++c)
                std::swap(row[(r.left() + i) * bpp + c], row[(r.left() + j) * bpp + c]);
    }
}

void RotateBitmap(QImage &picture, int angle)
{
    if (picture.isNull() || (angle != 90 && angle != -90))
        return;
    const int w = picture.width(), h = picture.height();
    const int bpp = picture.depth() / 8;
    if (bpp < 1) {
        // Qt counts positive angles clockwise, the opposite of this function's angle, hence the
        // changed sign.
        picture = picture.transformed(QTransform().rotate(angle == 90 ? -90 : 90));
        return;
    }
    // Width and height change places. If the new image cannot be allocated, the picture stays as
    // it was.
    QImage out(h, w, picture.format());
    if (out.isNull())
        return;
    for (int y = 0; y < h; ++y) {
        const uint8_t *src = picture.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // left: (x, y) goes to (y, w - 1 - x); right: to (h - 1 - y, x)
            const int nx = angle == 90 ? y : h - 1 - y;
            // In a picture 3 wide and 2 high, turning left sends the top right pixel (2, 0) to (0,
            // 0); turning right sends the bottom left pixel (0, 1) there.
            const int ny = angle == 90 ? w - 1 - x : x;
            std::memcpy(out.scanLine(ny) + nx * bpp, src + x * bpp, size_t(bpp));
        }
    }
    picture = std::move(out);
}

bool ApplyFilterToPicture(QImage &picture, TImageBaseFilter &filter, const std::optional<QRect> &selection)
{
    if (picture.isNull())
        return false;
    QImage result;
    try {
        // The filter writes into result, never into picture, so each early return leaves the
        // picture as it was. Exceptions not derived from std::exception still reach the caller.
        if (!filter.Apply(result, picture) || result.isNull())
            return false;
    } catch (const std::exception &) {
        return false;
    }
    if (selection) {
        const QRect r = ClipSelection(picture, *selection);
        if (r.isEmpty())
            return false;
        CopyArea(picture, result, r);
    } else {
        picture = result.convertToFormat(picture.format());
    }
    return true;
}

bool SharpenPicture(QImage &picture, const std::optional<QRect> &selection)
{
    TUnsharpMaskFilter f;
    return ApplyFilterToPicture(picture, f, selection);
}

bool SharpenMorePicture(QImage &picture, const std::optional<QRect> &selection)
{
    TUnsharpMaskFilter f;
    // Apart from the radius this runs the same filter as SharpenPicture.
    f.SetRadius(3.0f);
    return ApplyFilterToPicture(picture, f, selection);
}

bool SmoothPicture(QImage &picture, const std::optional<QRect> &selection)
{
    TSmoothFilter f;
    return ApplyFilterToPicture(picture, f, selection);
}
