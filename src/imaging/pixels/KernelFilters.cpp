/*
 * Fills the integer kernels of the filters, either with fixed weights or from a gaussian. For the
 * latter a new radius leads to RebuildKernel, which samples, trims and normalises a window and
 * passes it to the subclass's BuildKernelFromGaussian; that sets the kernel values and the
 * divisor.
 */
#include "imaging/pixels/KernelFilters.h"

#include "imaging/pixels/PixelMath.h"

#include <cmath>

TSmoothFilter::TSmoothFilter(QObject *owner) : TImageBaseFilter(owner)
{
    SetKernelDimensions(1, 3, 3);
    SetKernelValues({1, 1, 1, 1, 3, 1, 1, 1, 1});
    fBias = 0;
    fScaleFactor = 12;
}

// Written as !(value > 0) so that NaN is turned away too.
void TGaussianBaseFilter::SetRadius(float value)
{
    if (value == fRadius || !(value > 0))
        return;
    fRadius = value;
    RebuildKernel();
}

void TGaussianBaseFilter::Assign(const TImageBaseProcess &source)
{
    if (const auto *other = dynamic_cast<const TGaussianBaseFilter *>(&source)) {
        BeginUpdate();
        SetRadius(other->Radius());
        EndUpdate();
    }
}

void TGaussianBaseFilter::RebuildKernel()
{
    constexpr int Reach = 50;
    constexpr int Side = 2 * Reach + 1;
    const float r = fRadius;
    std::vector<float> grid(size_t(Side) * Side);
    float total = 0;
    for (int dy = -Reach; dy <= Reach; ++dy)
        for (int dx = -Reach; dx <= Reach; ++dx) {
            const float v = std::exp(float(dx * dx + dy * dy) / (r * (r * -2.0f)));
            grid[size_t((dy + Reach) * Side + dx + Reach)] = v;
            total += v;
        }
    for (float &v : grid)
        v /= total;
    auto at = [&](int dx, int dy) { return grid[size_t((dy + Reach) * Side + dx + Reach)]; };
    // Trim the rim while the weight it carries stays below half a level of 255.
    int n = Reach;
    float t = 0;
    // The four axis samples at distance n stand for the rim. At radius 1, distance 4 adds about
    // 0.0002 and distance 3 about 0.007, which passes the limit of 0.00196 but is still dropped,
    // leaving n = 2 and a 5 × 5 window.
    while (n > 1 && t < 1.0f / 510.0f) {
        t += 4 * at(n, 0);
        --n;
    }
    const int side = 2 * n + 1;
    std::vector<float> window(size_t(side) * side);
    float sum = 0;
    for (int dy = -n; dy <= n; ++dy)
        for (int dx = -n; dx <= n; ++dx) {
            const float v = at(dx, dy);
            window[size_t((dy + n) * side + dx + n)] = v;
            sum += v;
        }
    // Trimming took some weight away, so the rest is scaled to add up to 1 again.
    for (float &v : window)
        v /= sum;
    m_window = window;
    // Size, values and scale are set one after another and do not match in between, so the update
    // bracket spans them all.
    BeginUpdate();
    SetKernelSize(side);
    const float corner = window[0];
    // A radius so small that the corner weight vanishes leaves no usable scale: keep the centre only.
    const float s = corner > 0 ? 1.0f / corner : 0.0f;
    BuildKernelFromGaussian(window, n, s);
    Changed();
    EndUpdate();
}

TUnsharpMaskFilter::TUnsharpMaskFilter(QObject *owner) : TGaussianBaseFilter(owner)
{
    SetKernelDimensions(1, 0, 0);
    // The base constructor cannot do this, since BuildKernelFromGaussian is still pure virtual
    // while it runs.
    RebuildKernel();
}

void TUnsharpMaskFilter::BuildKernelFromGaussian(const std::vector<float> &window, int n, float s)
{
    const int side = 2 * n + 1;
    std::vector<int> values(size_t(side) * side);
    long long c = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const float scaled = s * window[i];
        // Beyond int range only for radii whose corner weight underflowed (s is then 0 anyway).
        const int g = std::isfinite(scaled) && std::fabs(scaled) < 1e9f ? RoundHalfEven(double(scaled)) : 0;
        values[i] = -g;
        c += g;
    }
    if (c == 0) {
        // Degenerate window: leave the picture as it is.
        std::fill(values.begin(), values.end(), 0);
        values[values.size() / 2] = 1;
        c = 1;
    } else {
        // The values now add up to c, so dividing by c keeps flat areas at their level. At radius
        // 1 the rounded weights total 331 with 55 in the centre, which becomes -55 + 662 = 607.
        values[values.size() / 2] += int(2 * c);
    }
    SetKernelValues(values);
    SetScaleFactor(int(c));
}
