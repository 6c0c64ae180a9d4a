#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <map>
#include <vector>

// Reduced copies of a picture at 1/2, 1/4, 1/8 ... of its size, built on demand, so that a
// big picture shown small is averaged once, not on every paint. A picture's cache key moves
// with every write; the levels of the last few pictures shown are kept, so that undo and redo,
// which bring back a picture shown before, find its levels ready.
class ReducedPictureCache
{
public:
    // The picture averaged over k × k blocks (k a power of two, at least 2); null when the
    // layout has no fast path.
    const QImage &Level(const QImage &src, int k);
    void Clear() { m_pictures.clear(); }
    // Builds every level down to pictures of about minSide pixels, so that a picture made on
    // a worker thread arrives with its levels and its first paint does not average it.
    void Prepare(const QImage &src, int minSide = 64);
    // Takes over the levels another cache built for pictures this one is about to show.
    void Adopt(const ReducedPictureCache &other);

private:
    static constexpr size_t kPictures = 3;
    struct Levels {
        qint64 key;
        std::map<int, QImage> levels;
    };
    std::vector<Levels> m_pictures; // most recently used first
};

// Draws the source rectangle s of src scaled onto the rectangle d of dst, touching only
// the part of d that lies on dst: averaging when shrinking, pixel replication when enlarging.
void StretchDraw(QImage &dst, const QRect &d, const QImage &src, const QRect &s, const QColor &underlay,
                 ReducedPictureCache *cache = nullptr);
