/*
 * Draws figures straight into the caller's QImage and fills enclosed areas of it. The drawing
 * functions refuse a null image or an empty rectangle, then paint through a short-lived painter;
 * star, heart and lightning get their corners from functions that scale a figure to the rectangle.
 * The speech bubble depends on order: its outline must be complete and its painter gone before
 * FloodFill reads the pixels back and whitens the inside.
 */
#include "imaging/pixels/Shapes.h"

#include "imaging/pixels/PixelMath.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

namespace
{
// A painter on the picture without anti-aliasing; 24- and 32-bit layouts are painted directly.
struct ShapePainter {
    explicit ShapePainter(QImage &img) : painter(&img)
    {
        // Without smoothing the outline keeps the exact pen colour. FloodFill compares colours for
        // equality, so blended edge pixels would let the fill through.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    QPainter painter;
};

QPen SolidPen(const QColor &c, int width)
{
    QPen p(c);
    p.setWidth(std::max(1, width));
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// The half-open R as the rectangle a 1-pixel outline covers.
QRect Inner(const QRect &R)
{
    // Qt's 1-pixel outline reaches one pixel past the rectangle's size: for R 10 wide at x = 0 the
    // result is 9 wide and the outline covers columns 0 to 9. A wider pen spills over R.
    return QRect(R.x(), R.y(), std::max(0, R.width() - 1), std::max(0, R.height() - 1));
}

bool Usable(const QImage &img, const QRect &R)
{
    return !img.isNull() && R.width() > 0 && R.height() > 0;
}
} // namespace

QPolygon StarPoints(const QRect &R)
{
    const double left = R.x() + 2, top = R.y() + 2, right = R.x() + R.width() - 2,
                 bottom = R.y() + R.height() - 2;
    double rx = 0.48 * (right - left), ry = 0.5 * (bottom - top);
    const double r = std::min(rx, ry);
    const double cx = (left + right) * 0.5, cy = (bottom * 1.2 + top) / 2.2;
    QPolygon p;
    // Angles start straight down and even points lie on the inner radius, so point 5 is the tip at
    // the top. For a 104×104 R at the origin, r is 48 and cy about 56.5, which puts point 0 at y =
    // 74 and point 5 at y = 8.
    for (int i = 0; i < 10; ++i) {
        const double f = i % 2 == 0 ? 0.384 : 1.0;
        const double a = i * M_PI / 5;
        p << QPoint(int(std::trunc(std::sin(a) * r * f + cx)), int(std::trunc(std::cos(a) * r * f + cy)));
    }
    return p;
}

QPolygon HeartPoints(const QRect &R)
{
    std::vector<double> xs, ys;
    for (int i = 0; i < 200; ++i) {
        const double t = i * M_PI / 100;
        if (t > 2 * M_PI)
            break;
        const double s = std::sin(t);
        xs.push_back(16 * s * s * s);
        ys.push_back(-(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)));
    }
    const auto [xmin, xmax] = std::minmax_element(xs.begin(), xs.end());
    const auto [ymin, ymax] = std::minmax_element(ys.begin(), ys.end());
    const double minx = *xmin, maxx = *xmax, miny = *ymin, maxy = *ymax;
    // Each axis has its own scale, so the heart is stretched to R. At 320 wide, xs runs from -16
    // to 16 and sx is 10; the first sample, x = 0, lands 160 from the left.
    const double sx = R.width() / (maxx - minx), sy = R.height() / (maxy - miny);
    QPolygon p;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double x = (xs[i] + std::abs(minx)) * sx, y = (ys[i] + std::abs(miny)) * sy;
        p << QPoint(RoundHalfEven(R.x() + x), RoundHalfEven(R.y() + y));
    }
    return p;
}

QPolygon LightningPoints(const QRect &R)
{
    static const double fx[11] = {1, 0.5, 0.6, 0.25, 0.33, 0, 0.35, 0.56, 0.48, 0.78, 0.69};
    static const double fy[11] = {1, 0.75, 0.7, 0.45, 0.41, 0.2, 0, 0.29, 0.34, 0.63, 0.67};
    QPolygon p;
    for (int i = 0; i < 11; ++i)
        p << QPoint(RoundHalfEven(R.x() + fx[i] * R.width()), RoundHalfEven(R.y() + fy[i] * R.height()));
    return p;
}

