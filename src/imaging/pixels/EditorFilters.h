#pragma once

#include <QImage>

// The filters the editor previews in its filter dialog, by the number the editor keeps for
// the open dialog.
enum class TFilterKind {
    Degrain = 0,
    Median = 1,
    Sharpen = 3,
    Pixelate = 4,
    GaussianBlur = 5,
    Posterize = 6
};

// Filters source with the dialog's two settings: Degrain (box size), Median (X and Y distance,
// rounded), Sharpen (unsharp mask with radius setting1 / 10), Pixelate (box size), Gaussian
// blur (radius) and Posterize (step). The result has the source's size and layout (a 32-bit
// source keeps its own fourth bytes); a null picture when the filter gives no result.
// Pure: safe to run on a worker thread with a source nobody writes meanwhile.
QImage ApplyEditorFilter(TFilterKind kind, const QImage &source, double setting1, double setting2);
