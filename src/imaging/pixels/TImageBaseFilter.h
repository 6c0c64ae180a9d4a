#pragma once

#include "imaging/pixels/TImageBaseProcess.h"

#include <vector>

enum class TKernelMergeOp { opSUM, opABS, opDIF, opRMS };

// Integer kernel filters over 32-bit pixels. One or several kernels of the same window size;
// each channel := (weighted sum, merged over the kernels) div ScaleFactor + Bias, clamped.
// Window positions outside the picture use the centre pixel itself.
//
// The window covers columns -(width div 2) .. (width - 1) div 2 and, on screen, rows
// -((height - 1) div 2) .. height div 2 around the pixel: an even-sized window reaches one
// column further left and one row further down. Kernel row 1 is the top row of the window.
class TImageBaseFilter : public TImageBaseProcess
{
public:
    explicit TImageBaseFilter(QObject *owner = nullptr);

    // Filters source into destination, which becomes a 32-bit picture of the source's size
    // (opaque: the fourth byte carries no meaning for these filters). False, with the
    // destination untouched, when the source has no pixels.
    bool Apply(QImage &destination, const QImage &source);

    int Bias() const { return fBias; }
    void SetBias(int value);
    int ScaleFactor() const { return fScaleFactor; }
    void SetScaleFactor(int value);
    int KernelCount() const { return fKernelCount; }
    void SetKernelCount(int value);
    // Square size; reads back 0 when width and height differ.
    int KernelSize() const { return fKernelWidth == fKernelHeight ? fKernelWidth : 0; }
    void SetKernelSize(int value);
    int KernelWidth() const { return fKernelWidth; }
    int KernelHeight() const { return fKernelHeight; }
    TKernelMergeOp KernelMergeOp() const { return fKernelMergeOp; }
    void SetKernelMergeOp(TKernelMergeOp op);
    // kernel, row and column are 1-based; out-of-range positions are ignored / read 0.
    int KernelValue(int kernel, int row, int column) const;
    void SetKernelValue(int kernel, int row, int column, int value);

    // All values, kernel by kernel, row by row, column by column.
    virtual void SetKernelValues(const std::vector<int> &values);
    // Returns whether anything changed; values are reset to 0 when the layout changes.
    virtual bool SetKernelDimensions(int count, int width, int height);
    virtual long long MergeKernelResults(const long long *sums, int count) const;

protected:
    virtual void ApplySingleKernel(const TGraphicRGB &source, QImage &destination);
    virtual void ApplyMultiKernel(const TGraphicRGB &source, QImage &destination);

    int index(int kernel, int row, int column) const
    {
        return ((row - 1) * fKernelWidth + (column - 1)) * fKernelCount + (kernel - 1);
    }
    // A zero scale factor would divide by zero; it is taken as 1.
    int divisor() const { return fScaleFactor == 0 ? 1 : fScaleFactor; }

    int fBias = 0;
    int fScaleFactor = 1;
    std::vector<int32_t> fKernel;
    int fKernelCount = 0;
    int fKernelWidth = 0;
    int fKernelHeight = 0;
    TKernelMergeOp fKernelMergeOp = TKernelMergeOp::opSUM;
    int fKWL = 0, fKWH = 0; // columns relative to the centre
    int fKHL = 0, fKHH = 0; // rows relative to the centre, on screen (negative is up)
};
