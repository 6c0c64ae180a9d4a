#pragma once

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QRect>

// The shapes of the editor's selection menu, drawn into a picture without anti-aliasing.
// R is the half-open selection (x, y, width, height); pen is the outline colour and width.

// The outlines, exactly as computed (the rasteriser draws them).
QPolygon StarPoints(const QRect &R);
QPolygon HeartPoints(const QRect &R);
QPolygon LightningPoints(const QRect &R);

enum class TShapeKind {
    RectangleOutline,
    RectangleFilled,
    RoundRectOutline,
    RoundRectFilled,
    EllipseOutline,
    EllipseFilled,
    CircleOutline,
    CircleFilled,
    ClearWithColor,
    ClearWithWhite,
};

void DrawShape(QImage &bitmap, TShapeKind kind, const QRect &R, const QColor &pen, int penWidth);
// Filled in the pen colour with a 2-pixel outline, whatever the pen width.
void DrawStar(QImage &bitmap, const QRect &R, const QColor &pen);
// Filled red, outlined with the pen.
void DrawHeart(QImage &bitmap, const QRect &R, const QColor &pen, int penWidth);
// Filled white, outlined with the pen.
void DrawLightning(QImage &bitmap, const QRect &R, const QColor &pen, int penWidth);
// Outline of lines and Bézier corners with the tick on the top edge, then flood-filled white
// from the centre of R, bounded by the pen colour.
void DrawSpeechBubble(QImage &bitmap, const QRect &R, bool leftTick, const QColor &pen, int penWidth);
// Fixed colours; ignores the pen.
void DrawSmiley(QImage &bitmap, const QRect &R);

// Fills the 4-connected area around start that is not of the border colour with fill.
// Returns the number of pixels filled.
long long FloodFill(QImage &bitmap, const QPoint &start, const QColor &fill, const QColor &border);
