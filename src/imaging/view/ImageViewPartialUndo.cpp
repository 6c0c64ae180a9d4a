// Undo steps that keep only the part of the picture a change touched: a pen stroke of a few
// thousand pixels then costs the history that much, not a compressed copy of the whole picture.
// A change over a large part of the picture keeps a whole-picture step.
#include "imaging/view/TMyImageScrollBox.h"

#include "base/BackgroundWork.h"
#include "base/THourglass.h"

#include <cstring>

namespace
{

// Copies pixels (of picture's format) into picture at topLeft, row by row.
void CopyInto(QImage &picture, const QImage &pixels, const QPoint &topLeft)
{
    const qsizetype rowBytes = qsizetype(pixels.width()) * picture.depth() / 8;
    const qsizetype offset = qsizetype(topLeft.x()) * picture.depth() / 8;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(picture.scanLine(topLeft.y() + y) + offset, pixels.constScanLine(y), size_t(rowBytes));
}

} // namespace

void TMyImageScrollBox::BeginPartialStep()
{
    // Paints and timers only, as before any other step.
    ProcessPaintAndTimerEvents();
    // A step begun and never ended stays a whole-picture one.
    if (TUndoEntry *open = m_partialId ? FundoRedo->Find(m_partialId) : nullptr)
        StartEncoding(*open);
    m_partialId = 0;
    if (bmp.isNull())
        return;
    // Shared, not copied, until the end of the change says which part of it to keep.
    TUndoEntry e = CurrentEntry(bmp);
    m_partialId = e.id;
    FundoRedo->Save(e);
    KeepNewestDecoded();
}

void TMyImageScrollBox::EndPartialStep(const QRect &changed)
{
    TUndoEntry *e = m_partialId ? FundoRedo->Find(m_partialId) : nullptr;
    m_partialId = 0;
    if (!e || e->partial || e->picture.isNull())
        return;
    // A change that replaced the picture's size or layout needs the whole picture back.
    if (e->picture.size() != bmp.size() || e->picture.format() != bmp.format() || e->picture.depth() % 8) {
        StartEncoding(*e);
        return;
    }
    const QRect area = changed & e->picture.rect();
    // Putting back a large part costs the window more than swapping whole pictures decoded
    // ahead on the worker: such a change keeps its whole-picture step.
    constexpr qint64 kLargestPatch = 512 * 1024;
    if (qint64(area.width()) * area.height() > kLargestPatch) {
        StartEncoding(*e);
        return;
    }
    e->partial = true;
    e->patchRect = area;
    e->patch = area.isEmpty() ? QImage() : e->picture.copy(area);
    e->picture = QImage();
    e->stream.clear();
}

void TMyImageScrollBox::StepPartial(bool undo)
{
    HourglassScope hourglass;
    const TUndoEntry wanted = undo ? FundoRedo->PriorEntry() : FundoRedo->NextEntry();
    const QRect area = wanted.patchRect;
    if (!area.isEmpty() &&
        (!bmp.rect().contains(area) || bmp.depth() % 8 || wanted.patch.size() != area.size())) {
        // Not a state of this picture; drop it so the older ones stay reachable.
        if (undo)
            FundoRedo->UnDone(QByteArray());
        else
            FundoRedo->ReDone(QByteArray());
        Plain(QStringLiteral("Failed to restore the image"));
        return;
    }
    // The state being left, as the same part of the picture now.
    TUndoEntry current = CurrentEntry(bmp);
    current.picture = QImage();
    current.partial = true;
    current.patchRect = area;
    current.patch = area.isEmpty() ? QImage() : bmp.copy(area);
    if (undo)
        FundoRedo->UnDone(current);
    else
        FundoRedo->ReDone(current);

    if (!area.isEmpty()) {
        QImage &picture = Bitmap();
        CopyInto(picture,
                 wanted.patch.format() == picture.format() ? wanted.patch
                                                           : wanted.patch.convertToFormat(picture.format()),
                 area.topLeft());
        PictureChanged(area);
    }
    m_shownStream.clear();
    m_shownKey = 0;
    saveimagerec = wanted.rec;
    RestoreView(wanted);
    KeepNewestDecoded();
}
