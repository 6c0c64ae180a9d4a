/*
 * Runs one of six filters on a picture and hands the result back in the source's own layout.
 * ApplyEditorFilter turns away empty pictures, Filtered picks and runs the filter, and
 * InSourceLayout converts what comes back. A null picture stands for failure along the whole path,
 * and standard exceptions are turned into one at the end.
 */
#include "imaging/pixels/EditorFilters.h"

#include "imaging/pixels/GBlur.h"
#include "imaging/pixels/KernelFilters.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/pixels/TDegrainFilter.h"
#include "imaging/pixels/Transforms.h"

#include <exception>

namespace
{

QImage WithKernelFilter(TImageBaseFilter &filter, const QImage &source)
{
    QImage result;
    if (!filter.Apply(result, source))
        return QImage();
    return result;
}

// The filter's own fourth bytes (opaque, or a working luminance) mean nothing to the picture:
// the colours go into the source's layout and a 32-bit source keeps its own fourth bytes.
QImage InSourceLayout(const QImage &result, const QImage &source)
{
    // The merge below reads the source at the same x and y, so the sizes must match; a null
    // picture from Filtered also ends here.
    if (result.isNull() || result.size() != source.size())
        return QImage();
    QImage colours = result;
    // Seen as RGB32, the filter's fourth bytes are ignored by the conversions below instead of
    // counting as transparency.
    if (colours.hasAlphaChannel()) {
        colours = colours.convertToFormat(QImage::Format_ARGB32);
        colours.reinterpretAsFormat(QImage::Format_RGB32);
    }
    if (!Is32Bit(source))
        return colours.convertToFormat(Is24Bit(source) ? QImage::Format_BGR888 : source.format());
    QImage out = colours.convertToFormat(QImage::Format_ARGB32);
    // For example, a filtered 0xff102030 over a source pixel 0x80ffffff gives 0x80102030.
    for (int y = 0; y < out.height(); ++y) {
        auto *o = reinterpret_cast<uint32_t *>(out.scanLine(y));
        const auto *s = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
        for (int x = 0; x < out.width(); ++x)
            o[x] = (o[x] & 0x00ffffffu) | (s[x] & 0xff000000u);
    }
    return out;
}

QImage Filtered(TFilterKind kind, const QImage &source, double setting1, double setting2)
{
    switch (kind) {
    case TFilterKind::Degrain: {
        TDegrainFilter f;
        f.SetSamplingBox(RoundHalfEven(setting1));
        return WithKernelFilter(f, source);
    }
    case TFilterKind::Median:
        return MedianBitmap(source, RoundHalfEven(setting1), RoundHalfEven(setting2));
    case TFilterKind::Sharpen: {
        TUnsharpMaskFilter f;
        f.SetRadius(float(setting1 / 10));
        return WithKernelFilter(f, source);
    }
    case TFilterKind::Pixelate:
        return PixelateBitmap(source, RoundHalfEven(setting1));
    case TFilterKind::GaussianBlur: {
        // GBlur works in place and throws on anything but BGR888, so it gets a detached copy; with
        // a radius of 0 or less that copy comes back unblurred.
        QImage copy = To24Bit(source);
        copy.detach();
        GBlur(copy, float(setting1));
        return copy;
    }
    case TFilterKind::Posterize:
        return PosterizeBitmap(source, RoundHalfEven(setting1));
    }
    // Reached for a number outside the enumeration, such as 2.
    return QImage();
}

} // namespace

QImage ApplyEditorFilter(TFilterKind kind, const QImage &source, double setting1, double setting2)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return QImage();
    try {
        return InSourceLayout(Filtered(kind, source, setting1, setting2), source);
    } catch (const std::exception &) {
        // A filter that fails gives no result; the picture stays as it was.
        return QImage();
    }
}
