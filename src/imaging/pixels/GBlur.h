#pragma once

#include <QImage>
#include <vector>

// The weights w(-size .. size) of the separable gaussian, single precision, already normalised.
// size is the reach on each side; the number of taps is 2 × size + 1.
struct TBlurKernel {
    int size = 0;
    std::vector<float> weights; // weights[k + size] = w(k)
};
TBlurKernel BuildBlurKernel(float radius);

// In-place gaussian blur of a 24-bit picture (rows, then columns, edges repeated).
// Throws NembrelError "GBlur only works for 24-bit bitmaps" for any other layout.
// An empty picture, or a radius that is not above 0, is left unchanged.
void GBlur(QImage &bitmap, float radius);
