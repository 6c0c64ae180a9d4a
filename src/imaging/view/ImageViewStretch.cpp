#include "imaging/view/ImageViewStretch.h"

#include "imaging/pixels/ParallelRows.h"

#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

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

QImage::Format ReducedFormat(const QImage &src)
{
    const bool opaque = src.format() == QImage::Format_BGR888 || src.format() == QImage::Format_RGB32;
    return opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
}

enum class Layout { Bgr24, Plain32, Straight32 };

// Fills the pixels of area in out, each the average of its k × k block of src, in one pass over
// the source. Each output pixel depends on its own block alone, so a part recomputed after a
// change equals the same part of a whole reduction.
template <Layout L> void BoxReduceRows(const QImage &src, int k, QImage &out, const QRect &area)
{
    constexpr int bpp = L == Layout::Bgr24 ? 3 : 4;
    const bool opaque = out.format() == QImage::Format_RGB32;
    const int ow = area.width();
    const quint32 n = quint32(k) * quint32(k);
    const quint32 scale = L == Layout::Straight32 ? n * 255 : n;
    // Write access once, before the rows are shared out: it may copy a level shared with another picture.
    uchar *const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    ParallelRows(area.height(), qint64(ow) * n, [&](int first, int end) {
        std::vector<quint32> sums(size_t(ow) * 4);
        for (int oy = area.top() + first; oy < area.top() + end; ++oy) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int dy = 0; dy < k; ++dy) {
                const uchar *row = src.constScanLine(oy * k + dy) + qsizetype(area.left()) * k * bpp;
                for (int ox = 0; ox < ow; ++ox) {
                    quint32 *acc = &sums[size_t(ox) * 4];
                    for (int dx = 0; dx < k; ++dx, row += bpp) {
                        if constexpr (L == Layout::Straight32) {
                            // averaged premultiplied, so transparent pixels add no colour
                            acc[0] += row[0] * row[3];
                            acc[1] += row[1] * row[3];
                            acc[2] += row[2] * row[3];
                            acc[3] += row[3];
                        } else {
                            acc[0] += row[0];
                            acc[1] += row[1];
                            acc[2] += row[2];
                            acc[3] += L == Layout::Bgr24 ? 255 : row[3];
                        }
                    }
                }
            }
            auto *dst = reinterpret_cast<QRgb *>(outBits + oy * outStride) + area.left();
            for (int ox = 0; ox < ow; ++ox) {
                const quint32 *acc = &sums[size_t(ox) * 4];
                // Every layout here holds blue, green, red in memory (the 32-bit ones on little-endian
                // machines).
                const int b = int((acc[0] + scale / 2) / scale);
                const int g = int((acc[1] + scale / 2) / scale);
                const int red = int((acc[2] + scale / 2) / scale);
                const int a = int((acc[3] + n / 2) / n);
                dst[ox] = qRgba(red, g, b, opaque ? 255 : a);
            }
        }
    });
}

void BoxReduceInto(const QImage &src, int k, QImage &out, const QRect &area)
{
    switch (src.format()) {
    case QImage::Format_BGR888:
        BoxReduceRows<Layout::Bgr24>(src, k, out, area);
        return;
    case QImage::Format_ARGB32:
        BoxReduceRows<Layout::Straight32>(src, k, out, area);
        return;
    default:
        BoxReduceRows<Layout::Plain32>(src, k, out, area);
        return;
    }
}

