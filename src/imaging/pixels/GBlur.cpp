#include "imaging/pixels/GBlur.h"

#include "base/NembrelError.h"
#include "imaging/pixels/ParallelRows.h"

#include <cmath>
#include <cstdint>

TBlurKernel BuildBlurKernel(float radius)
{
    constexpr int Reach = 100;
    std::vector<float> w(2 * Reach + 1);
    float sum = 0;
    for (int j = -Reach; j <= Reach; ++j) {
        const float x = float(j) / radius;
        w[size_t(j + Reach)] = std::exp(-(x * x) / 2.0f);
        sum += w[size_t(j + Reach)];
    }
    for (float &v : w)
        v /= sum;
    // Drop the tails that carry less than half a level of 255 in total.
    int size = Reach;
    float t = 0;
    while (t < 1.0f / 510.0f && size > 1) {
        t += 2 * w[size_t(size + Reach)];
        --size;
    }
    TBlurKernel k;
    k.size = size;
    k.weights.assign(w.begin() + (Reach - size), w.begin() + (Reach + size + 1));
    float total = 0;
    for (float v : k.weights)
        total += v;
    for (float &v : k.weights)
        v /= total;
    return k;
}

// Every output value is the sum over k = -size .. size, in that order and in double precision,
// of w(k) × input; the loops run k outside so that they vectorise across outputs while each
// output still adds its terms in the same order. FMA is never used (it would round differently).
__attribute__((target_clones("avx2", "default"))) static void AccumulateTap(double *acc, const double *src,
                                                                            double wk, int n)
{
    for (int j = 0; j < n; ++j)
        acc[j] += wk * src[j];
}

static inline uint8_t TruncClamp(double v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return uint8_t(v);
}

// A picture's pixels as plain memory, so that worker threads never touch the QImage itself.
struct Pixels24 {
    uint8_t *bits;
    qsizetype bpl;
    int width, height;
    uint8_t *row(int y) const { return bits + bpl * y; }
};

static void BlurRows(const Pixels24 &img, const std::vector<double> &w, int size, int y0, int y1)
{
    const int n = img.width;
    // The row is worked in chunks so that the sums stay in the first-level cache over all taps.
    constexpr int Chunk = 768; // values (256 pixels)
    std::vector<double> padded(size_t(n + 2 * size) * 3);
    std::vector<double> acc(Chunk);
    for (int y = y0; y < y1; ++y) {
        uint8_t *line = img.row(y);
        for (int i = 0; i < n + 2 * size; ++i) {
            const int src = std::clamp(i - size, 0, n - 1) * 3;
            for (int c = 0; c < 3; ++c)
                padded[size_t(i) * 3 + c] = line[src + c];
        }
        for (int j0 = 0; j0 < n * 3; j0 += Chunk) {
            const int len = std::min(Chunk, n * 3 - j0);
            std::fill(acc.begin(), acc.begin() + len, 0.0);
            for (int k = -size; k <= size; ++k)
                AccumulateTap(acc.data(), padded.data() + size_t(size - k) * 3 + j0, w[size_t(k + size)],
                              len);
            for (int j = 0; j < len; ++j)
                line[j0 + j] = TruncClamp(acc[size_t(j)]);
        }
    }
}

// Columns are blurred in vertical strips so that the rows of a strip stay in cache.
static void BlurColumnStrip(const Pixels24 &img, const std::vector<double> &w, int size, int x0, int x1)
{
    const int h = img.height;
    const int vals = (x1 - x0) * 3;
    std::vector<double> strip(size_t(h) * vals);
    for (int y = 0; y < h; ++y) {
        const uint8_t *line = img.row(y) + x0 * 3;
        double *dst = strip.data() + size_t(y) * vals;
        for (int j = 0; j < vals; ++j)
            dst[j] = line[j];
    }
    std::vector<double> acc(static_cast<size_t>(vals));
    for (int y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int k = -size; k <= size; ++k) {
            const int sy = std::clamp(y - k, 0, h - 1);
            AccumulateTap(acc.data(), strip.data() + size_t(sy) * vals, w[size_t(k + size)], vals);
        }
        uint8_t *line = img.row(y) + x0 * 3;
        for (int j = 0; j < vals; ++j)
            line[j] = TruncClamp(acc[size_t(j)]);
    }
}

void GBlur(QImage &bitmap, float radius)
{
    if (bitmap.isNull())
        return; // nothing to blur, whatever its layout
    if (bitmap.format() != QImage::Format_BGR888)
        throw NembrelError(QStringLiteral("GBlur only works for 24-bit bitmaps"));
    if (!(radius > 0) || bitmap.width() == 0 || bitmap.height() == 0)
        return;
    const TBlurKernel kernel = BuildBlurKernel(radius);
    const std::vector<double> w(kernel.weights.begin(), kernel.weights.end());
    const int size = kernel.size;
    const long long taps = 2 * size + 1;
    const Pixels24 px{bitmap.bits(), bitmap.bytesPerLine(), bitmap.width(), bitmap.height()};
    ParallelRows(px.height, taps * px.width * 3, [&](int a, int b) { BlurRows(px, w, size, a, b); });
    constexpr int StripWidth = 96; // 288 values: a strip row and its sums stay in cache
    const int strips = (px.width + StripWidth - 1) / StripWidth;
    ParallelRows(strips, taps * px.height * StripWidth * 3, [&](int a, int b) {
        for (int s = a; s < b; ++s)
            BlurColumnStrip(px, w, size, s * StripWidth, std::min(px.width, (s + 1) * StripWidth));
    });
}