// Each filled kind sets the brush and falls through to its outline, so the pen is drawn around
// filled figures too. ClearWithWhite ignores both pen and penWidth.
void DrawShape(QImage &bitmap, TShapeKind kind, const QRect &R, const QColor &pen, int penWidth)
{
    if (!Usable(bitmap, R))
        return;
    ShapePainter sp(bitmap);
    QPainter &p = sp.painter;
    const QRect inner = Inner(R);
    p.setPen(SolidPen(pen, penWidth));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case TShapeKind::RectangleFilled:
    case TShapeKind::ClearWithColor:
        p.setBrush(pen);
        [[fallthrough]];
    case TShapeKind::RectangleOutline:
        p.drawRect(inner);
        break;
    case TShapeKind::ClearWithWhite:
        p.setPen(SolidPen(Qt::white, 1));
        p.setBrush(Qt::white);
        p.drawRect(inner);
        break;
    case TShapeKind::RoundRectFilled:
        p.setBrush(pen);
        [[fallthrough]];
    case TShapeKind::RoundRectOutline: {
        // Whole division: 100 wide gives 14 and a radius of 7, while under 7 wide the corners stay
        // square.
        const int e = R.width() / 7; // corner ellipse width and height
        p.drawRoundedRect(inner, e / 2.0, e / 2.0);
        break;
    }
    case TShapeKind::EllipseFilled:
        p.setBrush(pen);
        [[fallthrough]];
    case TShapeKind::EllipseOutline:
        p.drawEllipse(inner);
        break;
    case TShapeKind::CircleFilled:
        p.setBrush(pen);
        [[fallthrough]];
    case TShapeKind::CircleOutline: {
        // The circle sits at R's top left corner, not in its middle: in a 200×100 R it takes the
        // left half.
        const int side = std::min(R.width(), R.height());
        p.drawEllipse(Inner(QRect(R.x(), R.y(), side, side)));
        break;
    }
    }
}

void DrawStar(QImage &bitmap, const QRect &R, const QColor &pen)
{
    if (!Usable(bitmap, R))
        return;
    ShapePainter sp(bitmap);
    sp.painter.setPen(SolidPen(pen, 2));
    sp.painter.setBrush(pen);
    sp.painter.drawPolygon(StarPoints(R));
}

void DrawHeart(QImage &bitmap, const QRect &R, const QColor &pen, int penWidth)
{
    if (!Usable(bitmap, R))
        return;
    ShapePainter sp(bitmap);
    sp.painter.setPen(SolidPen(pen, penWidth));
    sp.painter.setBrush(QColor(255, 0, 0));
    sp.painter.drawPolygon(HeartPoints(R));
}

void DrawLightning(QImage &bitmap, const QRect &R, const QColor &pen, int penWidth)
{
    if (!Usable(bitmap, R))
        return;
    ShapePainter sp(bitmap);
    sp.painter.setPen(SolidPen(pen, penWidth));
    sp.painter.setBrush(Qt::white);
    sp.painter.drawPolygon(LightningPoints(R));
}

void DrawSpeechBubble(QImage &bitmap, const QRect &R, bool leftTick, const QColor &pen, int penWidth)
{
    if (!Usable(bitmap, R))
        return;
    // e is the corner size; the body starts at g, 10 pixels below R's top, and the tick rises
    // through that strip. For a 200×100 R at the origin e is 10, and the left tick stands on x =
    // 11 to 21 with its tip at (6, 0).
    const double e = RoundHalfEven(0.05 * R.width());
    const double q = R.x() + 1, r = R.x() + R.width() - 1, g = R.y() + 10, s = R.y() + R.height() - 1;
    const double top = R.y();
    auto P = [](double x, double y) { return QPointF(RoundHalfEven(x), RoundHalfEven(y)); };
    QPainterPath path;
    if (leftTick) {
        path.moveTo(P(q + e, g));
        path.lineTo(P(q + e / 2, top));
        path.lineTo(P(q + 2 * e, g));
        path.lineTo(P(r - e, g));
    } else {
        path.moveTo(P(q + e, g));
        path.lineTo(P(r - 2 * e, g));
        path.lineTo(P(r - e / 2, top));
        path.lineTo(P(r - e, g));
    }
    // Both branches end at (r - e, g), so the rest is shared. It runs clockwise back to the
    // starting point; a gap would let the fill below run out over the picture.
    path.cubicTo(P(r - e / 8, g + 0.2 * e), P(r - e / 6, g + e / 2), P(r, g + e));
    path.lineTo(P(r, s - e));
    path.cubicTo(P(r, s - e), P(r, s), P(r - e, s));
    path.lineTo(P(q + e, s));
    path.cubicTo(P(q + e / 6, s - e / 10), P(q - e / 8, s - e / 2), P(q, s - e));
    path.lineTo(P(q, g + e));
    path.cubicTo(P(q, g + 0.1 * e), leftTick ? P(q + 0.7 * e, g + 0.05 * e) : P(q + e / 2, g + 0.1 * e),
                 P(q + e, g));
    {
        // The block ends the painter first, as FloodFill may replace the whole image when it
        // converts the layout.
        ShapePainter sp(bitmap);
        sp.painter.setPen(SolidPen(pen, penWidth));
        sp.painter.setBrush(Qt::NoBrush);
        sp.painter.drawPath(path);
    }
    FloodFill(bitmap, QPoint(R.x() + R.width() / 2, R.y() + R.height() / 2), Qt::white, pen);
}

