#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <map>

// Reduced copies of a picture at 1/2, 1/4, 1/8 ... of its size, built on demand and dropped
// when the picture changes (its cache key moves with every write), so that a big picture
// shown small is averaged once, not on every paint.
class ReducedPictureCache
{
public:
    // The picture averaged over k × k blocks (k a power of two, at least 2); null when the
    // layout has no fast path.
    const QImage &Level(const QImage &src, int k);
    void Clear()
    {
        m_levels.clear();
        m_key = 0;
    }

private:
    qint64 m_key = 0;
    std::map<int, QImage> m_levels;
};

// Draws the source rectangle s of src scaled onto the rectangle d of dst, touching only
// the part of d that lies on dst: averaging when shrinking, pixel replication when enlarging.
void StretchDraw(QImage &dst, const QRect &d, const QImage &src, const QRect &s, const QColor &underlay,
                 ReducedPictureCache *cache = nullptr);
