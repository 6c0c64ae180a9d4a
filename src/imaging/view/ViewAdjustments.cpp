/*
 * Brightness and contrast build a 256-entry table once and run every colour byte through it, so
 * their cost per pixel does not depend on the formula. Sharpening, smoothing and the blur of a
 * whole picture work on copies and assign the result at the end. A blur with a selection is the
 * one path that writes its result into part of the existing picture.
 */
#include "imaging/view/ViewAdjustments.h"

#include "base/NembrelError.h"
#include "imaging/pixels/GBlur.h"
#include "imaging/pixels/PixelMath.h"

#include <QPainter>
#include <array>
#include <cstdlib>
#include <cstring>

// Converting first makes each row width * 3 colour bytes. One table serves all three channels, so
// their order does not matter, and any padding at a row's end is left alone.
static void ApplyTable24(QImage &bitmap, const std::array<uint8_t, 256> &lut)
{
    bitmap = To24Bit(bitmap);
    const int n = bitmap.width() * 3;
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t *p = bitmap.scanLine(y);
        for (int i = 0; i < n; ++i)
            p[i] = lut[p[i]];
    }
}

void AdjustBrightness(QImage &bitmap, int n)
{
    if (bitmap.isNull())
        return;
    // At -100 percent every level is black and from 25500 percent every level but 0 is white;
    // beyond, only the arithmetic would overflow.
    n = ClampInt(n, -100, 25500);
    std::array<uint8_t, 256> lut;
    // With n = 50, level 100 becomes 150, while 200 would become 300 and is held at 255. Level 0
    // stays 0 at every setting, because the change is a share of the level itself.
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = ClampByte(v + MulDiv(v, n, 100));
    ApplyTable24(bitmap, lut);
}

void AdjustContrast(QImage &bitmap, int n)
{
    if (bitmap.isNull())
        return;
    // At -100 percent every level meets at 127, a flat grey; below, the levels would cross 127
    // and the picture turn into a negative, which no contrast setting means. From 25500 percent
    // every level but 127 is black or white; beyond, only the arithmetic would overflow.
    n = ClampInt(n, -100, 25500);
    std::array<uint8_t, 256> lut;
    for (int v = 0; v < 256; ++v) {
        // With n = 50, level 167 lies 40 above 127 and moves by 20 to 187, and 87 moves to 67. A
        // negative n makes d negative, so the same line pulls both towards 127.
        const int d = MulDiv(std::abs(127 - v), n, 100);
        lut[size_t(v)] = ClampByte(v > 127 ? v + d : v - d);
    }
    ApplyTable24(bitmap, lut);
}

void SharpenBitmap(const QImage &source, QImage &destination, float alpha)
{
    if (source.width() < 3 || source.height() < 3)
        throw NembrelError(QStringLiteral("Bitmap must be at least 3x3"));
    // Written as a negated range so that a NaN, which fails every comparison, is refused too.
    if (!(alpha > 1 && alpha < 6))
        throw NembrelError(QStringLiteral("Alpha must be >1 and <6"));
    // The centre gets alpha and the sum of all five pixels gets -beta. As alpha - 5 * beta = 1,
    // flat areas keep their level: with alpha 2 and beta 0.2, a flat 100 gives 200 - 100 = 100.
    const float beta = (alpha - 1) / 5;
    const int ib = RoundHalfEven(double(beta * 65536.0f));
    const int ia = RoundHalfEven(double(alpha * 65536.0f));
    const QImage src = To24Bit(source);
    QImage dst = src.copy(); // border rows and columns stay as they are
    const int w = src.width(), h = src.height();
    for (int y = 1; y < h - 1; ++y) {
        const uint8_t *up = src.constScanLine(y - 1);
        const uint8_t *mid = src.constScanLine(y);
        const uint8_t *down = src.constScanLine(y + 1);
        uint8_t *out = dst.scanLine(y);
        // Starts and ends one pixel (3 bytes) inside the row, so i - 3 and i + 3 reach the same
        // channel of both neighbours without leaving it.
        for (int i = 3; i < (w - 1) * 3; ++i) {
            const int c = mid[i];
            const int s = c + up[i] + down[i] + mid[i - 3] + mid[i + 3];
            out[i] = ClampByte(((c * ia + 32767) >> 16) - ((s * ib + 32767) >> 16));
        }
    }
    // Assigned only once all rows are done, so source and destination may be the same picture.
    destination = std::move(dst);
}

QImage ResampleBitmap(const QImage &source, int width, int height)
{
    if (source.isNull() || width <= 0 || height <= 0)
        return QImage();
    // Smooth scaling may return a premultiplied format, hence the second conversion.
    return To32Bit(source)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

void SmoothImage(QImage &bitmap)
{
    if (bitmap.isNull())
        return;
    // A 300x200 picture goes to 600x400 and back; the result is 32-bit even if the picture was
    // 24-bit.
    const QImage big = ResampleBitmap(bitmap, bitmap.width() * 2, bitmap.height() * 2);
    if (big.isNull())
        return;
    bitmap = ResampleBitmap(big, bitmap.width(), bitmap.height());
}

void BlurImage(QImage &bitmap, const std::optional<QRect> &selection, float radius)
{
    if (bitmap.isNull())
        return;
    if (selection) {
        const QRect r = ClipSelection(bitmap, *selection);
        if (r.isEmpty())
            return;
        QImage part = To24Bit(bitmap.copy(r));
        GBlur(part, 20);
        // Both sides have 3 bytes per pixel here, so rows can be copied straight in at r.left() *
        // 3.
        if (Is24Bit(bitmap)) {
            for (int y = 0; y < part.height(); ++y)
                std::memcpy(bitmap.scanLine(r.top() + y) + r.left() * 3, part.constScanLine(y),
                            size_t(part.width()) * 3);
        } else {
            QPainter p(&bitmap);
            // Source mode replaces the pixels under the part instead of blending with them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(r.topLeft(), part);
        }
        return;
    }
    QImage whole = To24Bit(bitmap).copy();
    GBlur(whole, radius);
    bitmap = std::move(whole);
}