// The premultiplied colours of n pixels of row y from column x on.
void FetchPremultiplied(const QImage &img, int x, int y, int n, QRgb *out)
{
    switch (img.format()) {
    case QImage::Format_RGB32: {
        const auto *p = reinterpret_cast<const QRgb *>(img.constScanLine(y)) + x;
        for (int i = 0; i < n; ++i)
            out[i] = p[i] | 0xff000000u;
        return;
    }
    case QImage::Format_ARGB32_Premultiplied:
        std::copy_n(reinterpret_cast<const QRgb *>(img.constScanLine(y)) + x, n, out);
        return;
    case QImage::Format_ARGB32: {
        const auto *p = reinterpret_cast<const QRgb *>(img.constScanLine(y)) + x;
        for (int i = 0; i < n; ++i)
            out[i] = qPremultiply(p[i]);
        return;
    }
    case QImage::Format_BGR888: {
        const uchar *p = img.constScanLine(y) + qsizetype(x) * 3;
        for (int i = 0; i < n; ++i, p += 3)
            out[i] = qRgb(p[2], p[1], p[0]);
        return;
    }
    default: {
        const QImage row = img.copy(x, y, n, 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::copy_n(reinterpret_cast<const QRgb *>(row.constScanLine(0)), n, out);
        return;
    }
    }
}

// An opaque pixel: a premultiplied colour over the underlay.
struct Composer {
    bool alpha;
    int ur, ug, ub;
    QRgb operator()(int r, int g, int b, int a) const
    {
        if (alpha && a < 255) {
            const int rest = 255 - a;
            r = std::min(255, r + (ur * rest + 127) / 255);
            g = std::min(255, g + (ug * rest + 127) / 255);
            b = std::min(255, b + (ub * rest + 127) / 255);
        }
        return qRgb(r, g, b);
    }
};

// For each target index of [i0, i1): the reduced-copy pixels it covers and their weights. Target
// index i shows the source span [o + i·S/D, o + (i+1)·S/D), which is [B(i), B(i+1)) in 1/256
// pixel of a copy reduced by k with extent L; each pixel weighs its overlap with the span, scaled
// so that the weights of one target index add up to exactly 256 (the remainder goes to the
// heaviest), so no division is left for the pixels themselves.
struct Taps {
    std::vector<int> first, count, offset;
    std::vector<quint32> weight;
    int maxCount = 1;
};

Taps AreaTaps(qint64 o, qint64 S, qint64 D, int k, int L, int i0, int i1)
{
    auto B = [&](qint64 i) { return std::clamp<qint64>((256 * (o * D + i * S)) / (D * k), 0, 256LL * L); };
    Taps t;
    const size_t n = size_t(std::max(0, i1 - i0));
    t.first.resize(n);
    t.count.resize(n);
    t.offset.resize(n);
    qint64 b1 = B(i0);
    for (int i = i0; i < i1; ++i) {
        const qint64 b0 = b1;
        b1 = B(i + 1);
        const size_t at = size_t(i - i0);
        t.offset[at] = int(t.weight.size());
        if (b1 <= b0) {
            t.first[at] = int(std::min<qint64>(b0 >> 8, L - 1));
            t.count[at] = 1;
            t.weight.push_back(256);
            continue;
        }
        const int jf = int(b0 >> 8), jl = int((b1 - 1) >> 8);
        t.first[at] = jf;
        t.count[at] = jl - jf + 1;
        t.maxCount = std::max(t.maxCount, t.count[at]);
        const qint64 span = b1 - b0;
        const size_t start = t.weight.size();
        quint32 given = 0;
        for (int j = jf; j <= jl; ++j) {
            const qint64 overlap = std::min<qint64>(b1, 256LL * (j + 1)) - std::max<qint64>(b0, 256LL * j);
            t.weight.push_back(quint32(overlap * 256 / span));
            given += t.weight.back();
        }
        size_t heaviest = start;
        for (size_t m = start + 1; m < t.weight.size(); ++m)
            if (t.weight[m] > t.weight[heaviest])
                heaviest = m;
        t.weight[heaviest] += 256 - given;
    }
    return t;
}

// Area averaging of src (reduced by k) onto the part r of the target d.
void DrawAveraged(QImage &dst, const QRect &d, const QImage &lev, int k, const QRect &s, const QRect &r,
                  const Composer &compose)
{
    const int i0 = r.left() - d.x(), i1 = r.right() + 1 - d.x();
    const int j0 = r.top() - d.y(), j1 = r.bottom() + 1 - d.y();
    const Taps tx = AreaTaps(s.x(), s.width(), d.width(), k, lev.width(), i0, i1);
    const Taps ty = AreaTaps(s.y(), s.height(), d.height(), k, lev.height(), j0, j1);
    const int nx = i1 - i0;
    const int cx0 = tx.first.front();
    const int cx1 = tx.first.back() + tx.count.back();
    const qint64 cost = qint64(nx) * tx.maxCount * ty.maxCount;
    uchar *const dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    ParallelRows(j1 - j0, cost, [&](int first, int end) {
        // Rows of the reduced copy averaged across (blue, green, red, alpha, each times 256), kept
        // while the next target rows still need them.
        const int ring = ty.maxCount + 1;
        std::vector<std::vector<quint32>> across(size_t(ring), std::vector<quint32>(size_t(nx) * 4));
        std::vector<int> held(size_t(ring), -1);
        std::vector<QRgb> row(size_t(cx1 - cx0));
        std::vector<const quint32 *> rows(size_t(ty.maxCount));
        for (int ry = first; ry < end; ++ry) {
            const int jf = ty.first[size_t(ry)];
            const int cy = ty.count[size_t(ry)];
            for (int t = 0; t < cy; ++t) {
                const int j = jf + t;
                const size_t slot = size_t(j % ring);
                rows[size_t(t)] = across[slot].data();
                if (held[slot] == j)
                    continue;
                held[slot] = j;
                FetchPremultiplied(lev, cx0, j, cx1 - cx0, row.data());
                quint32 *h = across[slot].data();
                for (int ix = 0; ix < nx; ++ix, h += 4) {
                    quint32 b = 0, g = 0, rr = 0, a = 0;
                    const quint32 *w = &tx.weight[size_t(tx.offset[size_t(ix)])];
                    const QRgb *p = &row[size_t(tx.first[size_t(ix)] - cx0)];
                    for (int c = 0; c < tx.count[size_t(ix)]; ++c) {
                        b += w[c] * qBlue(p[c]);
                        g += w[c] * qGreen(p[c]);
                        rr += w[c] * qRed(p[c]);
                        a += w[c] * quint32(qAlpha(p[c]));
                    }
                    h[0] = b;
                    h[1] = g;
                    h[2] = rr;
                    h[3] = a;
                }
            }
            auto *out = reinterpret_cast<QRgb *>(dstBits + (r.top() + ry) * dstStride) + r.left();
            const quint32 *wy = &ty.weight[size_t(ty.offset[size_t(ry)])];
            for (int ix = 0; ix < nx; ++ix) {
                // At most 255 × 256 × 256: 32 bits hold it, and the weights add up to 65536.
                quint32 acc[4] = {0, 0, 0, 0};
                for (int t = 0; t < cy; ++t) {
                    const quint32 *h = rows[size_t(t)] + size_t(ix) * 4;
                    acc[0] += wy[t] * h[0];
                    acc[1] += wy[t] * h[1];
                    acc[2] += wy[t] * h[2];
                    acc[3] += wy[t] * h[3];
                }
                out[ix] = compose(int((acc[2] + 32768) >> 16), int((acc[1] + 32768) >> 16),
                                  int((acc[0] + 32768) >> 16), int((acc[3] + 32768) >> 16));
            }
        }
    });
}

// Pixel replication of src onto the part r of the target d: target index i shows source
// o + i·S/D, rounded down.
void DrawReplicated(QImage &dst, const QRect &d, const QImage &src, const QRect &s, const QRect &r,
                    const Composer &compose)
{
    const int i0 = r.left() - d.x(), nx = r.width();
    std::vector<int> sx(static_cast<size_t>(nx));
    for (int ix = 0; ix < nx; ++ix)
        sx[size_t(ix)] = s.x() + int((qint64(i0 + ix) * s.width()) / d.width());
    const int cx0 = sx.front(), cx1 = sx.back() + 1;
    uchar *const dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    ParallelRows(r.height(), nx, [&](int first, int end) {
        std::vector<QRgb> row(size_t(cx1 - cx0));
        int fetched = -1;
        for (int ry = first; ry < end; ++ry) {
            const int sy = s.y() + int((qint64(r.top() + ry - d.y()) * s.height()) / d.height());
            if (sy != fetched) {
                FetchPremultiplied(src, cx0, sy, cx1 - cx0, row.data());
                fetched = sy;
            }
            auto *out = reinterpret_cast<QRgb *>(dstBits + (r.top() + ry) * dstStride) + r.left();
            for (int ix = 0; ix < nx; ++ix) {
                const QRgb p = row[size_t(sx[size_t(ix)] - cx0)];
                out[ix] = compose(qRed(p), qGreen(p), qBlue(p), qAlpha(p));
            }
        }
    });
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
        m_pictures.insert(m_pictures.begin(), Levels{key, src.size(), src.format(), {}});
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
    QImage reduced;
    if (!finer.isNull()) {
        reduced = QImage(finer.width() / 2, finer.height() / 2, ReducedFormat(finer));
        if (!reduced.isNull())
            BoxReduceInto(finer, 2, reduced, reduced.rect());
        ++m_built;
    }
    return m_pictures.front().levels[k] = std::move(reduced);
}

bool ReducedPictureCache::Patch(const QImage &src, const QRect &changed)
{
    // Writing in place keeps a picture's serial number (the upper half of its key) and moves the
    // lower half; the newest copies of the same serial are those of its state before the change.
    const qint64 serial = src.cacheKey() >> 32;
    auto picture = m_pictures.end();
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it)
        if ((it->key >> 32) == serial && (picture == m_pictures.end() || it->key > picture->key))
            picture = it;
    if (picture == m_pictures.end() || picture->size != src.size() || picture->format != src.format())
        return false;
    const QRect c = changed & src.rect();
    const QImage *finer = &src;
    int finerK = 1;
    for (auto it = picture->levels.begin(); it != picture->levels.end(); ++it) {
        const int k = it->first;
        QImage &level = it->second;
        if (k != finerK * 2 || level.isNull() || finer->isNull()) {
            // Not built from the level below it: drop it and what is built on it.
            picture->levels.erase(it, picture->levels.end());
            break;
        }
        if (!c.isEmpty()) {
            const QRect blocks =
                QRect(QPoint(c.left() / k, c.top() / k), QPoint(c.right() / k, c.bottom() / k)) &
                level.rect();
            if (!blocks.isEmpty())
                BoxReduceInto(*finer, 2, level, blocks);
        }
        finer = &level;
        finerK = k;
    }
    picture->key = src.cacheKey();
    if (picture != m_pictures.begin())
        std::rotate(m_pictures.begin(), picture, picture + 1);
    return true;
}

