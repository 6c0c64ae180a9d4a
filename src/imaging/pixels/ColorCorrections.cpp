#include "imaging/pixels/ColorCorrections.h"

#include "imaging/pixels/KernelFilters.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/pixels/Transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TLut ToneCurveLUT(int b, int c, int gp, int l, int m, int h, int ol, int oh)
{
    // Levels in order within 0..255 (black <= middle <= white, output black <= output white).
    // Contrast no lower than -100 percent, where the curve is flat: below it the picture would
    // turn into its negative. A gamma parameter beyond ±2000 (an exponent of 10^±10) changes no
    // entry any more and would only make the exponent infinite. Brightness and contrast stay
    // finite in single precision whatever their value.
    c = std::max(c, -100);
    gp = ClampInt(gp, -2000, 2000);
    l = ClampInt(l, 0, 255);
    h = ClampInt(h, l, 255);
    m = ClampInt(m, l, h);
    ol = ClampInt(ol, 0, 255);
    oh = ClampInt(oh, ol, 255);
    const float B = float(b) / 100, C = float(c) / 100;
    const float G = std::pow(10.0f, float(gp) / 200);
    const float L = float(l) / 255, M = float(m) / 255, H = float(h) / 255;
    const float OL = float(ol) / 255, OH = float(oh) / 255;
    TLut lut;
    for (int i = 0; i < 256; ++i) {
        const float x = float(i) / 255;
        float o;
        if (x < L) {
            o = 0;
        } else if (x > H) {
            o = 1;
        } else {
            // x < M implies L < M. With the middle at the white level (M = H) the upper half of
            // the curve is a single input level: the white one, which stays white.
            const float u = x < M ? (x - L) / 2 / (M - L) : (H > M ? (x - M) / 2 / (H - M) + 0.5f : 1.0f);
            const float v = std::pow(u, G);
            o = (v - 0.5f) * (1 + C) + 0.5f + B;
        }
        if (o < OL)
            o = OL;
        if (o > OH)
            o = OH;
        lut[size_t(i)] = ClampByte(RoundHalfEven(double(o * 255)));
    }
    return lut;
}

TLut ChannelBalanceLUT(int v)
{
    // Below 0 every entry is 0 already, from 255 × 128 up every entry but the first is 255.
    v = ClampInt(v, 0, 255 * 128);
    TLut lut;
    for (int i = 0; i < 256; ++i)
        lut[size_t(i)] = ClampByte(RoundHalfEven(double(i) * v / 128));
    return lut;
}

// Runs op(b, g, r) over every pixel of the area; bytes in memory order, fourth byte set to 255.
template <typename Op> static void ForEachPixel(QImage &picture, const std::optional<QRect> &selection, Op op)
{
    if (picture.isNull())
        return;
    if (!Is24Bit(picture) && !Is32Bit(picture))
        picture = picture.hasAlphaChannel() ? To32Bit(picture) : To24Bit(picture);
    const QRect r = selection ? ClipSelection(picture, *selection) : picture.rect();
    if (r.isEmpty())
        return;
    const int bpp = picture.depth() / 8;
    uchar *bits = picture.bits();
    const qsizetype bpl = picture.bytesPerLine();
    ParallelRows(r.height(), (long long)r.width() * 20, [&](int a, int b) {
        for (int y = r.top() + a; y < r.top() + b; ++y) {
            uchar *p = bits + bpl * y + r.left() * bpp;
            for (int x = 0; x < r.width(); ++x, p += bpp) {
                op(p[0], p[1], p[2]);
                if (bpp == 4)
                    p[3] = 255;
            }
        }
    });
}

void ApplyLUT(QImage &picture, const TLut &red, const TLut &green, const TLut &blue,
              const std::optional<QRect> &selection)
{
    ForEachPixel(picture, selection, [&](uchar &b, uchar &g, uchar &r) {
        b = blue[b];
        g = green[g];
        r = red[r];
    });
}

// The changes of AdjustHSL brought to ranges where the arithmetic cannot overflow, without
// changing any result: the hue turns modulo 256, and a saturation or lightness change of 255
// either way already reaches 0 or 255 from any level.
struct THSLChange {
    int dh, ds, dl;
};
static THSLChange NormalHSLChange(int dh, int ds, int dl)
{
    return {dh % 256, ClampInt(ds, -255, 255), ClampInt(dl, -255, 255)};
}

