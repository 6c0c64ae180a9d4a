#pragma once

#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QRect>

class QPainter;

// The arrow's measures after the size rules, and its outline.
struct TArrowGeometry {
    bool draw = false;  // false when the arrow is shorter than its head
    int width = 0;      // shaft pen width after the rules (at least 1)
    int headLength = 0; // L
    int headDepth = 0;  // D: distance from the tip back to the head's base
    int halfHead = 0;   // h
    int halfShaft = 0;  // q
    QPoint base;        // B
    QPolygon polygon;   // 8 points: P, B + hn, B + qn, T + qn, T - qn, B - qn, B - hn, P
};

TArrowGeometry ArrowGeometry(const QPoint &tail, const QPoint &tip, int width, int headLength);

// The pixels DrawArrow may touch with a pen of penWidth (its mitred corners included); empty when
// the arrow is shorter than its head.
QRect ArrowBounds(const QPoint &tail, const QPoint &tip, int width, int headLength, int penWidth);

// Draws the shaft line from the tail to the head's base and the filled 8-point outline, both
// with the painter's current pen width (square ends, mitred joins) in colour. The painter's pen
// and brush are restored afterwards. Nothing is drawn for an arrow shorter than its head.
void DrawArrow(QPainter &painter, const QColor &colour, const QPoint &tail, const QPoint &tip, int width,
               int headLength);
