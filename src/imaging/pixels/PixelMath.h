#pragma once

#include <QImage>
#include <QRect>
#include <cmath>
#include <cstdint>
#include <cstring>

// Integer rules shared by every pixel operation.

// Nearest integer, halves to the even neighbour (the FPU's default rounding mode).
inline int RoundHalfEven(double x)
{
    return static_cast<int>(std::nearbyint(x));
}

// a × b / c on 64 bits, rounded to the nearest integer with halves away from zero;
// -1 when c is 0, as the classic system call answers.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long num = static_cast<long long>(a) * b;
    long long den = c;
    long long n = num;
    if (den < 0) {
        den = -den;
        n = -n;
    }
    const long long q = (n >= 0 ? (2 * n + den) : (2 * n - den)) / (2 * den);
    return static_cast<int>(q);
}

inline int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline uint8_t ClampByte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline uint8_t ClampByte(double v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)));
}

// The two pixel layouts of the editor: 24-bit blue-green-red and 32-bit with a fourth byte.
inline bool Is24Bit(const QImage &img)
{
    return img.format() == QImage::Format_BGR888;
}

inline bool Is32Bit(const QImage &img)
{
    return img.format() == QImage::Format_ARGB32;
}

// A copy in 24-bit layout (the same image when it is already 24-bit).
inline QImage To24Bit(const QImage &img)
{
    if (img.isNull() || Is24Bit(img))
        return img;
    return img.convertToFormat(QImage::Format_BGR888);
}

// A copy in 32-bit layout (the same image when it is already 32-bit).
inline QImage To32Bit(const QImage &img)
{
    if (img.isNull() || Is32Bit(img))
        return img;
    return img.convertToFormat(QImage::Format_ARGB32);
}

// A half-open selection rectangle with its edges ordered and limited to the picture;
// empty when nothing of it lies on the picture.
inline QRect ClipSelection(const QImage &img, int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = ClampInt(left, 0, img.width());
    right = ClampInt(right, 0, img.width());
    top = ClampInt(top, 0, img.height());
    bottom = ClampInt(bottom, 0, img.height());
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(left, top, right - left, bottom - top);
}

// QRect is inclusive; the editor's selections are half-open (left, top, right, bottom).
inline QRect ClipSelection(const QImage &img, const QRect &halfOpen)
{
    return ClipSelection(img, halfOpen.left(), halfOpen.top(), halfOpen.left() + halfOpen.width(),
                         halfOpen.top() + halfOpen.height());
}

// Copies area (half-open, already on both pictures) of source onto the same place of target,
// converting to target's layout. The pictures must be of the same size.
inline void CopyArea(QImage &target, const QImage &source, const QRect &area)
{
    const QRect r = area.intersected(target.rect()).intersected(source.rect());
    if (r.isEmpty())
        return;
    const QImage part = source.copy(r).convertToFormat(target.format());
    const int bytes = part.bytesPerLine() < r.width() * (target.depth() / 8)
                          ? part.bytesPerLine()
                          : r.width() * (target.depth() / 8);
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(target.scanLine(r.top() + y) + r.left() * (target.depth() / 8), part.constScanLine(y),
                    size_t(bytes));
}
