/*
 * Tints a selected band of a picture in place, by a method chosen from its background.
 * HighlightArea makes the picture 32-bit, takes the dominant corner colour and measures it against
 * white; a light background is then blended towards yellow pixel by pixel, a dark one has its blue
 * bits flipped. ColorDistance decides both the method and the strength of the blend.
 */
#include "imaging/pixels/HighlightArea.h"

#include "imaging/pixels/PixelMath.h"

#include <cmath>

double ColorDistance(QRgb a, QRgb b)
{
    // Red counts more and blue less as the mean red rises. For black against white rmean is 127.5,
    // so red and blue each give 640 × 65025 / 256 = 162562 and green gives 260100; the root is
    // just under 765, hence the divisor for percentages.
    const double rmean = (qRed(a) + qRed(b)) / 2.0;
    const long long dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    const long long tr = RoundHalfEven(512 + rmean) * dr * dr / 256;
    const long long tb = RoundHalfEven(767 - rmean) * db * db / 256;
    return std::sqrt(double(tr + 4 * dg * dg + tb));
}

int ColorDistancePercent(QRgb a, QRgb b)
{
    return RoundHalfEven(ColorDistance(a, b) / 765 * 100);
}

// Plain division rounds towards zero; this rounds down, so -1 gives -1 and not 0.
static inline int FloorDiv256(int v)
{
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

QRgb BlendColor(QRgb toward, QRgb from, int percent)
{
    const int k = RoundHalfEven(percent * 2.55);
    // At 5 percent k is 13, so blue going from 255 towards 0 becomes 255 + floor(-3315 / 256) =
    // 242.
    auto ch = [&](int t, int f) { return ClampInt(f + FloorDiv256((t - f) * k), 0, 255); };
    return qRgba(ch(qRed(toward), qRed(from)), ch(qGreen(toward), qGreen(from)),
                 ch(qBlue(toward), qBlue(from)), qAlpha(from));
}

QRgb DominantCornerColor(const QImage &bitmap, const QRect &rect)
{
    if (bitmap.isNull())
        return qRgb(255, 255, 255);
    auto at = [&](int x, int y) {
        return bitmap.pixel(ClampInt(x, 0, bitmap.width() - 1), ClampInt(y, 0, bitmap.height() - 1));
    };
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width() - 1,
              b = rect.top() + rect.height() - 1;
    const QRgb corners[4] = {at(l, b), at(r, b), at(l, t), at(r, t)};
    int best = 0, bestCount = 0;
    for (int i = 0; i < 4; ++i) {
        int count = 1;
        for (int j = 0; j < 4; ++j)
            if (j != i && ColorDistancePercent(corners[i], corners[j]) <= 5)
                ++count;
        if (count > bestCount) {
            bestCount = count;
            best = i;
        }
    }
    return corners[best];
}

void HighlightArea(QImage &bitmap, int left, int top, int right, int bottom)
{
    if (bitmap.isNull())
        return;
    // The loop below casts each row to QRgb, which needs four bytes per pixel.
    bitmap = To32Bit(bitmap);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const QRgb yellow = qRgb(255, 255, 0);
    const QRgb dominant = DominantCornerColor(bitmap, QRect(QPoint(left, top), QPoint(right, bottom)));
    const bool dark = ColorDistancePercent(dominant, qRgb(255, 255, 255)) > 30;
    // Rows top .. bottom - 1; columns left .. right when blending, left .. right - 1 for the
    // flat-ended band.
    const int y0 = std::max(top, 0), y1 = std::min(bottom, bitmap.height());
    const int x0 = std::max(left, 0), x1 = std::min(dark ? right : right + 1, bitmap.width());
    for (int y = y0; y < y1; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            if (dark) {
                row[x] = row[x] ^ 0x000000ffu; // NOT(yellow XOR pixel): red and green kept, blue inverted
            } else {
                // White is about 361 from yellow and moves 70 percent; black is about 650 away and
                // moves only 5, so dark text keeps its contrast.
                const int percent = ColorDistance(row[x], yellow) < 400 ? 70 : 5;
                row[x] = BlendColor(yellow, row[x], percent);
            }
        }
    }
}
