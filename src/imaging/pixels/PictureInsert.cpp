/*
 * Scales a picture to fit a selection and copies it onto a bitmap, as a slow resampling step and a
 * quick copying step that can also be called apart. Both work out the destination with FitRect, so
 * they need the same selection and the same unscaled picture size. Resampling filters rows into
 * doubles first and columns second, with the weights worked out beforehand for each axis.
 */
#include "imaging/pixels/PictureInsert.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelMath.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <vector>

// The smaller of the two ratios wins, so neither side outgrows the selection: 400×300 in 200×200
// gives scale 0.5, size 200×150 and a top margin of 25. A very thin picture can round to a side of
// 0, for which FittedPicture returns a null image.
QRect FitRect(const QSize &picture, const QRect &sel)
{
    const int pw = picture.width(), ph = picture.height();
    if (pw <= 0 || ph <= 0)
        return sel;
    const float scale = std::min(float(sel.height()) / float(ph), float(sel.width()) / float(pw));
    const int fw = RoundHalfEven(double(scale * float(pw))), fh = RoundHalfEven(double(scale * float(ph)));
    int x = sel.x(), y = sel.y();
    if (fw < sel.width())
        x += RoundHalfEven((sel.width() - fw) / 2.0);
    if (fh < sel.height())
        y += RoundHalfEven((sel.height() - fh) / 2.0);
    return QRect(x, y, fw, fh);
}

namespace
{
constexpr int LanczosA = 3;

double Lanczos(double x)
{
    // The formula below would be 0/0 here; 1 is its limit.
    if (x == 0)
        return 1;
    if (x <= -LanczosA || x >= LanczosA)
        return 0;
    const double px = M_PI * x;
    return LanczosA * std::sin(px) * std::sin(px / LanczosA) / (px * px);
}

// first may be negative and the last tap may lie past the source's end; the passes clamp each
// index, which repeats the edge pixels.
struct Taps {
    int first;
    std::vector<double> w;
};

// Weights for each destination index along one axis; a shrinking scale widens the kernel.
std::vector<Taps> Contributions(int srcLen, int dstLen)
{
    std::vector<Taps> out(static_cast<size_t>(dstLen));
    const double scale = double(dstLen) / srcLen;
    const double support = scale < 1 ? LanczosA / scale : LanczosA;
    const double filterScale = scale < 1 ? scale : 1;
    for (int i = 0; i < dstLen; ++i) {
        // Pixel centres lie at half positions, hence the two shifts by 0.5. From 100 to 50 pixels,
        // support is 6 and index 0 has its centre at 0.5, so lo is -5 and hi is 6: twelve taps.
        const double centre = (i + 0.5) / scale - 0.5;
        const int lo = int(std::floor(centre - support)) + 1, hi = int(std::floor(centre + support));
        Taps t;
        t.first = lo;
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double v = Lanczos((j - centre) * filterScale);
            t.w.push_back(v);
            sum += v;
        }
        // The sampled weights need not add up to 1; dividing by their sum keeps a flat area at its
        // own colour.
        for (double &v : t.w)
            v /= sum;
        out[size_t(i)] = std::move(t);
    }
    return out;
}
} // namespace

