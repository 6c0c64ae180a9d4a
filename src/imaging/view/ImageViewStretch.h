#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <map>
#include <vector>

// Reduced copies of a picture at 1/2, 1/4, 1/8 ... of its size, built on demand, so that a
// big picture shown small is averaged once, not on every paint. A picture's cache key moves
// with every write; the levels of the last few pictures shown are kept, so that undo and redo,
// which bring back a picture shown before, find its levels ready. A change reported with Patch
// recomputes only the blocks it touched, so drawing on a big picture costs what it changes.
class ReducedPictureCache
{
public:
    // The picture averaged over k × k blocks (k a power of two, at least 2); null when the
    // layout has no fast path.
    const QImage &Level(const QImage &src, int k);
    // src was written in place inside changed since its copies were last made or patched:
    // recomputes the blocks of every kept level that cover changed and files the copies under
    // src's new key. False when no copies of src's earlier state are kept (the next Level call
    // builds them from scratch).
    bool Patch(const QImage &src, const QRect &changed);
    // The picture with key to is an exact copy of the one with key from (copy on write): it
    // shares the copies of from, which stay valid for from.
    void Alias(qint64 from, qint64 to);
    void Clear() { m_pictures.clear(); }
    // Builds every level down to pictures of about minSide pixels, so that a picture made on
    // a worker thread arrives with its levels and its first paint does not average it.
    void Prepare(const QImage &src, int minSide = 64);
    // Takes over the levels another cache built for pictures this one is about to show.
    void Adopt(const ReducedPictureCache &other);
    // The copies kept for the picture with key from, filed under key to in a cache of their
    // own: shared with this one, or deep copies (which another thread may make from a shared
    // result while this cache goes on).
    ReducedPictureCache LevelsOf(qint64 from, qint64 to, bool deep) const;
    // Whether reduced copies of the picture with this key are kept.
    bool Holds(qint64 key) const;
    // How many reduced copies this cache has averaged itself (not adopted or patched).
    int LevelsBuilt() const { return m_built; }

private:
    static constexpr size_t kPictures = 3;
    struct Levels {
        qint64 key;
        QSize size;
        QImage::Format format;
        std::map<int, QImage> levels;
    };
    std::vector<Levels> m_pictures; // most recently used first
    int m_built = 0;
};

// The reduction used to draw the source rectangle s onto the target d: the largest power of two
// not above the shrinking factor of either axis, 1 when not shrinking by half or more.
int StretchReduction(const QRect &d, const QRect &s);

// The pixels of the target d whose colour may depend on the source pixels in changed (with the
// blocks of the reduced copy and the averaging window around them).
QRect StretchFootprint(const QRect &d, const QRect &s, const QRect &changed);

// Draws the source rectangle s of src scaled onto the rectangle d of dst (a 32-bit picture),
// touching only the part of d that lies on dst and in clip (all of it when clip is null):
// area averaging when shrinking, pixel replication when enlarging. Every target pixel is a
// function of the picture and the geometry alone, so a part drawn alone equals the same part
// of a whole drawing. Pictures with alpha are shown over underlay.
void StretchDraw(QImage &dst, const QRect &d, const QImage &src, const QRect &s, const QColor &underlay,
                 ReducedPictureCache *cache = nullptr, const QRect &clip = QRect());
