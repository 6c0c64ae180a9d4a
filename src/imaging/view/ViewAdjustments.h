#pragma once

#include <QImage>
#include <QRect>
#include <optional>

// The image view's own quick adjustments. Each works in place on the picture.

// Each channel v becomes v + MulDiv(v, n, 100), clamped; the picture becomes 24-bit.
// n is taken within -100..25500, which gives every result there is.
void AdjustBrightness(QImage &bitmap, int n);
// Each channel moves MulDiv(|127 - v|, n, 100) away from 127 (towards it for negative n);
// the picture becomes 24-bit. n is taken within -100 (flat grey) .. 25500 (black and white).
void AdjustContrast(QImage &bitmap, int n);

// Five-point sharpening in 16.16 fixed point; border rows and columns are copied.
// Throws NembrelError "Bitmap must be at least 3x3" or "Alpha must be >1 and <6";
// destination is then untouched. Both pictures end up 24-bit.
void SharpenBitmap(const QImage &source, QImage &destination, float alpha);

// A high-quality resample of source to the given size, as a 32-bit picture with alpha.
QImage ResampleBitmap(const QImage &source, int width, int height);

// The view's Smooth: up to twice the size and back again. (The view's amount has no effect.)
void SmoothImage(QImage &bitmap);

// The view's Blur. With a selection (half-open, limited to the picture) that area is blurred
// at radius 20 whatever the radius given, and the picture keeps its layout; without one the
// whole picture becomes a 24-bit blurred copy.
void BlurImage(QImage &bitmap, const std::optional<QRect> &selection, float radius);
