#pragma once

#include <QColor>
#include <QImage>
#include <QRandomGenerator>

// Small pictures for the pixel tests.

inline QImage FilledImage(int w, int h, QRgb c, QImage::Format f)
{
    QImage img(w, h, f);
    img.fill(QColor::fromRgba(c)); // fill(uint) takes raw bytes on 24-bit layouts
    return img;
}

// The same seed always gives the same picture.
inline QImage RandomImage(int w, int h, quint32 seed, QImage::Format f)
{
    QRandomGenerator rng(seed);
    QImage img(w, h, f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256))));
    return img;
}
