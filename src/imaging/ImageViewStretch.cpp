#include "imaging/ImageViewStretch.h"

#include <QPainter>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Averages k × k blocks of the source rectangle r into a 32-bit picture in one pass over the
// source. Qt's own averaging scaler first converts the whole source rectangle to 32 bits,
// which for a large picture shown small costs far more than the scaling itself.
QImage BoxReduce(const QImage &src, const QRect &r, int k)
{
    const QImage::Format format = src.format();
    const bool bgr = format == QImage::Format_BGR888;
    const bool straightAlpha = format == QImage::Format_ARGB32;
    const int bpp = bgr ? 3 : 4;
    const int ow = r.width() / k;
    const int oh = r.height() / k;
    // Qt's averaging scaler takes these two layouts as they are.
    const bool opaque = bgr || format == QImage::Format_RGB32;
    QImage out(ow, oh, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    std::vector<quint32> sums(size_t(ow) * 4);
    const quint32 n = quint32(k) * quint32(k);
    for (int oy = 0; oy < oh; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < k; ++dy) {
            const uchar *row = src.constScanLine(r.y() + oy * k + dy) + qsizetype(r.x()) * bpp;
            for (int ox = 0; ox < ow; ++ox) {
                quint32 *acc = &sums[size_t(ox) * 4];
                for (int dx = 0; dx < k; ++dx, row += bpp) {
                    if (straightAlpha) { // average premultiplied, so transparent pixels add no colour
                        acc[0] += row[0] * row[3];
                        acc[1] += row[1] * row[3];
                        acc[2] += row[2] * row[3];
                        acc[3] += row[3];
                    } else {
                        acc[0] += row[0];
                        acc[1] += row[1];
                        acc[2] += row[2];
                        acc[3] += bgr ? 255 : row[3];
                    }
                }
            }
        }
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(oy));
        const quint32 scale = straightAlpha ? n * 255 : n;
        for (int ox = 0; ox < ow; ++ox) {
            const quint32 *acc = &sums[size_t(ox) * 4];
            // Every layout here holds blue, green, red in memory (the 32-bit ones on little-endian machines).
            const int b = int((acc[0] + scale / 2) / scale);
            const int g = int((acc[1] + scale / 2) / scale);
            const int red = int((acc[2] + scale / 2) / scale);
            const int a = int((acc[3] + n / 2) / n);
            dst[ox] = qRgba(red, g, b, opaque ? 255 : a);
        }
    }
    return out;
}

bool CanBoxReduce(const QImage &src)
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    switch (src.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

const QImage &ReducedPictureCache::Level(const QImage &src, int k)
{
    static const QImage none;
    if (k < 2 || !CanBoxReduce(src) || src.width() < k || src.height() < k)
        return none;
    const qint64 key = src.cacheKey();
    auto picture =
        std::find_if(m_pictures.begin(), m_pictures.end(), [key](const Levels &l) { return l.key == key; });
    if (picture == m_pictures.end()) {
        if (m_pictures.size() >= kPictures)
            m_pictures.pop_back();
        m_pictures.insert(m_pictures.begin(), Levels{key, {}});
    } else if (picture != m_pictures.begin()) {
        std::rotate(m_pictures.begin(), picture, picture + 1);
    }
    {
        auto found = m_pictures.front().levels.find(k);
        if (found != m_pictures.front().levels.end())
            return found->second;
    }
    // Each level halves the one before, so the full picture is read only once.
    const QImage &finer = k == 2 ? src : Level(src, k / 2);
    QImage reduced = finer.isNull() ? QImage() : BoxReduce(finer, finer.rect(), 2);
    return m_pictures.front().levels[k] = std::move(reduced);
}

void ReducedPictureCache::Prepare(const QImage &src, int minSide)
{
    for (int k = 2; src.width() / k >= minSide && src.height() / k >= minSide; k *= 2)
        if (Level(src, k).isNull())
            return;
}

void ReducedPictureCache::Adopt(const ReducedPictureCache &other)
{
    for (auto it = other.m_pictures.rbegin(); it != other.m_pictures.rend(); ++it) {
        const qint64 key = it->key;
        m_pictures.erase(std::remove_if(m_pictures.begin(), m_pictures.end(),
                                        [key](const Levels &l) { return l.key == key; }),
                         m_pictures.end());
        m_pictures.insert(m_pictures.begin(), *it);
        if (m_pictures.size() > kPictures)
            m_pictures.pop_back();
    }
}

void StretchDraw(QImage &dst, const QRect &d, const QImage &src, const QRect &s, const QColor &underlay,
                 ReducedPictureCache *cache)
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
    const QRect part(sx0, sy0, sx1 - sx0, sy1 - sy0);
    const QSize target(dx1 - dx0, dy1 - dy0);
    int k = 1;
    while (k * 2 <= std::min(fx, fy))
        k *= 2;
    if (cache && k >= 2) {
        const QImage &level = cache->Level(src, k);
        if (!level.isNull()) {
            // The same part in the reduced picture, whole blocks only; what is left of the
            // shrinking (less than half) goes to Qt's averaging scaler on a small picture.
            const QRect lpart =
                QRect(QPoint(sx0 / k, sy0 / k), QPoint((sx1 + k - 1) / k - 1, (sy1 + k - 1) / k - 1)) &
                level.rect();
            if (!lpart.isEmpty()) {
                const int ldx0 = d.x() + int(std::lround((lpart.left() * k - s.x()) / fx));
                const int ldy0 = d.y() + int(std::lround((lpart.top() * k - s.y()) / fy));
                const int ldx1 = d.x() + int(std::lround(((lpart.right() + 1) * k - s.x()) / fx));
                const int ldy1 = d.y() + int(std::lround(((lpart.bottom() + 1) * k - s.y()) / fy));
                if (ldx1 > ldx0 && ldy1 > ldy0) {
                    p.drawImage(QPoint(ldx0, ldy0),
                                level.copy(lpart).scaled(ldx1 - ldx0, ldy1 - ldy0, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation));
                    return;
                }
            }
        }
    }
    const QImage converted = CanBoxReduce(src) ? BoxReduce(src, part, 1) : src.copy(part);
    p.drawImage(QPoint(dx0, dy0), converted.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
