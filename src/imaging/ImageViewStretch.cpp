#include "imaging/ImageViewStretch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A window onto part of src without copying its pixels, where the layout allows it.
QImage SubImage(const QImage &src, const QRect &r)
{
    const int depth = src.depth();
    if (depth < 24 || depth % 8 != 0 || src.colorCount() > 0)
        return src.copy(r);
    const uchar *start = src.constBits() + qsizetype(r.y()) * src.bytesPerLine() + qsizetype(r.x()) * (depth / 8);
    return QImage(start, r.width(), r.height(), src.bytesPerLine(), src.format());
}

} // namespace

void StretchDraw(QImage &dst, const QRect &d, const QImage &src, const QRect &s, const QColor &underlay)
{
    const QRect source = s & src.rect();
    if (d.isEmpty() || source.isEmpty() || source != s)
        return;
    const QRect visible = d & dst.rect();
    if (visible.isEmpty())
        return;

    QPainter p(&dst);
    if (src.hasAlphaChannel())
        p.fillRect(visible, underlay);
    if (d.width() >= s.width() && d.height() >= s.height()) {
        // Enlarging or 1:1: the painter replicates pixels and clips to the target by itself.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (d.size() == s.size())
            p.drawImage(d.topLeft(), src, s);
        else
            p.drawImage(QRectF(d), src, QRectF(s));
        return;
    }

    // Shrinking: average only the source pixels behind the visible part of the target.
    const double fx = double(s.width()) / d.width();
    const double fy = double(s.height()) / d.height();
    const int sx0 = s.x() + std::max(0, int(std::floor((visible.left() - d.x()) * fx)));
    const int sy0 = s.y() + std::max(0, int(std::floor((visible.top() - d.y()) * fy)));
    const int sx1 = std::min(s.x() + s.width(), s.x() + int(std::ceil((visible.right() + 1 - d.x()) * fx)));
    const int sy1 = std::min(s.y() + s.height(), s.y() + int(std::ceil((visible.bottom() + 1 - d.y()) * fy)));
    if (sx1 <= sx0 || sy1 <= sy0)
        return;
    const int dx0 = d.x() + int(std::lround((sx0 - s.x()) / fx));
    const int dy0 = d.y() + int(std::lround((sy0 - s.y()) / fy));
    const int dx1 = d.x() + int(std::lround((sx1 - s.x()) / fx));
    const int dy1 = d.y() + int(std::lround((sy1 - s.y()) / fy));
    if (dx1 <= dx0 || dy1 <= dy0)
        return;
    const QImage part = SubImage(src, QRect(sx0, sy0, sx1 - sx0, sy1 - sy0));
    p.drawImage(QPoint(dx0, dy0),
                part.scaled(dx1 - dx0, dy1 - dy0, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
