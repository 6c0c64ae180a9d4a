// Undo history and quick adjustments of the image view.
#include "imaging/TMyImageScrollBox.h"

#include "base/NembrelError.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "imaging/ImageViewSurface.h"
#include "imaging/ViewAdjustments.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <optional>

void TMyImageScrollBox::ResetHistory()
{
    // Backups still being encoded carry the old number. With one started at 4 and the counter now
    // 5, DeliverBackup drops the stream instead of filing it in the emptied history.
    ++m_generation;
    FundoRedo->Reset();
}

void TMyImageScrollBox::backupimage(const QImage *b)
{
    // A deep copy: the host may keep drawing into the picture through pointers it already holds.
    const QImage snapshot = (b ? *b : bmp).copy();
    QCoreApplication::processEvents();
    saveimagerec.saveimage = 0;
    saveimagerec.savezoom = ZoomPercent();
    saveimagerec.savehorzscrollpos = hscroll->Position();
    saveimagerec.savevertscrollpos = vscroll->Position();
    // The worker gets its own copies of the record, the flag and the generation, because this
    // thread may rewrite the members while encoding runs.
    const TSaveImageRec rec = saveimagerec;
    const bool compress = FCompressUndo;
    const quint64 generation = m_generation;
    // Encoding runs off the user-interface thread; the finished stream is filed there.
    m_encoder->start([this, snapshot, rec, compress, generation] {
        const QByteArray stream = WriteUndoStream(rec, snapshot, compress);
        QMetaObject::invokeMethod(
            this, [this, generation, stream] { DeliverBackup(generation, stream); }, Qt::QueuedConnection);
    });
}

// Runs as a queued call on the thread that owns the view, so workers never touch m_generation or
// FundoRedo themselves.
void TMyImageScrollBox::DeliverBackup(quint64 generation, const QByteArray &stream)
{
    // A snapshot of a picture that has since been replaced or closed belongs to no history.
    if (generation == m_generation)
        FundoRedo->Save(stream);
}

void TMyImageScrollBox::FlushBackups()
{
    // Waiting is not enough: a finished worker has only queued its DeliverBackup call. Sending the
    // posted calls now files those streams before the caller looks at the history.
    m_encoder->waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QByteArray TMyImageScrollBox::CurrentState()
{
    // Fills the same record as backupimage but encodes at once on the calling thread, because Undo
    // and Redo need the stream before bmp is replaced.
    saveimagerec.saveimage = 0;
    saveimagerec.savezoom = ZoomPercent();
    saveimagerec.savehorzscrollpos = hscroll->Position();
    saveimagerec.savevertscrollpos = vscroll->Position();
    return WriteUndoStream(saveimagerec, bmp, FCompressUndo);
}

void TMyImageScrollBox::RestoreState(const QByteArray &stream)
{
    // Decoding goes into locals, so when both formats fail the exception leaves bmp and
    // saveimagerec as they were.
    TSaveImageRec rec;
    QImage restored;
    // Entries written before CompressUndoImages changed are in the other format.
    if (!ReadUndoStream(stream, rec, restored, FCompressUndo) &&
        !ReadUndoStream(stream, rec, restored, !FCompressUndo))
        throw NembrelError(QStringLiteral("Failed to restore the image"));
    saveimagerec = rec;
    bmp = restored;
}

void TMyImageScrollBox::Undo()
{
    // Must come before CanUndo(), since the newest entry may still be with the encoder.
    FlushBackups();
    if (!Fmodified || !FundoRedo->CanUndo())
        return;
    HourglassScope hourglass;
    // Taken before RestoreState, which overwrites both bmp and saveimagerec; this stream is what
    // UnDone() later receives for the way back.
    const QByteArray current = CurrentState();
    try {
        RestoreState(FundoRedo->Prior());
    } catch (const NembrelError &e) {
        // An unreadable entry cannot come back; drop it so the older ones stay reachable.
        FundoRedo->UnDone(QByteArray());
        Plain(e.message());
        return;
    }
    FundoRedo->UnDone(current);
    // A local copy, because saveimagerec is shared with backupimage and CurrentState, which would
    // overwrite it if either ran during the calls below.
    const TSaveImageRec rec = saveimagerec;
    if (ZoomPercent() != rec.savezoom)
        SetZoomPercent(rec.savezoom);
    else
        DoPaint(nullptr); // the bars' ranges follow the restored picture before they move
    if (hscroll->Position() != rec.savehorzscrollpos)
        hscroll->SetPosition(rec.savehorzscrollpos);
    if (vscroll->Position() != rec.savevertscrollpos)
        vscroll->SetPosition(rec.savevertscrollpos);
    DoPaint(nullptr);
}

void TMyImageScrollBox::Redo()
{
    // Mirrors Undo with Next() and ReDone(), except that Fmodified plays no part in whether it
    // runs.
    FlushBackups();
    if (!FundoRedo->CanRedo())
        return;
    HourglassScope hourglass;
    const QByteArray current = CurrentState();
    try {
        RestoreState(FundoRedo->Next());
    } catch (const NembrelError &e) {
        // The picture on screen is still intact here, because RestoreState throws before it
        // assigns anything.
        FundoRedo->ReDone(QByteArray());
        Plain(e.message());
        return;
    }
    FundoRedo->ReDone(current);
    const TSaveImageRec rec = saveimagerec;
    if (ZoomPercent() != rec.savezoom)
        SetZoomPercent(rec.savezoom);
    else
        DoPaint(nullptr);
    if (hscroll->Position() != rec.savehorzscrollpos)
        hscroll->SetPosition(rec.savehorzscrollpos);
    if (vscroll->Position() != rec.savevertscrollpos)
        vscroll->SetPosition(rec.savevertscrollpos);
    DoPaint(nullptr);
}

void TMyImageScrollBox::Sharpen(double alpha)
{
    HourglassScope hourglass;
    // The result is built apart from bmp and assigned only once SharpenBitmap has returned, so the
    // error path skips both the assignment and the repaint. Like the adjustments below, this does
    // not call backupimage; a caller that wants the step undoable has to do so beforehand.
    QImage sharpened;
    try {
        SharpenBitmap(bmp, sharpened, float(alpha));
    } catch (const NembrelError &e) {
        Plain(e.message());
        return;
    }
    bmp = sharpened;
    DoPaint(nullptr);
}

void TMyImageScrollBox::Blur(int radius)
{
    if (IsEmptyImage())
        return;
    HourglassScope hourglass;
    std::optional<QRect> selection;
    if (SelectionActive()) {
        const QRect r = SelectionImageRect();
        // An active selection can still give an empty image rectangle. That ends the call, rather
        // than reaching BlurImage as no selection at all.
        if (r.isEmpty())
            return;
        selection = r;
    }
    BlurImage(bmp, selection, float(radius));
    DoPaint(nullptr);
}

void TMyImageScrollBox::Smooth(int)
{
    if (IsEmptyImage())
        return;
    HourglassScope hourglass;
    SmoothImage(bmp);
    DoPaint(nullptr);
}

void TMyImageScrollBox::Brightness(bool increase)
{
    if (IsEmptyImage())
        return;
    // Each call moves by a fixed step of 2, up or down, directly in bmp, so repeated calls build
    // on the already adjusted pixels.
    AdjustBrightness(bmp, increase ? 2 : -2);
    DoPaint(nullptr);
}

void TMyImageScrollBox::Contrast(bool increase)
{
    if (IsEmptyImage())
        return;
    AdjustContrast(bmp, increase ? 2 : -2);
    DoPaint(nullptr);
}