QImage LanczosResample(const QImage &source, const QSize &size)
{
    if (source.isNull() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    // Beyond this the working rows alone would not fit in memory.
    constexpr qint64 MaxValues = qint64(1) << 28;
    // Multiplying as qint64 keeps the products from overflowing int. The first one counts the
    // doubles in mid, 2 GiB at the limit.
    if (qint64(size.width()) * source.height() * 4 > MaxValues ||
        qint64(size.width()) * size.height() > MaxValues)
        return QImage();
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    const int sw = src.width(), sh = src.height(), dw = size.width(), dh = size.height();
    const auto cx = Contributions(sw, dw), cy = Contributions(sh, dh);
    // Horizontal pass into doubles, then vertical into the result.
    std::vector<double> mid(size_t(dw) * sh * 4);
    // Rows are independent: both passes share them out over the cores.
    const long long tapsX = cx.empty() ? 1 : (long long)cx.front().w.size();
    ParallelRows(sh, tapsX * dw * 4, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            for (int x = 0; x < dw; ++x) {
                double acc[4] = {0, 0, 0, 0};
                const Taps &t = cx[size_t(x)];
                for (size_t k = 0; k < t.w.size(); ++k) {
                    const QRgb p = row[ClampInt(t.first + int(k), 0, sw - 1)];
                    acc[0] += t.w[k] * qBlue(p);
                    acc[1] += t.w[k] * qGreen(p);
                    acc[2] += t.w[k] * qRed(p);
                    acc[3] += t.w[k] * qAlpha(p);
                }
                // Kept unrounded and unclamped, so that the vertical pass loses nothing to an
                // early cut.
                for (int c = 0; c < 4; ++c)
                    mid[(size_t(y) * dw + x) * 4 + c] = acc[c];
            }
        }
    });
    QImage out(dw, dh, QImage::Format_ARGB32);
    // Detached once here: scanLine() on a shared picture must not run on several threads.
    uchar *const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const long long tapsY = cy.empty() ? 1 : (long long)cy.front().w.size();
    ParallelRows(dh, tapsY * dw * 4, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(outBits + y * outStride);
            const Taps &t = cy[size_t(y)];
            for (int x = 0; x < dw; ++x) {
                double acc[4] = {0, 0, 0, 0};
                for (size_t k = 0; k < t.w.size(); ++k) {
                    const double *m = &mid[(size_t(ClampInt(t.first + int(k), 0, sh - 1)) * dw + x) * 4];
                    for (int c = 0; c < 4; ++c)
                        acc[c] += t.w[k] * m[c];
                }
                // The kernel has negative lobes, so a sum beside a sharp edge can fall below 0 or
                // rise above 255.
                auto b = [](double v) { return ClampInt(int(std::lround(v)), 0, 255); };
                row[x] = qRgba(b(acc[2]), b(acc[1]), b(acc[0]), b(acc[3]));
            }
        }
    });
    return out;
}

QImage FittedPicture(const QImage &picture, const QRect &selection, QImage::Format format)
{
    if (picture.isNull() || picture.width() <= 0)
        return QImage();
    const QRect fitted = FitRect(picture.size(), selection);
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return QImage();
    const QImage scaled = LanczosResample(picture, fitted.size());
    return scaled.isNull() ? QImage() : scaled.convertToFormat(format);
}

bool PlaceFittedPicture(QImage &bitmap, const QImage &fittedPicture, const QRect &selection,
                        const QSize &pictureSize)
{
    if (bitmap.isNull() || fittedPicture.isNull() || fittedPicture.format() != bitmap.format())
        return false;
    const QRect fitted = FitRect(pictureSize, selection);
    // A mismatch means the picture was fitted for another selection or size, and the copy below
    // could read outside its rows.
    if (fitted.size() != fittedPicture.size())
        return false;
    const QRect target = fitted.intersected(bitmap.rect());
    if (target.isEmpty())
        return false;
    const int bpp = bitmap.depth() / 8;
    if (bpp < 1)
        return false;
    // Only the part on the bitmap is copied: a 50-pixel-wide picture placed at x = -10 on a wide
    // bitmap starts at its own column 10 and gives 40 pixels. Rows go one by one because the two
    // images may differ in stride.
    for (int y = target.top(); y <= target.bottom(); ++y)
        std::memcpy(bitmap.scanLine(y) + target.left() * bpp,
                    fittedPicture.constScanLine(y - fitted.top()) + (target.left() - fitted.left()) * bpp,
                    size_t(target.width()) * bpp);
    return true;
}

bool InsertPictureIntoSelection(QImage &bitmap, const QImage &picture, const QRect &selection)
{
    if (bitmap.isNull())
        return false;
    return PlaceFittedPicture(bitmap, FittedPicture(picture, selection, bitmap.format()), selection,
                              picture.size());
}
