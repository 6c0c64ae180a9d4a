/*
 * Removes single-pixel grain by swapping an outlying pixel for a neighbour from its own row or
 * column. A luminance table is built first, then bands of rows are worked on in parallel, each
 * writing its own rows of the destination and reading only the shared table and the source. Pixels
 * are compared by luminance but copied whole, so no new colours are mixed.
 */
#include "imaging/TDegrainFilter.h"

#include "imaging/ParallelRows.h"

TWithoutKernelBaseFilter::TWithoutKernelBaseFilter(QObject *owner) : TImageBaseFilter(owner)
{
    SetKernelDimensions(1, 3, 3);
}

void TWithoutKernelBaseFilter::Assign(const TImageBaseProcess &source)
{
    // Only the kernel size is taken over; a source that is not a TImageBaseFilter leaves this
    // filter as it is.
    if (const auto *other = dynamic_cast<const TImageBaseFilter *>(&source)) {
        BeginUpdate();
        SetKernelSize(other->KernelSize());
        EndUpdate();
    }
}

namespace
{
// A candidate pixel: its position (-1 for the two constant pixels) and luminance.
struct Cand {
    int x, y;
    int lum;
};
} // namespace

void TDegrainFilter::ApplySingleKernel(const TGraphicRGB &source, QImage &destination)
{
    const int w = source.Width(), h = source.Height();
    // Luminance of every source pixel; the source itself is not written.
    std::vector<uint8_t> lum(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = source.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // The weights add up to 100, so the result stays within 0 to 255: pure red gives 255 *
            // 30 / 100 = 76.
            lum[size_t(y) * w + x] =
                uint8_t((((p >> 16) & 0xff) * 30 + ((p >> 8) & 0xff) * 59 + (p & 0xff) * 11) / 100);
        }
    }
    const int reachUp = -fKHL, reachDown = fKHH, reachLeft = -fKWL, reachRight = fKWH;
    // Taken once before the rows are shared out, because the non-const bits() may detach the
    // image.
    uchar *dbits = destination.bits();
    const qsizetype dbpl = destination.bytesPerLine();
    auto L = [&](int x, int y) { return int(lum[size_t(y) * w + x]); };

    ParallelRows(h, (long long)w * (reachUp + reachDown + reachLeft + reachRight + 1), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *out = reinterpret_cast<uint32_t *>(dbits + dbpl * y);
            for (int x = 0; x < w; ++x) {
                const Cand P{x, y, L(x, y)};
                Cand A{-1, -1, 0};   // constant black
                Cand B{-2, -2, 255}; // constant white
                auto arm = [&](int dx, int dy, int from, int to, int step, bool last) {
                    // Both start at the pixel itself, so an arm lying wholly outside the picture
                    // yields the pixel and leaves it unchanged.
                    Cand dark = P, bright = P;
                    for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
                        const int xx = x + dx * i, yy = y + dy * i;
                        if (xx < 0 || xx >= w || yy < 0 || yy >= h)
                            continue;
                        const int l = L(xx, yy);
                        if (l < dark.lum)
                            dark = Cand{xx, yy, l};
                        if (l > bright.lum)
                            bright = Cand{xx, yy, l};
                    }
                    // A ends as the brightest of the four darkest pixels, B as the darkest of the
                    // four brightest. On equal luminance the right arm replaces an earlier one.
                    if (dark.lum > A.lum || (last && dark.lum == A.lum))
                        A = dark;
                    if (bright.lum < B.lum || (last && bright.lum == B.lum))
                        B = bright;
                };
                arm(0, -1, reachUp, 1, -1, false);   // above, farthest first
                arm(0, 1, 1, reachDown, 1, false);   // below, nearest first
                arm(-1, 0, reachLeft, 1, -1, false); // left, farthest first
                arm(1, 0, 1, reachRight, 1, true);   // right, nearest first
                // B differs from P only if every arm holds something brighter. A pixel of 200
                // among neighbours of 50 has B = P and becomes A, 50.
                const Cand &pick = (B.x != P.x || B.y != P.y) ? B : A;
                uint32_t px;
                if (pick.x == -1)
                    px = 0xff000000u; // black
                else if (pick.x == -2)
                    px = 0xffffffffu; // white
                else
                    px = source.Row(pick.y)[pick.x] | 0xff000000u;
                out[x] = px;
            }
        }
    });
}
