/*
 * Runs integer kernel windows over a picture and builds a new opaque picture from the results. The
 * setters keep the bias, divisor, merge mode and kernel table, and report a change only when a
 * value really differs. Apply wraps the source, allocates the result and hands both to
 * ApplySingleKernel for up to one kernel or to ApplyMultiKernel for more. The single-kernel path
 * sends interior pixels through a vectorised 32-bit row routine, and border pixels or very large
 * kernel values through a 64-bit loop per pixel. Dimensions must be set before values, since
 * changing them clears the table.
 */
#include "imaging/pixels/TImageBaseFilter.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelMath.h"

#include <cmath>
#include <cstdlib>

TImageBaseFilter::TImageBaseFilter(QObject *owner) : TImageBaseProcess(owner) {}

void TImageBaseFilter::SetBias(int value)
{
    if (value != fBias) {
        fBias = value;
        Changed();
    }
}

void TImageBaseFilter::SetScaleFactor(int value)
{
    if (value != fScaleFactor) {
        fScaleFactor = value;
        Changed();
    }
}

void TImageBaseFilter::SetKernelCount(int value)
{
    if (SetKernelDimensions(value, fKernelWidth, fKernelHeight))
        Changed();
}

void TImageBaseFilter::SetKernelSize(int value)
{
    if (SetKernelDimensions(fKernelCount, value, value))
        Changed();
}

void TImageBaseFilter::SetKernelMergeOp(TKernelMergeOp op)
{
    if (op != fKernelMergeOp) {
        fKernelMergeOp = op;
        Changed();
    }
}

int TImageBaseFilter::KernelValue(int kernel, int row, int column) const
{
    if (kernel < 1 || kernel > fKernelCount || row < 1 || row > fKernelHeight || column < 1 ||
        column > fKernelWidth)
        return 0;
    return fKernel[size_t(index(kernel, row, column))];
}

void TImageBaseFilter::SetKernelValue(int kernel, int row, int column, int value)
{
    if (kernel < 1 || kernel > fKernelCount || row < 1 || row > fKernelHeight || column < 1 ||
        column > fKernelWidth)
        return;
    int32_t &slot = fKernel[size_t(index(kernel, row, column))];
    if (slot != value) {
        slot = value;
        Changed();
    }
}

// A list that is too short leaves the remaining slots as they were, and surplus entries are
// ignored. Changed is called at most once, however many slots differ.
void TImageBaseFilter::SetKernelValues(const std::vector<int> &values)
{
    bool any = false;
    size_t i = 0;
    for (int k = 1; k <= fKernelCount; ++k)
        for (int r = 1; r <= fKernelHeight; ++r)
            for (int c = 1; c <= fKernelWidth; ++c) {
                if (i >= values.size())
                    break;
                int32_t &slot = fKernel[size_t(index(k, r, c))];
                any = any || slot != values[i];
                slot = values[i++];
            }
    if (any)
        Changed();
}

// Returns true without calling Changed, so a caller that uses it directly has to raise the
// notification itself, as SetKernelCount and SetKernelSize do.
bool TImageBaseFilter::SetKernelDimensions(int count, int width, int height)
{
    // Beyond these limits a window makes no sense for a picture and would overflow the sums.
    count = ClampInt(count, 0, 64);
    width = ClampInt(width, 0, 255);
    height = ClampInt(height, 0, 255);
    if (count == fKernelCount && width == fKernelWidth && height == fKernelHeight)
        return false;
    fKernelCount = count;
    fKernelWidth = width;
    fKernelHeight = height;
    fKernel.assign(size_t(count) * size_t(width) * size_t(height), 0);
    // Width 4 gives columns -2 to 1 and height 4 gives rows -1 to 2. For any size above 0, high -
    // low + 1 equals the size, which the loops over the window rely on.
    fKWL = -(width / 2);
    fKWH = (width - 1) / 2;
    fKHL = -((height - 1) / 2);
    fKHH = height / 2;
    return true;
}