static void AdjustHSLNormal(int &R, int &G, int &B, int dh, int ds, int dl)
{
    const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
    int H = 0, S = 0;
    int L = (mx + mn) / 2;
    if (mx != mn) {
        const int d = mx - mn;
        S = L <= 127 ? d * 255 / (mx + mn) : d * 255 / (510 - mx - mn);
        if (R == mx)
            H = (G - B) * 65025 / (d * 1530);
        else if (G == mx)
            H = (B - R) * 65025 / (d * 1530) + 85;
        else
            H = (R - G) * 65025 / (d * 1530) + 170;
        if (H < 0)
            H = (H + 510) % 256;
    }
    H = ((H + dh) % 256 + 256) % 256;
    S = ds > 0 ? ClampInt(S + ds, 0, 255) : ClampInt(S + S * ds / 255, 0, 255);
    L = ClampInt(L + dl, 0, 255);
    const int V = L <= 127 ? L * (256 + S) / 256 : L + S - int((long long)L * S * 32897 / (1 << 23));
    if (V <= 0) {
        R = G = B = L;
        return;
    }
    const int m = 2 * L - V;
    const int f = (V - m) * ((6 * H) % 256) / 256;
    const int a = m + f, b = V - f;
    switch ((6 * H) / 256) {
    case 0:
        R = V;
        G = a;
        B = m;
        break;
    case 1:
        R = b;
        G = V;
        B = m;
        break;
    case 2:
        R = m;
        G = V;
        B = a;
        break;
    case 3:
        R = m;
        G = b;
        B = V;
        break;
    case 4:
        R = a;
        G = m;
        B = V;
        break;
    default:
        R = V;
        G = m;
        B = b;
        break;
    }
    R = ClampInt(R, 0, 255);
    G = ClampInt(G, 0, 255);
    B = ClampInt(B, 0, 255);
}

void AdjustHSLPixel(int &R, int &G, int &B, int dh, int ds, int dl)
{
    const THSLChange n = NormalHSLChange(dh, ds, dl);
    R = ClampInt(R, 0, 255);
    G = ClampInt(G, 0, 255);
    B = ClampInt(B, 0, 255);
    AdjustHSLNormal(R, G, B, n.dh, n.ds, n.dl);
}

void AdjustHSL(QImage &picture, int dh, int ds, int dl, const std::optional<QRect> &selection)
{
    const THSLChange n = NormalHSLChange(dh, ds, dl);
    ForEachPixel(picture, selection, [&](uchar &b, uchar &g, uchar &r) {
        int R = r, G = g, B = b;
        AdjustHSLNormal(R, G, B, n.dh, n.ds, n.dl);
        r = uchar(R);
        g = uchar(G);
        b = uchar(B);
    });
}

void GrayscaleImage(QImage &picture, const std::optional<QRect> &selection)
{
    ForEachPixel(picture, selection, [](uchar &b, uchar &g, uchar &r) {
        const uchar v = uchar((61 * r + 174 * g + 21 * b) / 256);
        b = g = r = v;
    });
}

void NegativeImage(QImage &picture, const std::optional<QRect> &selection)
{
    ForEachPixel(picture, selection, [](uchar &b, uchar &g, uchar &r) {
        b = uchar(255 - b);
        g = uchar(255 - g);
        r = uchar(255 - r);
    });
}

namespace
{

// The weights of the distinct counts in use: count^p, or, where a power overflows or every
// one underflows in double, (count / reference)^p against the largest count (the smallest for a
// negative exponent), which lies in 0..1 and is exactly 1 for the reference. The rule only
// weighs the levels against each other, so either set gives the same levels.
std::vector<long double> CountWeights(const std::vector<long long> &counts, double p)
{
    std::vector<long double> weights(counts.size());
    bool usable = false;
    for (size_t k = 0; k < counts.size(); ++k) {
        const double w = std::pow(double(counts[k]), p);
        weights[k] = w;
        if (!std::isfinite(w)) {
            usable = false;
            break;
        }
        usable |= w > 0;
    }
    if (usable)
        return weights;
    long long reference = 0;
    for (const long long k : counts)
        if (reference == 0 || (p >= 0 ? k > reference : k < reference))
            reference = k;
    for (size_t k = 0; k < counts.size(); ++k)
        weights[k] = counts[k] == reference ? 1.0 : std::pow(double(counts[k]) / double(reference), p);
    return weights;
}

// The levels trunc(255 / W × c[v]), with c[v] and W sums of the weights count^p. Both are sums
// of the distinct counts' weights taken whole numbers of times, so "255 × c ≥ t × W" is the sign
// of Σ (255 × times up to v − t × times in all) × weight: exact where the multiples cancel
// (levels with equal counts), and where they do not, far from any whole level.
TLut EqualizingLut(const std::array<long long, 256> &n, double p)
{
    std::vector<long long> counts;
    for (const long long k : n)
        if (k > 0)
            counts.push_back(k);
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    TLut lut{};
    if (counts.empty())
        return lut;
    const std::vector<long double> weights = CountWeights(counts, p);
    std::array<int, 256> kind{};
    std::vector<long long> inAll(counts.size(), 0), upTo(counts.size(), 0);
    long double total = 0;
    for (int i = 0; i < 256; ++i)
        if (n[size_t(i)] > 0) {
            kind[size_t(i)] =
                int(std::lower_bound(counts.begin(), counts.end(), n[size_t(i)]) - counts.begin());
            ++inAll[size_t(kind[size_t(i)])];
            total += weights[size_t(kind[size_t(i)])];
        }
    const auto reaches = [&](int t) {
        long double sum = 0;
        for (size_t k = 0; k < counts.size(); ++k)
            sum += (long double)(255 * upTo[k] - t * inAll[k]) * weights[k];
        return sum >= 0;
    };
    long double cumulative = 0;
    for (int i = 0; i < 256; ++i) {
        if (n[size_t(i)] > 0) {
            ++upTo[size_t(kind[size_t(i)])];
            cumulative += weights[size_t(kind[size_t(i)])];
        }
        int t = int(std::clamp<long double>(std::trunc(255 * (cumulative / total)), 0, 255));
        while (t > 0 && !reaches(t))
            --t;
        while (t < 255 && reaches(t + 1))
            ++t;
        lut[size_t(i)] = uchar(t);
    }
    return lut;
}

} // namespace