void ReducedPictureCache::Alias(qint64 from, qint64 to)
{
    auto has = [this](qint64 key) {
        return std::find_if(m_pictures.begin(), m_pictures.end(),
                            [key](const Levels &l) { return l.key == key; });
    };
    const auto source = has(from);
    if (source == m_pictures.end() || has(to) != m_pictures.end())
        return;
    Levels copy = *source; // the levels are shared until one side writes
    copy.key = to;
    if (m_pictures.size() >= kPictures)
        m_pictures.pop_back();
    m_pictures.insert(m_pictures.begin(), std::move(copy));
}

int StretchReduction(const QRect &d, const QRect &s)
{
    if (d.isEmpty() || s.isEmpty())
        return 1;
    const double f = std::min(double(s.width()) / d.width(), double(s.height()) / d.height());
    int k = 1;
    while (k * 2 <= f)
        k *= 2;
    return k;
}

QRect StretchFootprint(const QRect &d, const QRect &s, const QRect &changed)
{
    const QRect c = changed & s;
    if (c.isEmpty() || d.isEmpty())
        return {};
    const int k = StretchReduction(d, s);
    // Whole blocks of the reduced copy, and one target pixel more on each side for the spans
    // that reach into them.
    auto span = [k](int lo, int hi, int o, int S, int D, int &i0, int &i1) {
        const qint64 l = qint64(lo / k) * k - o;
        const qint64 r = qint64(hi / k + 1) * k - o;
        i0 = int(std::clamp<qint64>(l * D / S - 1, 0, D));
        i1 = int(std::clamp<qint64>((r * D + S - 1) / S + 1, 0, D));
    };
    int x0, x1, y0, y1;
    span(c.left(), c.right(), s.x(), s.width(), d.width(), x0, x1);
    span(c.top(), c.bottom(), s.y(), s.height(), d.height(), y0, y1);
    return QRect(d.x() + x0, d.y() + y0, x1 - x0, y1 - y0);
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

ReducedPictureCache ReducedPictureCache::LevelsOf(qint64 from, qint64 to, bool deep) const
{
    ReducedPictureCache out;
    for (const Levels &l : m_pictures) {
        if (l.key != from)
            continue;
        Levels copy = l;
        copy.key = to;
        if (deep)
            for (auto &level : copy.levels)
                level.second = level.second.copy();
        out.m_pictures.push_back(std::move(copy));
        break;
    }
    return out;
}

bool ReducedPictureCache::Holds(qint64 key) const
{
    return std::any_of(m_pictures.begin(), m_pictures.end(),
                       [key](const Levels &l) { return l.key == key && !l.levels.empty(); });
}

void StretchDraw(QImage &dst, const QRect &d, const QImage &src, const QRect &s, const QColor &underlay,
                 ReducedPictureCache *cache, const QRect &clip)
{
    const QRect source = s & src.rect();
    if (d.isEmpty() || source.isEmpty() || source != s || dst.depth() != 32)
        return;
    QRect visible = d & dst.rect();
    if (!clip.isNull())
        visible &= clip;
    if (visible.isEmpty())
        return;
    const QRgb u = underlay.rgb();
    const Composer compose{src.hasAlphaChannel(), qRed(u), qGreen(u), qBlue(u)};
    if (d.width() >= s.width() && d.height() >= s.height()) {
        DrawReplicated(dst, d, src, s, visible, compose);
        return;
    }
    const int k = StretchReduction(d, s);
    if (cache && k >= 2) {
        const QImage &level = cache->Level(src, k);
        if (!level.isNull()) {
            DrawAveraged(dst, d, level, k, s, visible, compose);
            return;
        }
    }
    DrawAveraged(dst, d, src, 1, s, visible, compose);
}