void DrawSmiley(QImage &bitmap, const QRect &R0)
{
    if (!Usable(bitmap, R0))
        return;
    const QRect R = R0.adjusted(3, 3, -3, -3);
    if (R.width() <= 0 || R.height() <= 0)
        return;
    const double w = R.width(), h = R.height();
    const int left = R.x(), top = R.y(), right = R.x() + R.width(), bottom = R.y() + R.height();
    auto rnd = [](double v) { return RoundHalfEven(v); };
    ShapePainter sp(bitmap);
    QPainter &p = sp.painter;
    // Face
    p.setPen(SolidPen(QColor(255, 0, 0), std::max(2, int(w) / 30)));
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(Inner(R));
    // Eyes and pupils
    const int ey = rnd(0.2 * h + top), f = rnd(0.24 * w);
    // The two values are the eyes' left edges as shares of the face's width. On a 100×100 face f
    // is 24, so the eyes span 15 to 39 and 61 to 85, mirrored about the middle.
    for (const double at : {0.15, 0.61}) {
        const int eyeLeft = left + rnd(at * w);
        const int eyeRight = eyeLeft + f, eyeBottom = ey + f + rnd(0.1 * h);
        p.setPen(SolidPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(QPoint(eyeLeft, ey), QPoint(eyeRight - 1, eyeBottom - 1)));
        const int pl = eyeLeft + rnd(0.5 * f), pt = ey + rnd(0.049 * h);
        const int pb = std::min(pt + rnd(0.24 * h), eyeBottom);
        p.setBrush(Qt::black);
        if (eyeRight > pl && pb > pt)
            p.drawEllipse(QRect(QPoint(pl, pt), QPoint(eyeRight - 1, pb - 1)));
    }
    // Nose
    p.setPen(SolidPen(QColor(0, 0, 255), 1));
    p.setBrush(QColor(161, 211, 226));
    p.drawEllipse(QRect(left + rnd(0.42 * w), top + rnd(0.45 * h), std::max(1, rnd(0.17 * w)),
                        std::max(1, f + rnd(0.02 * h))));
    // Mouth: the lower arc between the two points seen from the ellipse's centre
    const QRect box(QPoint(rnd(0.12 * w + left), rnd(0.12 * h + top)),
                    QPoint(rnd(right - 0.12 * w) - 1, rnd(bottom - 0.12 * h) - 1));
    if (box.width() > 0 && box.height() > 0) {
        const QPointF c = QRectF(box).center();
        // Qt measures arc angles counter-clockwise from three o'clock, so the downward y is
        // negated. On a 100×100 face at the origin the centre is (50, 50), a1 about -156.6 and a2
        // about -18, a span of 138.6 through the bottom.
        auto angleOf = [&](double x, double y) { return std::atan2(-(y - c.y()), x - c.x()) * 180 / M_PI; };
        const double a1 = angleOf(left + rnd(0.2 * w), top + rnd(0.63 * h));
        const double a2 = angleOf(left + rnd(0.9 * w), top + rnd(0.63 * h));
        double span = a2 - a1; // counter-clockwise from a1 to a2 through the bottom
        while (span <= 0)
            span += 360;
        p.setPen(SolidPen(Qt::black, std::max(2, rnd(w / 50))));
        p.setBrush(Qt::NoBrush);
        p.drawArc(box, int(std::lround(a1 * 16)), int(std::lround(span * 16)));
    }
}

// Spreads from start in four directions up to the border colour or the picture's edge, whatever
// colours lie between, and returns the number of pixels painted: 0 for a start off the picture or
// on the border. Diagonal neighbours are not followed, so a one-pixel diagonal line holds the
// fill.
long long FloodFill(QImage &bitmap, const QPoint &start, const QColor &fill, const QColor &border)
{
    if (bitmap.isNull() || !bitmap.rect().contains(start))
        return 0;
    if (!Is24Bit(bitmap) && !Is32Bit(bitmap))
        bitmap = bitmap.hasAlphaChannel() ? To32Bit(bitmap) : To24Bit(bitmap);
    const int w = bitmap.width(), h = bitmap.height();
    // Alpha is masked off, so a border pixel matches by red, green and blue alone.
    const QRgb stop = border.rgb() & 0xffffff;
    auto isBorder = [&](int x, int y) { return (bitmap.pixel(x, y) & 0xffffff) == stop; };
    if (isBorder(start.x(), start.y()))
        return 0;
    std::vector<uint8_t> seen(size_t(w) * h, 0);
    std::vector<QPoint> stack{start};
    // Marked when pushed, not when painted, so a pixel enters the stack at most once. Without the
    // marks, painted pixels of a colour other than the border's would be pushed again without end.
    seen[size_t(start.y()) * w + start.x()] = 1;
    const QRgb colour = fill.rgb();
    long long filled = 0;
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        bitmap.setPixel(p, colour);
        ++filled;
        const QPoint next[4] = {
            {p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
        for (const QPoint &n : next) {
            if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h)
                continue;
            uint8_t &s = seen[size_t(n.y()) * w + n.x()];
            if (s || isBorder(n.x(), n.y()))
                continue;
            s = 1;
            stack.push_back(n);
        }
    }
    return filled;
}
