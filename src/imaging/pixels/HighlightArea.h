#pragma once

#include <QImage>
#include <QRect>

// Weighted RGB distance (0 .. about 765) and its percentage form round(distance / 765 × 100).
double ColorDistance(QRgb a, QRgb b);
int ColorDistancePercent(QRgb a, QRgb b);
// Moves from percent of the way towards toward: k = round(percent × 2.55),
// each channel from + floor((toward - from) × k / 256).
QRgb BlendColor(QRgb toward, QRgb from, int percent);

// The colour of the corner that most other corners resemble (within 5 percent); among equals
// the first of (left, bottom), (right, bottom), (left, top), (right, top). rect uses inclusive
// edges here; corners off the picture are read at the nearest pixel.
QRgb DominantCornerColor(const QImage &bitmap, const QRect &rect);

// The highlighter over the selection (left, top, right, bottom as the view reports them):
// the picture becomes 32-bit. On a light background columns left..right (both included) and
// rows top..bottom - 1 move towards yellow, strongly where they are light; on a dark one
// (corner colour more than 30 percent from white) the blue channel of that band is inverted.
void HighlightArea(QImage &bitmap, int left, int top, int right, int bottom);