long long TImageBaseFilter::MergeKernelResults(const long long *sums, int count) const
{
    if (count <= 0)
        return 0;
    long long v = 0;
    switch (fKernelMergeOp) {
    case TKernelMergeOp::opSUM:
        for (int i = 0; i < count; ++i)
            v += sums[i];
        break;
    case TKernelMergeOp::opABS:
        for (int i = 0; i < count; ++i)
            v += std::llabs(sums[i]);
        break;
    // Folds from left to right, so the kernel order matters: sums 10, 4, 9 give |10 - 4| = 6, then
    // |6 - 9| = 3.
    case TKernelMergeOp::opDIF:
        v = sums[0];
        for (int i = 1; i < count; ++i)
            v = std::llabs(v - sums[i]);
        break;
    // The squares are added, not averaged, so sums 3 and 4 give 5; doubles keep the squares from
    // overflowing.
    case TKernelMergeOp::opRMS: {
        double sq = 0;
        for (int i = 0; i < count; ++i)
            sq += double(sums[i]) * double(sums[i]);
        v = static_cast<long long>(std::trunc(std::sqrt(sq)));
        break;
    }
    }
    return v;
}

bool TImageBaseFilter::Apply(QImage &destination, const QImage &source)
{
    const TGraphicRGB rgb(source);
    if (!rgb.Valid())
        return false;
    QImage dst(rgb.Width(), rgb.Height(), QImage::Format_ARGB32);
    if (dst.isNull())
        return false;
    dst.fill(0xff000000u);
    if (fKernelCount < 2)
        ApplySingleKernel(rgb, dst);
    else
        ApplyMultiKernel(rgb, dst);
    // Assigned only once the result is complete, so source and destination may be the same QImage.
    destination = std::move(dst);
    return true;
}

