#pragma once

#include "imaging/pixels/TImageBaseFilter.h"

// A filter that needs only a window size, no kernel values.
class TWithoutKernelBaseFilter : public TImageBaseFilter
{
public:
    explicit TWithoutKernelBaseFilter(QObject *owner = nullptr);

    int SamplingBox() const { return KernelSize(); }
    void SetSamplingBox(int value) { SetKernelSize(value); }
    // Copies the window size of another filter.
    void Assign(const TImageBaseProcess &source) override;
};

// Noise removal: each pixel takes a neighbour chosen along the four arms of its window by
// luminance (the darkest of the brightest, or the brightest of the darkest).
class TDegrainFilter : public TWithoutKernelBaseFilter
{
public:
    explicit TDegrainFilter(QObject *owner = nullptr) : TWithoutKernelBaseFilter(owner) {}

protected:
    void ApplySingleKernel(const TGraphicRGB &source, QImage &destination) override;
};
