#pragma once

#include "imaging/pixels/TImageBaseFilter.h"

// 1 1 1 / 1 3 1 / 1 1 1, divided by 12 (the weights add up to 11: a flat area darkens slightly).
class TSmoothFilter : public TImageBaseFilter
{
public:
    explicit TSmoothFilter(QObject *owner = nullptr);
};

// One kernel built from a gaussian of the given radius, trimmed where its tails stop mattering.
class TGaussianBaseFilter : public TImageBaseFilter
{
public:
    explicit TGaussianBaseFilter(QObject *owner = nullptr) : TImageBaseFilter(owner) {}

    float Radius() const { return fRadius; }
    // Ignored unless it differs from the current radius and is above 0.
    void SetRadius(float value);
    // Copies the radius of another gaussian filter.
    void Assign(const TImageBaseProcess &source) override;
    void RebuildKernel();

    // The trimmed, normalised weights window[(dy + n) * (2n + 1) + (dx + n)] of the last rebuild.
    const std::vector<float> &GaussianWindow() const { return m_window; }

protected:
    // Turns the normalised window (offsets -n .. n) into kernel values; s = 1 / corner weight.
    virtual void BuildKernelFromGaussian(const std::vector<float> &window, int n, float s) = 0;

    float fRadius = 1.0f;

private:
    std::vector<float> m_window;
};

// 2 × pixel − gaussian-weighted mean of its neighbourhood, clamped.
class TUnsharpMaskFilter : public TGaussianBaseFilter
{
public:
    explicit TUnsharpMaskFilter(QObject *owner = nullptr);

protected:
    void BuildKernelFromGaussian(const std::vector<float> &window, int n, float s) override;
};
