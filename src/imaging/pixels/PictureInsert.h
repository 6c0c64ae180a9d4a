#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Where a picture of the given size goes inside a selection: scaled to fit (keeping its
// proportions) and centred. An empty picture size gives the selection itself.
QRect FitRect(const QSize &picture, const QRect &selection);

// Lanczos (a = 3) windowed-sinc resampling to exactly the given size, edges repeated.
// Returns a 32-bit picture; a null one for an empty source or a size too large to hold.
QImage LanczosResample(const QImage &source, const QSize &size);

// Resamples picture to fit the selection and copies it onto bitmap. False when nothing fits.
bool InsertPictureIntoSelection(QImage &bitmap, const QImage &picture, const QRect &selection);

// The two halves of the above, so that the slow one can run away from the window's thread:
// the picture resampled to fit the selection, in the bitmap's format (null when nothing fits),
// then copied onto the bitmap where FitRect puts it.
QImage FittedPicture(const QImage &picture, const QRect &selection, QImage::Format format);
bool PlaceFittedPicture(QImage &bitmap, const QImage &fittedPicture, const QRect &selection,
                        const QSize &pictureSize);
