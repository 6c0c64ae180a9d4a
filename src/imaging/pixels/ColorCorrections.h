#pragma once

#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>

// Colour and tone rules of the editor. Operations that write into a picture keep its layout
// and set the fourth byte of 32-bit pictures to 255 where they write. Selections are half-open
// rectangles limited to the picture; without one the whole picture is used.

using TLut = std::array<uint8_t, 256>;

// Brightness b and contrast c in percent, gamma parameter gp, input black l / middle m /
// white h, output black ol / white oh (levels 0..255); computed in single precision.
// Levels are limited to 0..255 and put in order (l <= m <= h, ol <= oh), contrast below -100
// counts as -100 (flat); with m = h the input white stays white.
TLut ToneCurveLUT(int b, int c, int gp, int l, int m, int h, int ol, int oh);
// 128 leaves a channel unchanged, 255 nearly doubles it, 0 removes it (as does anything below).
TLut ChannelBalanceLUT(int v);

// Applies one table per channel to every pixel.
void ApplyLUT(QImage &picture, const TLut &red, const TLut &green, const TLut &blue,
              const std::optional<QRect> &selection = std::nullopt);

// Hue offset dh, saturation change ds and lightness change dl, each -128..128, in byte-sized
// HSL arithmetic. Any other value is defined too: the hue wraps modulo 256, saturation and
// lightness changes end at ±255, where every level is already 0 or 255.
void AdjustHSL(QImage &picture, int dh, int ds, int dl, const std::optional<QRect> &selection = std::nullopt);
// One pixel through AdjustHSL (red, green, blue in and out, limited to 0..255).
void AdjustHSLPixel(int &r, int &g, int &b, int dh, int ds, int dl);

// Grey (61 R + 174 G + 21 B) div 256.
void GrayscaleImage(QImage &picture, const std::optional<QRect> &selection = std::nullopt);
// Every channel c becomes 255 - c.
void NegativeImage(QImage &picture, const std::optional<QRect> &selection = std::nullopt);

// Histogram equalisation per channel with the histogram softened by the power p. Any p is
// defined (0 spreads the levels in use evenly, infinite ones keep only the fullest or the
// emptiest level); NaN leaves the picture unchanged.
void EqualizeExposure(QImage &picture, double p);
// Equalisation with exponent 0.3 on a 24-bit copy of the area, written back.
void AutoAdjustExposure(QImage &picture, const std::optional<QRect> &selection = std::nullopt);
// Unsharp mask radius 1, then tone (4, 7) and saturation +4; "more": tone (-5, 25), saturation +14.
void AutoEnhance(QImage &picture, bool more, const std::optional<QRect> &selection = std::nullopt);

// The eight sliders of the colour corrections dialog.
struct TColorCorrectionValues {
    int brightness = 0; // -100..100
    int contrast = 0;   // -100..100
    int red = 128;      // 0..255
    int green = 128;
    int blue = 128;
    int hue = 0; // -128..128
    int saturation = 0;
    int luminance = 0;

    bool operator==(const TColorCorrectionValues &) const = default;
};

// The dialog's whole computation: tone curve, channel balance and HSL applied to a copy of
// orig; returns the 32-bit result.
QImage DoAllChanges(const QImage &orig, const TColorCorrectionValues &values);
// Writes dest into source: only the selection area when there is one, else all of it.
void ApplyToSource(QImage &source, const QImage &dest, const std::optional<QRect> &selection);
