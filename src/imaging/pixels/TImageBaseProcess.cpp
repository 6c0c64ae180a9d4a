/*
 * Holds back change notifications while updates are open, and gives filters 32-bit access to a
 * picture.
 */
#include "imaging/pixels/TImageBaseProcess.h"

void TImageBaseProcess::Changed()
{
    if (fUpdateCount > 0) {
        fChanged = true;
        return;
    }
    if (OnChange)
        OnChange(this);
}

void TImageBaseProcess::EndUpdate()
{
    if (fUpdateCount > 0)
        --fUpdateCount;
    // Several changes inside nested brackets end in a single notification, raised when the
    // outermost bracket closes.
    if (fUpdateCount == 0 && fChanged) {
        fChanged = false;
        Changed();
    }
}

TGraphicRGB::TGraphicRGB(const QImage &picture)
{
    if (picture.isNull())
        return;
    fBitmap =
        picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    if (fBitmap.isNull())
        return;
    fWidth = fBitmap.width();
    fHeight = fBitmap.height();
    fValid = fWidth > 0 && fHeight > 0;
}
