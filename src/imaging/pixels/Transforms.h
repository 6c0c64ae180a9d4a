#pragma once

#include "imaging/pixels/PixelMath.h"

#include <QImage>
#include <QRect>
#include <optional>

class TImageBaseFilter;

// Geometric transforms and neighbourhood filters of the editor. Selections are half-open
// rectangles (x, y, width, height), limited to the picture.

// The median's luminance of a colour (channels 0..255): (30 R + 59 G + 11 B) / 100 rounded
// to the nearest integer, halves to even.
inline int MedianLuminance(int r, int g, int b)
{
    // The weighted sum is an exact integer. Where it ends in 50 the correctly rounded quotient
    // is exactly n + 0.5, so halves go to even as they should; every other quotient lies at
    // least 0.01 from a half. Weighting 0.3 R + 0.59 G + 0.11 B in floating point instead
    // lands a hair to either side of some halves.
    return RoundHalfEven((30 * r + 59 * g + 11 * b) / 100.0);
}

// Median by luminance over a (2a - 1) × (2b - 1) window (a, b below 1 are taken as 1);
// outside pixels count as black. Returns a new 24-bit picture; the source is unchanged.
QImage MedianBitmap(const QImage &source, int a, int b);

// Blocks of box size s averaged (each block's area reaches one pixel into the next);
// a null picture for s <= 2. Returns a new 24-bit picture.
QImage PixelateBitmap(const QImage &source, int s);

// Every channel v becomes min(255, s × round(v / s)). A step below 1 gives an unchanged copy.
QImage PosterizeBitmap(const QImage &source, int s);

// Mirrors the selection (or the whole picture) left to right, in place.
void FlipImage(QImage &picture, const std::optional<QRect> &selection = std::nullopt);

// Turns the whole picture by a quarter: angle 90 is counter-clockwise ("Rotate left"),
// -90 clockwise ("Rotate right"); any other angle changes nothing.
void RotateBitmap(QImage &picture, int angle);
inline void RotateLeft(QImage &picture)
{
    RotateBitmap(picture, 90);
}
inline void RotateRight(QImage &picture)
{
    RotateBitmap(picture, -90);
}

// Runs filter over the whole picture; with a selection only that area of the result is
// copied back (so its edge sees the pixels around it), else the result replaces the picture
// (keeping the picture's layout). A filter that fails or throws leaves the picture unchanged.
// Returns whether the picture was changed.
bool ApplyFilterToPicture(QImage &picture, TImageBaseFilter &filter,
                          const std::optional<QRect> &selection = std::nullopt);

// The editor's "Sharpen" (unsharp mask, radius 1), "Sharpen more" (radius 3) and "Smooth".
bool SharpenPicture(QImage &picture, const std::optional<QRect> &selection = std::nullopt);
bool SharpenMorePicture(QImage &picture, const std::optional<QRect> &selection = std::nullopt);
bool SmoothPicture(QImage &picture, const std::optional<QRect> &selection = std::nullopt);
