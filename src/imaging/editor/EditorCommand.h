#pragma once

// The editor commands whose pixel work lives outside the editor window (colour corrections,
// filters with their dialogs, transforms, help). Their menu items all call one entry point of
// the editor, which hands the command to whoever provides it.
enum class EditorCommand {
    ColorCorrections,
    Grayscale,
    Negative,
    FlipHorizontally,
    RotateLeft,
    RotateRight,
    Sharpen,
    SharpenMore,
    SharpenDialog,
    Smooth,
    EdgePreservingSmooth,
    MedianFilter,
    Degrain,
    Posterize,
    GaussianBlur,
    Pixelate,
    AutoAdjustExposure,
    AutoEnhance,
    AutoEnhanceMore,
    Help,
};