void EqualizeExposure(QImage &picture, double p)
{
    // No exponent, no histogram to weigh; any other exponent, infinite ones included, is
    // defined below.
    if (picture.isNull() || std::isnan(p))
        return;
    picture = To24Bit(picture);
    const int w = picture.width(), h = picture.height();
    std::array<std::array<long long, 256>, 3> count{};
    for (int y = 0; y < h; ++y) {
        const uchar *s = picture.constScanLine(y);
        for (int x = 0; x < w * 3; x += 3) {
            ++count[0][s[x]];
            ++count[1][s[x + 1]];
            ++count[2][s[x + 2]];
        }
    }
    std::array<TLut, 3> lut;
    for (int c = 0; c < 3; ++c)
        lut[size_t(c)] = EqualizingLut(count[size_t(c)], p);
    for (int y = 0; y < h; ++y) {
        uchar *s = picture.scanLine(y);
        for (int x = 0; x < w * 3; x += 3) {
            s[x] = lut[0][s[x]];
            s[x + 1] = lut[1][s[x + 1]];
            s[x + 2] = lut[2][s[x + 2]];
        }
    }
}

void AutoAdjustExposure(QImage &picture, const std::optional<QRect> &selection)
{
    if (picture.isNull())
        return;
    const QRect r = selection ? ClipSelection(picture, *selection) : picture.rect();
    if (r.isEmpty())
        return;
    QImage work = To24Bit(picture.copy(r));
    EqualizeExposure(work, 0.3);
    QImage full = picture.format() == work.format() ? work : work.convertToFormat(picture.format());
    if (!selection) {
        picture = full;
        return;
    }
    const int bpp = picture.depth() / 8;
    for (int y = 0; y < r.height(); ++y) {
        uchar *dst = picture.scanLine(r.top() + y) + r.left() * bpp;
        std::memcpy(dst, full.constScanLine(y), size_t(r.width()) * bpp);
        if (bpp == 4)
            for (int x = 0; x < r.width(); ++x)
                dst[x * 4 + 3] = 255;
    }
}

void AutoEnhance(QImage &picture, bool more, const std::optional<QRect> &selection)
{
    if (picture.isNull())
        return;
    SharpenPicture(picture, selection);
    const TLut tone =
        more ? ToneCurveLUT(-5, 25, 0, 0, 127, 255, 0, 255) : ToneCurveLUT(4, 7, 0, 0, 127, 255, 0, 255);
    ApplyLUT(picture, tone, tone, tone, selection);
    AdjustHSL(picture, 0, more ? 14 : 4, 0, selection);
}

QImage DoAllChanges(const QImage &orig, const TColorCorrectionValues &v)
{
    if (orig.isNull())
        return QImage();
    QImage dest = To32Bit(orig).copy();
    const TLut tone = ToneCurveLUT(v.brightness, v.contrast, 0, 0, 127, 255, 0, 255);
    const TLut red = ChannelBalanceLUT(v.red), green = ChannelBalanceLUT(v.green),
               blue = ChannelBalanceLUT(v.blue);
    // Tone first, then the balance of each channel: one table per channel does both.
    TLut r2, g2, b2;
    for (size_t i = 0; i < 256; ++i) {
        r2[i] = red[tone[i]];
        g2[i] = green[tone[i]];
        b2[i] = blue[tone[i]];
    }
    ApplyLUT(dest, r2, g2, b2);
    AdjustHSL(dest, v.hue, v.saturation, v.luminance);
    return dest;
}

void ApplyToSource(QImage &source, const QImage &dest, const std::optional<QRect> &selection)
{
    if (source.isNull() || dest.isNull())
        return;
    if (!selection) {
        source = dest.convertToFormat(source.format());
        return;
    }
    if (dest.size() != source.size())
        return;
    const QRect r = ClipSelection(source, *selection);
    if (!r.isEmpty())
        CopyArea(source, dest, r);
}
