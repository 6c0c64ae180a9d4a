#include "imaging/pixels/TDegrainFilter.h"

#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <vector>

TWithoutKernelBaseFilter::TWithoutKernelBaseFilter(QObject *owner) : TImageBaseFilter(owner)
{
    SetKernelDimensions(1, 3, 3);
}

void TWithoutKernelBaseFilter::Assign(const TImageBaseProcess &source)
{
    if (const auto *other = dynamic_cast<const TImageBaseFilter *>(&source)) {
        BeginUpdate();
        SetKernelSize(other->KernelSize());
        EndUpdate();
    }
}

namespace
{
// Extremes of one arm for a row of pixels: per column the darkest and the brightest luminance.
// Positions the arm does not reach keep the neutral values (255 dark, 0 bright), so an arm cut
// short by the border counts only its pixels inside the picture, and an empty arm leaves P in charge.
struct ArmExtremes {
    std::vector<uint8_t> dark, bright;
    explicit ArmExtremes(int w) : dark(size_t(w)), bright(size_t(w)) {}
    void reset()
    {
        std::fill(dark.begin(), dark.end(), uint8_t(255));
        std::fill(bright.begin(), bright.end(), uint8_t(0));
    }
    // Folds a whole row in, column for column.
    void fold(const uint8_t *row)
    {
        uint8_t *d = dark.data(), *b = bright.data();
        const size_t n = dark.size();
        for (size_t i = 0; i < n; ++i) {
            d[i] = std::min(d[i], row[i]);
            b[i] = std::max(b[i], row[i]);
        }
    }
    // Folds in the same row shifted: column x takes row[x + shift] where that lies inside.
    void foldShifted(const uint8_t *row, int shift)
    {
        const int n = int(dark.size());
        const int from = std::max(0, -shift), to = std::min(n, n - shift);
        uint8_t *d = dark.data(), *b = bright.data();
        for (int i = from; i < to; ++i) {
            d[i] = std::min(d[i], row[i + shift]);
            b[i] = std::max(b[i], row[i + shift]);
        }
    }
};
} // namespace

// The rules pick a pixel by luminance only, so the four arms' darkest and brightest values are
// found first for a whole row at a time (plain minimum and maximum runs the compiler vectorises);
// the pixel itself is then located in the one arm that won. Every arm is scanned from its lowest
// coordinate up, and a later pixel wins only when strictly darker or brighter, so the first pixel
// of the winning arm with the winning luminance is the one the rules choose.
void TDegrainFilter::ApplySingleKernel(const TGraphicRGB &source, QImage &destination)
{
    const int w = source.Width(), h = source.Height();
    std::vector<uint8_t> lum(size_t(w) * h);
    ParallelRows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *row = source.Row(y);
            uint8_t *out = lum.data() + size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                out[x] = uint8_t((((p >> 16) & 0xff) * 30 + ((p >> 8) & 0xff) * 59 + (p & 0xff) * 11) / 100);
            }
        }
    });
    const int reachUp = -fKHL, reachDown = fKHH, reachLeft = -fKWL, reachRight = fKWH;
    uchar *dbits = destination.bits();
    const qsizetype dbpl = destination.bytesPerLine();
    auto L = [&](int x, int y) { return lum[size_t(y) * w + x]; };

    ParallelRows(h, (long long)w * (reachUp + reachDown + reachLeft + reachRight + 4), [&](int y0, int y1) {
        ArmExtremes up(w), down(w), left(w), right(w);
        for (int y = y0; y < y1; ++y) {
            const uint8_t *lrow = lum.data() + size_t(y) * w;
            up.reset();
            for (int yy = std::max(0, y - reachUp); yy < y; ++yy)
                up.fold(lum.data() + size_t(yy) * w);
            down.reset();
            for (int yy = y + 1; yy <= std::min(h - 1, y + reachDown); ++yy)
                down.fold(lum.data() + size_t(yy) * w);
            left.reset();
            for (int i = 1; i <= std::min(reachLeft, w - 1); ++i)
                left.foldShifted(lrow, -i);
            right.reset();
            for (int i = 1; i <= std::min(reachRight, w - 1); ++i)
                right.foldShifted(lrow, i);

            uint32_t *out = reinterpret_cast<uint32_t *>(dbits + dbpl * y);
            const ArmExtremes *arms[4] = {&up, &down, &left, &right};
            for (int x = 0; x < w; ++x) {
                const uint8_t p = lrow[x];
                // P is the brightest of an arm that holds nothing brighter; the brightest pick
                // (the darkest of the arms' brightest) is then P itself and the darkest pick rules.
                int arm = -1;
                bool dark = false;
                if (up.bright[x] > p && down.bright[x] > p && left.bright[x] > p && right.bright[x] > p) {
                    int best = 255;
                    for (int k = 0; k < 3; ++k)
                        if (arms[k]->bright[x] < best)
                            best = arms[k]->bright[x], arm = k;
                    if (right.bright[x] <= best)
                        arm = 3;
                } else {
                    // Each arm's darkest is P unless the arm holds something strictly darker.
                    int best = 0;
                    for (int k = 0; k < 3; ++k) {
                        const int d = std::min<int>(arms[k]->dark[x], p);
                        if (d > best)
                            best = d, arm = k;
                    }
                    if (std::min<int>(right.dark[x], p) >= best)
                        arm = 3;
                    dark = true;
                    if (arms[arm]->dark[x] >= p)
                        arm = -1; // P itself
                }
                int px = x, py = y;
                if (arm >= 0) {
                    const uint8_t want = dark ? arms[arm]->dark[x] : arms[arm]->bright[x];
                    // The first pixel of the arm, from its lowest coordinate, with that luminance.
                    switch (arm) {
                    case 0:
                        py = std::max(0, y - reachUp);
                        while (L(x, py) != want)
                            ++py;
                        break;
                    case 1:
                        py = y + 1;
                        while (L(x, py) != want)
                            ++py;
                        break;
                    case 2:
                        px = std::max(0, x - reachLeft);
                        while (lrow[px] != want)
                            ++px;
                        break;
                    default:
                        px = x + 1;
                        while (lrow[px] != want)
                            ++px;
                        break;
                    }
                }
                out[x] = source.Row(py)[px] | 0xff000000u;
            }
        }
    });
}