static inline uint32_t Clamp8(long long v)
{
    return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// An opaque pixel from three channel values, each clamped.
static inline uint32_t Pack(long long b, long long g, long long r)
{
    return Clamp8(b) | (Clamp8(g) << 8) | (Clamp8(r) << 16) | 0xff000000u;
}

static inline int Channel(uint32_t px, int c)
{
    return int((px >> (8 * c)) & 0xff);
}

// Base pointer and stride, taken once before the row loops; QImage's own non-const scanLine would
// check for a detach on every call.
struct DstPixels {
    uchar *bits;
    qsizetype bpl;
    uint32_t *row(int y) const { return reinterpret_cast<uint32_t *>(bits + bpl * y); }
};

// Built once for AVX2 and once for the baseline, with the choice made at run time from the
// processor. The 32-bit sums have no overflow check; the fits32 test in ApplySingleKernel keeps
// them in range.
__attribute__((target_clones("avx2", "default"))) static void MulAdd(int32_t *acc, const int16_t *p,
                                                                     int32_t kv, int n)
{
    for (int j = 0; j < n; ++j)
        acc[j] += kv * int32_t(p[j]);
}

__attribute__((target_clones("avx2", "default"))) static void MulAddPair(int32_t *acc, const int16_t *p,
                                                                         const int16_t *q, int32_t kv, int n)
{
    for (int j = 0; j < n; ++j)
        acc[j] += kv * (int32_t(p[j]) + int32_t(q[j]));
}

// Interior rows: the whole window lies inside the picture for columns x0 .. x1 - 1, so the
// sums are built tap by tap across a chunk of the row (vectorised, the sums staying in cache).
// Integer sums do not depend on their order. A kernel that is mirror-symmetric both ways adds
// the mirrored pixels first and multiplies once per pair.
static void KernelRowInterior(const TGraphicRGB &src, const int32_t *kernel, int count, int kw, int kh,
                              int kwl, int khl, bool symmetric, int y, int x0, int x1, int div, int bias,
                              uint32_t *out, std::vector<int32_t> &acc, std::vector<int16_t> &line)
{
    constexpr int ChunkPixels = 384;
    const int n = x1 - x0;
    acc.resize(size_t(ChunkPixels) * 3);
    // Holds kw - 1 pixels more than a chunk, because the window of the chunk's last column runs
    // that far beyond its first tap.
    line.resize(size_t(ChunkPixels + kw - 1) * 3);
    auto K = [&](int r, int c) { return kernel[size_t((r * kw + c) * count)]; };
    for (int c0 = 0; c0 < n; c0 += ChunkPixels) {
        const int len = std::min(ChunkPixels, n - c0);
        const int span = len + kw - 1;
        int32_t *a = acc.data();
        std::fill(a, a + len * 3, 0);
        // For a height of 5, rows 0 and 1 are paired with rows 4 and 3 and row 2 is handled alone,
        // giving 5 / 2 + 1 = 3 passes.
        const int rows = symmetric ? kh / 2 + 1 : kh;
        for (int r = 0; r < rows; ++r) {
            const uint32_t *s1 = src.Row(y + khl + r) + (x0 + c0 + kwl);
            const bool paired = symmetric && r != kh - 1 - r;
            const uint32_t *s2 = paired ? src.Row(y + khl + kh - 1 - r) + (x0 + c0 + kwl) : nullptr;
            int16_t *l = line.data();
            for (int i = 0; i < span; ++i) {
                uint32_t p = s1[i];
                int b = int(p & 0xff), g = int((p >> 8) & 0xff), rr = int((p >> 16) & 0xff);
                if (paired) {
                    p = s2[i];
                    b += int(p & 0xff);
                    g += int((p >> 8) & 0xff);
                    rr += int((p >> 16) & 0xff);
                }
                // A mirrored pair adds up to at most 255 + 255 = 510, so int16_t is wide enough.
                l[i * 3] = int16_t(b);
                l[i * 3 + 1] = int16_t(g);
                l[i * 3 + 2] = int16_t(rr);
            }
            if (symmetric) {
                // Tap c reads the line c pixels further on, which is c * 3 values, so one pass
                // adds that tap for the whole chunk. Zero taps are skipped.
                for (int c = 0; c < kw / 2; ++c)
                    if (const int32_t kv = K(r, c))
                        MulAddPair(a, l + c * 3, l + (kw - 1 - c) * 3, kv, len * 3);
                if (const int32_t kv = K(r, kw / 2))
                    MulAdd(a, l + (kw / 2) * 3, kv, len * 3);
            } else {
                for (int c = 0; c < kw; ++c)
                    if (const int32_t kv = K(r, c))
                        MulAdd(a, l + c * 3, kv, len * 3);
            }
        }
        uint32_t *o = out + x0 + c0;
        // Integer division truncates toward zero and comes before the bias: a sum of 1000 with div
        // 9 and bias 10 gives 111 + 10 = 121.
        for (int i = 0; i < len; ++i)
            o[i] = Pack(a[i * 3] / div + bias, a[i * 3 + 1] / div + bias, a[i * 3 + 2] / div + bias);
    }
}

void TImageBaseFilter::ApplySingleKernel(const TGraphicRGB &source, QImage &destination)
{
    const int w = source.Width(), h = source.Height();
    const int kw = fKernelWidth, kh = fKernelHeight;
    const DstPixels dst{destination.bits(), destination.bytesPerLine()};
    const int div = divisor(), bias = fBias;
    if (fKernelCount < 1 || kw == 0 || kh == 0) {
        // No kernel: every sum is 0.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dst.row(y)[x] = Pack(bias, bias, bias);
        return;
    }
    // The sum of absolute values bounds every running sum, whatever the signs. The 32-bit path is
    // open up to a total of 4210752, as 4210752 * 510 = 2147483520 is still below 2^31.
    long long absSum = 0;
    for (size_t i = 0; i < fKernel.size(); ++i)
        absSum += std::llabs(fKernel[i]);
    // Paired pixels add up to 510 per channel in the symmetric path.
    const bool fits32 = absSum * 510 < (1LL << 31);
    const int32_t *kernel = fKernel.data();
    const int count = fKernelCount;
    const int kwl = fKWL, kwh = fKWH, khl = fKHL, khh = fKHH;
    // An even size has no centre tap to mirror around, so it takes the unpaired path. The first
    // mismatch ends both loops.
    bool symmetric = kw % 2 == 1 && kh % 2 == 1;
    for (int r = 0; r < kh && symmetric; ++r)
        for (int c = 0; c < kw && symmetric; ++c) {
            const int32_t v = kernel[size_t((r * kw + c) * count)];
            symmetric = v == kernel[size_t(((kh - 1 - r) * kw + c) * count)] &&
                        v == kernel[size_t((r * kw + (kw - 1 - c)) * count)];
        }

    auto pixelGeneric = [&](int x, int y) {
        long long sb = 0, sg = 0, sr = 0;
        const uint32_t centre = source.Row(y)[x];
        for (int r = 0; r < kh; ++r) {
            const int yy = y + khl + r;
            for (int c = 0; c < kw; ++c) {
                const int xx = x + kwl + c;
                const uint32_t px = (xx < 0 || xx >= w || yy < 0 || yy >= h) ? centre : source.Row(yy)[xx];
                const long long kv = kernel[size_t((r * kw + c) * count)];
                sb += kv * Channel(px, 0);
                sg += kv * Channel(px, 1);
                sr += kv * Channel(px, 2);
            }
        }
        dst.row(y)[x] = Pack(sb / div + bias, sg / div + bias, sr / div + bias);
    };

    // Columns whose window lies inside the picture.
    const int xa = -kwl, xb = w - kwh; // x in [xa, xb)
    // With w = 10 and a kernel width of 3, xa is 1 and xb is 9, so columns 1 to 8 can take the
    // fast path while 0 and 9 go through pixelGeneric. The buffers live inside the lambda, so each
    // call has its own.
    ParallelRows(h, (long long)w * kw * kh * 3, [&](int y0, int y1) {
        std::vector<int32_t> acc;
        std::vector<int16_t> line;
        for (int y = y0; y < y1; ++y) {
            const bool rowInside = y + khl >= 0 && y + khh < h;
            // KernelRowInterior reads without bounds checks, so rows whose window crosses the top
            // or bottom edge, and pictures narrower than the window (xa >= xb), are done entirely
            // by pixelGeneric.
            if (!rowInside || !fits32 || xa >= xb) {
                for (int x = 0; x < w; ++x)
                    pixelGeneric(x, y);
                continue;
            }
            for (int x = 0; x < xa; ++x)
                pixelGeneric(x, y);
            for (int x = std::max(xb, xa); x < w; ++x)
                pixelGeneric(x, y);
            KernelRowInterior(source, kernel, count, kw, kh, kwl, khl, symmetric, y, xa, xb, div, bias,
                              dst.row(y), acc, line);
        }
    });
}

// Every pixel takes the bounds-checked 64-bit loop; there is no interior shortcut here. Division
// and bias follow the merge, so the scale factor acts on the merged value.
void TImageBaseFilter::ApplyMultiKernel(const TGraphicRGB &source, QImage &destination)
{
    const int w = source.Width(), h = source.Height();
    const int kw = fKernelWidth, kh = fKernelHeight, count = fKernelCount;
    const DstPixels dst{destination.bits(), destination.bytesPerLine()};
    const int div = divisor();
    ParallelRows(h, (long long)w * kw * kh * count * 3, [&](int y0, int y1) {
        // Grouped by channel: with 3 kernels blue fills slots 0 to 2, green 3 to 5 and red 6 to 8,
        // so MergeKernelResults gets each channel as one contiguous run.
        std::vector<long long> sums(size_t(count) * 3);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                std::fill(sums.begin(), sums.end(), 0);
                const uint32_t centre = source.Row(y)[x];
                for (int r = 0; r < kh; ++r) {
                    const int yy = y + fKHL + r;
                    for (int c = 0; c < kw; ++c) {
                        const int xx = x + fKWL + c;
                        const uint32_t px =
                            (xx < 0 || xx >= w || yy < 0 || yy >= h) ? centre : source.Row(yy)[xx];
                        for (int k = 0; k < count; ++k) {
                            const long long kv = fKernel[size_t((r * kw + c) * count + k)];
                            for (int ch = 0; ch < 3; ++ch)
                                sums[size_t(ch * count + k)] += kv * Channel(px, ch);
                        }
                    }
                }
                long long out[3];
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = MergeKernelResults(sums.data() + ch * count, count) / div + fBias;
                dst.row(y)[x] = Pack(out[0], out[1], out[2]);
            }
    });
}
