#include "imaging/pixels/DrawArrow.h"

#include "imaging/pixels/PixelMath.h"

#include <QPainter>
#include <cmath>

TArrowGeometry ArrowGeometry(const QPoint &T, const QPoint &P, int w, int L)
{
    TArrowGeometry g;
    int D;
    if (3 * w > L)
        L = 3 * w;
    D = RoundHalfEven(0.8 * L);
    if (w < 10)
        D = RoundHalfEven(0.9 * L);
    if (w < 6) {
        L = 4 * w;
        D = L;
    }
    if (w < 4) {
        L = 5 * w;
        D = RoundHalfEven(1.2 * L);
    }
    if (w == 1) {
        L = 7;
        D = 8;
    }
    g.headLength = L;
    g.headDepth = D;
    const double dx = P.x() - T.x(), dy = P.y() - T.y();
    if (dx * dx + dy * dy < double(D) * D)
        return g;
    if (w < 2)
        w = 1;
    g.width = w;
    g.halfHead = std::max(w + 2, L) / 2;
    g.halfShaft = w / 2;
    const double theta = std::atan2(dy, dx);
    const double c = std::cos(theta), s = std::sin(theta);
    g.base = QPoint(RoundHalfEven(P.x() - D * c), RoundHalfEven(P.y() - D * s));
    const double nx = -s, ny = c;
    auto at = [&](const QPoint &o, double k) {
        return QPoint(RoundHalfEven(o.x() + k * nx), RoundHalfEven(o.y() + k * ny));
    };
    const int h = g.halfHead, q = g.halfShaft;
    g.polygon << P << at(g.base, h) << at(g.base, q) << at(T, q) << at(T, -q) << at(g.base, -q)
              << at(g.base, -h) << P;
    g.draw = true;
    return g;
}

QRect ArrowBounds(const QPoint &tail, const QPoint &tip, int width, int headLength, int penWidth)
{
    const TArrowGeometry g = ArrowGeometry(tail, tip, width, headLength);
    if (!g.draw)
        return {};
    // A mitred corner reaches at most the miter limit (10) times the pen width from its point.
    const int reach = 10 * std::max(1, penWidth) + 2;
    return g.polygon.boundingRect().united(QRect(tail, tail)).adjusted(-reach, -reach, reach, reach);
}

void DrawArrow(QPainter &painter, const QColor &colour, const QPoint &tail, const QPoint &tip, int width,
               int headLength)
{
    const TArrowGeometry g = ArrowGeometry(tail, tip, width, headLength);
    if (!g.draw)
        return;
    const QBrush savedBrush = painter.brush();
    const QPen savedPen = painter.pen();
    // The canvas's pen, in the arrow colour, draws the shaft and outlines the head and shaft,
    // so a thick pen widens the whole arrow by half its width all round.
    QPen pen = savedPen;
    pen.setColor(colour);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10); // every corner of the head stays pointed, the sharpest being about 41 degrees
    painter.setPen(pen);
    painter.drawLine(tail, g.base);
    painter.setBrush(colour);
    painter.drawPolygon(g.polygon);
    painter.setPen(savedPen);
    painter.setBrush(savedBrush);
}
