/*
 * Draws a free-hand line by blending a small round image, the tip, over the picture again and
 * again. StartStroke makes the tip and puts down the first stamp; ContinueStroke then stamps pixel
 * by pixel from the last point to the new one, and does nothing unless a stroke is active.
 * m_stamps holds the stamps of the latest call only, and LastRect derives from them the area to
 * repaint.
 */
#include "imaging/pixels/BrushStroke.h"

#include "imaging/pixels/PixelMath.h"

#include <cmath>
#include <vector>

// Builds the tip in three steps: a hard disc on a key colour, a table of alphas falling with the
// distance from the centre, and the two merged into premultiplied pixels. The side is held to
// 3..1000.
QImage MakeBrushTip(const QColor &colour, int s, int k)
{
    s = std::max(3, std::min(s, 1000));
    const QRgb pen = colour.rgb() | 0xff000000u;
    // Pixels left in the key colour lie outside the disc. Magenta serves unless the pen is
    // magenta itself; then its complement, which differs from the pen in every channel.
    const QRgb key = (pen & 0xffffffu) == 0xff00ffu ? qRgb(0, 255, 0) : qRgb(255, 0, 255);
    QImage tip(s, s, QImage::Format_ARGB32);
    tip.fill(key);
    // The disc: every pixel whose centre lies within s / 2 of the tip's centre pixel.
    const int c = s / 2;
    const double r2 = (s / 2.0) * (s / 2.0);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            if (double((x - c) * (x - c) + (y - c) * (y - c)) <= r2)
                tip.setPixel(x, y, pen);
    // Alpha ramp.
    const int b = s / 2;
    // Squared distances from the centre, scaled so that half a side is 200. For s = 5 the entries
    // are 160², 80², 0 and a spare 0, which the column loop reads at b + 1.
    std::vector<long long> D(size_t(b) + 2, 0);
    for (int n = b; n >= 0; --n) {
        const long long v = n == 0 ? 0 : RoundHalfEven(400.0 / s * n);
        D[size_t(b - n)] = v * v;
    }
    std::vector<uint8_t> alpha(size_t(s) * s, 0);
    // Goes from the centre outwards and mirrors each value to the opposite side. Where two passes
    // meet on one pixel the outer one wins, which also overwrites what the spare column wrote.
    for (int i = s / 2; i >= 0; --i)
        for (int j = b + 1; j >= 0; --j) {
            const int cc = RoundHalfEven(std::sqrt(double(D[size_t(i)] + D[size_t(j)])));
            // With s = 5 and k = 45 the middle row gets 115 at the centre, 79 beside it and 43 at
            // the edge. From distance 256 on, alpha is 0.
            const int a = cc < 256 ? RoundHalfEven(k / 100.0 * (255 - cc)) : 0;
            for (int row : {i, s - i - 1})
                for (int col : {j, s - j - 1})
                    if (row >= 0 && row < s && col >= 0 && col < s)
                        alpha[size_t(row) * s + col] = uint8_t(ClampInt(a, 0, 255));
        }
    QImage out(s, s, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < s; ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(tip.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < s; ++x) {
            int a = alpha[size_t(y) * s + x];
            if ((src[x] & 0xffffff) == (key & 0xffffff))
                a = 0;
            else if (s < 5)
                a = ClampInt(k, 0, 255);
            // Scaling by alpha keeps each channel at or below it, as the premultiplied format
            // requires.
            dst[x] = qRgba(qRed(src[x]) * a / 255, qGreen(src[x]) * a / 255, qBlue(src[x]) * a / 255, a);
        }
    }
    return out;
}

void StampBrush(QImage &bitmap, const QImage &tip, int x, int y, int opacity)
{
    if (bitmap.isNull() || tip.isNull())
        return;
    // Converts the caller's own image, so its format may differ afterwards. The loop below writes
    // bytes in the order blue, green, red, alpha.
    if (!Is24Bit(bitmap) && !Is32Bit(bitmap))
        bitmap = bitmap.hasAlphaChannel() ? To32Bit(bitmap) : To24Bit(bitmap);
    const QImage t = tip.format() == QImage::Format_ARGB32_Premultiplied
                         ? tip
                         : tip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int s = t.width();
    const int x0 = x - s / 2, y0 = y - t.height() / 2;
    const int bpp = bitmap.depth() / 8;
    const int op = ClampInt(opacity, 0, 255);
    // dest = src * op / 255 + dest * (1 - alpha * op / 255^2), rounded to nearest
    for (int ty = 0; ty < t.height(); ++ty) {
        const int by = y0 + ty;
        if (by < 0 || by >= bitmap.height())
            continue;
        const QRgb *src = reinterpret_cast<const QRgb *>(t.constScanLine(ty));
        uchar *row = bitmap.scanLine(by);
        for (int tx = 0; tx < s; ++tx) {
            const int bx = x0 + tx;
            if (bx < 0 || bx >= bitmap.width())
                continue;
            const QRgb p = src[tx];
            const int a = qAlpha(p);
            if (a == 0)
                continue;
            uchar *d = row + bx * bpp;
            // 65025 is 255². Alpha 115 at opacity 230 keeps 38575 of it, so black over a white 255
            // gives 151.
            const int keep = 65025 - a * op;
            const int sc[4] = {qBlue(p), qGreen(p), qRed(p), a};
            for (int c = 0; c < bpp; ++c) {
                // The sum stays within 2 × 255³, about 33 million, and so fits an int.
                const int num = sc[c] * op * 255 + d[c] * keep;
                d[c] = uchar(ClampInt((num + 32512) / 65025, 0, 255));
            }
        }
    }
}

TPenStroke &TPenStroke::instance()
{
    static TPenStroke stroke;
    return stroke;
}

// United with a null rectangle, the first stamp's area stands alone; with no stamps the result is
// empty. It is not clipped to the picture.
QRect TPenStroke::LastRect() const
{
    QRect r;
    const int s = m_tip.width(), t = m_tip.height();
    for (const QPoint &p : m_stamps)
        r |= QRect(p.x() - s / 2, p.y() - t / 2, s, t);
    return r;
}

void TPenStroke::stamp(QImage &bitmap, int x, int y)
{
    // 90 percent becomes 229.5 and rounds to 230.
    StampBrush(bitmap, m_tip, x, y, RoundHalfEven(m_opacity / 100.0 * 255));
    m_stamps.append(QPoint(x, y));
}

void TPenStroke::StartStroke(int x, int y, QImage &bitmap, int penWidth, const QColor &penColour)
{
    m_stamps.clear();
    m_hasLast = false;
    m_last = QPoint(-1000, -1000);
    const int s = std::max(3, penWidth);
    m_opacity = ClampInt(90, 0, 100);
    m_active = true;
    // Half the opacity, here 45, goes into the tip; overlapping stamps build up along the line to
    // a denser colour.
    m_tip = MakeBrushTip(penColour, s, m_opacity / 2);
    stamp(bitmap, x, y);
    m_last = QPoint(x, y);
    m_hasLast = true;
}

void TPenStroke::ContinueStroke(int x, int y, QImage &bitmap, int penWidth)
{
    // Cleared before the check, so LastRect is empty when no stroke is active.
    m_stamps.clear();
    if (!m_active)
        return;
    // Width 10 gives 0 and width 50 gives 2, so short moves with a broad pen put down a single
    // stamp.
    const int spacing = RoundHalfEven(penWidth * 0.03);
    const int px = m_last.x(), py = m_last.y();
    bool stamped = false;
    if (m_hasLast) {
        const int d = RoundHalfEven(std::sqrt(double(x - px) * (x - px) + double(y - py) * (y - py)));
        if (d > spacing) {
            stamped = true;
            // A vertical move has no finite slope and needs its own loop.
            if (x == px) {
                const int step = y >= py ? 1 : -1;
                for (int v = py;; v += step) {
                    stamp(bitmap, x, v);
                    if (v == y)
                        break;
                }
            } else {
                const double m = double(py - y) / double(px - x);
                const double c = py - px * m;
                // Stepping along the longer axis leaves no gaps: from (0, 0) to (4, 2) the rows
                // are 0, 0, 1, 2, 2. In the other branch the height is at least the width, which
                // is not 0 here, so m is not 0 when dividing by it.
                if (std::abs(y - py) < std::abs(x - px)) {
                    const int step = x >= px ? 1 : -1;
                    for (int u = px;; u += step) {
                        stamp(bitmap, u, RoundHalfEven(u * m + c));
                        if (u == x)
                            break;
                    }
                } else {
                    const int step = y >= py ? 1 : -1;
                    for (int v = py;; v += step) {
                        stamp(bitmap, RoundHalfEven((v - c) / m), v);
                        if (v == y)
                            break;
                    }
                }
            }
        }
    }
    if (!stamped)
        stamp(bitmap, x, y);
    m_last = QPoint(x, y);
    m_hasLast = true;
}
