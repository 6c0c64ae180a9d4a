// Undo history and quick adjustments of the image view.
//
// A state is kept as the picture itself (shared with whoever shows it, copied only when
// someone writes into it) and, once the encoder on the worker is done, as its compressed
// stream. The newest state of each list stays decoded, so Undo and Redo swap pictures without
// encoding or decoding on the user-interface thread; older states keep only their stream, and
// the one that becomes the newest is decoded on the worker in advance.
#include "imaging/view/TMyImageScrollBox.h"

#include "base/BackgroundWork.h"
#include "base/NembrelError.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/ViewAdjustments.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <set>

void TMyImageScrollBox::ResetHistory()
{
    ++m_generation;
    m_decoding.clear(); // results of running jobs are simply never used
    m_shownStream.clear();
    m_partialId = 0;
    FundoRedo->Reset();
}

TUndoEntry TMyImageScrollBox::CurrentEntry(const QImage &picture)
{
    saveimagerec.saveimage = 0;
    // The exact percentage: a rounded one would not give back the same view.
    saveimagerec.savezoom = 100 / zoomamt;
    saveimagerec.savehorzscrollpos = hscroll->Position();
    saveimagerec.savevertscrollpos = vscroll->Position();
    TUndoEntry e;
    e.rec = saveimagerec;
    e.picture = picture;
    e.zoomFactor = zoomamt;
    e.fitted = !picture.isNull() && picture.size() == bmp.size() && zoomamt == FittedZoom();
    e.size = picture.size();
    e.id = ++m_nextEntryId;
    return e;
}

void TMyImageScrollBox::StartEncoding(const TUndoEntry &e)
{
    const QImage picture = e.picture;
    const TSaveImageRec rec = e.rec;
    const bool compress = FCompressUndo;
    const quint64 generation = m_generation;
    const quint64 id = e.id;
    // Encoding runs off the user-interface thread; the finished stream is filed there.
    m_encoder->start([this, picture, rec, compress, generation, id] {
        const QByteArray stream = WriteUndoStream(rec, picture, compress);
        QMetaObject::invokeMethod(
            this, [this, generation, id, stream] { DeliverEncoded(generation, id, stream); },
            Qt::QueuedConnection);
    });
}

void TMyImageScrollBox::DeliverEncoded(quint64 generation, quint64 id, const QByteArray &stream)
{
    // A snapshot of a picture that has since been replaced or closed belongs to no history.
    if (generation != m_generation)
        return;
    TUndoEntry *e = FundoRedo->Find(id);
    if (!e)
        return; // used or dropped meanwhile
    if (stream.isEmpty()) {
        // Kept decoded instead; only memory is lost.
        Plain(QStringLiteral("Error adding backup stream"));
        return;
    }
    e->stream = stream;
    KeepNewestDecoded();
}

void TMyImageScrollBox::StartDecoding(const TUndoEntry &e)
{
    if (e.stream.isEmpty() || m_decoding.count(e.id))
        return;
    const QByteArray stream = e.stream;
    const QSize size = e.size;
    const bool compress = FCompressUndo;
    m_decoding[e.id] = QtConcurrent::run(m_encoder.get(), [stream, size, compress] {
        TSaveImageRec rec;
        DecodedState state;
        // Entries written before CompressUndoImages changed are in the other format.
        if (!ReadUndoStream(stream, rec, state.picture, compress, size))
            ReadUndoStream(stream, rec, state.picture, !compress, size);
        state.levels.Prepare(state.picture);
        return state;
    });
}

void TMyImageScrollBox::KeepNewestDecoded()
{
    std::set<quint64> newest;
    for (QList<TUndoEntry> *list : {&FundoRedo->UndoEntries(), &FundoRedo->RedoEntries()}) {
        for (qsizetype i = 0; i + 1 < list->size(); ++i) {
            TUndoEntry &e = (*list)[i];
            if (!e.stream.isEmpty())
                e.picture = QImage(); // its memory goes back once the encoder let go of it too
        }
        if (list->isEmpty())
            continue;
        newest.insert(list->last().id);
        if (list->last().picture.isNull())
            StartDecoding(list->last()); // decoded in advance for the next step
    }
    // Decodings nobody will ask for any more.
    for (auto it = m_decoding.begin(); it != m_decoding.end();)
        it = newest.count(it->first) ? std::next(it) : m_decoding.erase(it);
}

bool TMyImageScrollBox::TakePicture(TUndoEntry &e, QImage &picture)
{
    if (!e.picture.isNull()) {
        picture = e.picture;
        return true;
    }
    // Waits only for this entry's decoding, with the window painting meanwhile.
    auto job = m_decoding.find(e.id);
    if (job == m_decoding.end()) {
        StartDecoding(e);
        job = m_decoding.find(e.id);
    }
    if (job == m_decoding.end())
        return false;
    QFuture<DecodedState> decoding = job->second; // the map may change while the window waits
    if (!decoding.isFinished())
        RunOffUiThread([decoding]() mutable { decoding.waitForFinished(); });
    const DecodedState state = decoding.result();
    m_decoding.erase(e.id);
    picture = state.picture;
    m_reduced.Adopt(state.levels);
    return !picture.isNull();
}

QImage &TMyImageScrollBox::Bitmap()
{
    // Whoever asks for write access gets a picture of the view's own: the copy made ahead on
    // the worker when it is ready, else one copied here into memory that an earlier snapshot
    // gave back, instead of letting QImage copy into fresh memory on write.
    if (!bmp.isNull() && !bmp.isDetached()) {
        const qint64 shared = bmp.cacheKey();
        ReducedPictureCache levels;
        if (m_spareOf == shared && m_spare.isValid() && m_spare.isFinished() && m_spare.resultCount() > 0) {
            SpareCopy spare = m_spare.takeResult();
            bmp = std::move(spare.picture);
            levels = std::move(spare.levels);
        }
        if (bmp.isNull() || !bmp.isDetached() || bmp.cacheKey() == shared)
            bmp = m_buffers->CopyOf(bmp);
        if (levels.Holds(bmp.cacheKey()))
            m_reduced.Adopt(levels); // copies of their own: the next patch need not copy them here
        else
            m_reduced.Alias(shared, bmp.cacheKey()); // the copy shows what the shared picture shows
    }
    if (m_spareOf != 0 && m_spareOf != bmp.cacheKey()) {
        m_spare = QFuture<SpareCopy>(); // of a state that is gone
        m_spareOf = 0;
    }
    m_spareTimer->start();
    return bmp;
}

void TMyImageScrollBox::PrepareSpareCopy()
{
    // Small pictures are copied in no time where they are needed.
    constexpr qsizetype kWorthPreparing = 4 * 1024 * 1024;
    if (bmp.isNull() || bmp.sizeInBytes() < kWorthPreparing || m_spareOf == bmp.cacheKey())
        return;
    const QImage source = bmp; // shared: a write meanwhile gives the view a copy of its own
    const std::shared_ptr<PictureBufferPool> buffers = m_buffers;
    m_spareOf = bmp.cacheKey();
    const ReducedPictureCache levels = m_reduced.LevelsOf(m_spareOf, m_spareOf, false);
    m_spare = QtConcurrent::run(m_spareWorker.get(), [source, buffers, levels, key = m_spareOf] {
        SpareCopy spare;
        spare.picture = buffers->CopyOf(source);
        spare.levels = levels.LevelsOf(key, spare.picture.cacheKey(), true);
        return spare;
    });
}

void TMyImageScrollBox::backupimage(const QImage *b)
{
    // Shared, not copied: whoever writes into the picture next gets a copy of their own.
    const QImage snapshot = b ? *b : bmp;
    // Paints and timers only: input and other programs' messages belong after the command.
    ProcessPaintAndTimerEvents();
    if (snapshot.isNull())
        return;
    TUndoEntry e = CurrentEntry(snapshot);
    if (!b && bmp.cacheKey() == m_shownKey && !m_shownStream.isEmpty())
        e.stream = WithHeader(m_shownStream, e.rec);
    const bool encode = e.stream.isEmpty();
    FundoRedo->Save(e);
    if (encode)
        StartEncoding(e);
    KeepNewestDecoded();
}

QByteArray TMyImageScrollBox::WithHeader(const QByteArray &stream, const TSaveImageRec &rec)
{
    if (stream.size() < SaveImageRecSize)
        return QByteArray();
    QByteArray out = stream;
    out.replace(0, SaveImageRecSize, WriteUndoHeader(rec));
    return out;
}

void TMyImageScrollBox::FlushBackups()
{
    m_encoder->waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TMyImageScrollBox::StepHistory(bool undo)
{
    if ((undo ? FundoRedo->PriorEntry() : FundoRedo->NextEntry()).partial) {
        StepPartial(undo);
        return;
    }
    HourglassScope hourglass;
    TUndoEntry &target = undo ? FundoRedo->PriorEntry() : FundoRedo->NextEntry();
    QImage restored;
    if (!TakePicture(target, restored)) {
        // An unreadable entry cannot come back; drop it so the older ones stay reachable.
        if (undo)
            FundoRedo->UnDone(QByteArray());
        else
            FundoRedo->ReDone(QByteArray());
        Plain(QStringLiteral("Failed to restore the image"));
        return;
    }
    const TUndoEntry wanted = target; // the lists change below
    // The state being left; its stream is known when it is a state restored before.
    TUndoEntry current = CurrentEntry(bmp);
    if (bmp.cacheKey() == m_shownKey && !m_shownStream.isEmpty())
        current.stream = WithHeader(m_shownStream, current.rec);
    const bool encode = current.stream.isEmpty() && !current.picture.isNull();
    if (undo)
        FundoRedo->UnDone(current);
    else
        FundoRedo->ReDone(current);
    if (encode)
        StartEncoding(current);

    bmp = restored;
    m_shownStream = wanted.stream;
    m_shownKey = bmp.cacheKey();
    saveimagerec = wanted.rec;
    RestoreView(wanted);
    KeepNewestDecoded();
}

void TMyImageScrollBox::RestoreView(const TUndoEntry &e)
{
    if (e.fitted)
        FitImageToPaintbox(); // fitted to the view as it is now
    else if (e.zoomFactor > 0)
        zoomamt = e.zoomFactor;
    else if (e.rec.savezoom > 0)
        zoomamt = 100 / e.rec.savezoom;
    // The bars' ranges follow the restored picture before they move.
    DoPaint(nullptr);
    if (hscroll->Position() != e.rec.savehorzscrollpos)
        hscroll->SetPosition(e.rec.savehorzscrollpos);
    if (vscroll->Position() != e.rec.savevertscrollpos)
        vscroll->SetPosition(e.rec.savevertscrollpos);
}

void TMyImageScrollBox::Undo()
{
    if (!Modified() || !FundoRedo->CanUndo())
        return;
    StepHistory(true);
}

void TMyImageScrollBox::Redo()
{
    if (!FundoRedo->CanRedo())
        return;
    StepHistory(false);
}

void TMyImageScrollBox::Sharpen(double alpha)
{
    HourglassScope hourglass;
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
        if (r.isEmpty())
            return;
        selection = r;
    }
    BlurImage(Bitmap(), selection, float(radius));
    DoPaint(nullptr);
}

void TMyImageScrollBox::Smooth(int)
{
    if (IsEmptyImage())
        return;
    HourglassScope hourglass;
    SmoothImage(Bitmap());
    DoPaint(nullptr);
}

void TMyImageScrollBox::Brightness(bool increase)
{
    if (IsEmptyImage())
        return;
    AdjustBrightness(Bitmap(), increase ? 2 : -2);
    DoPaint(nullptr);
}

void TMyImageScrollBox::Contrast(bool increase)
{
    if (IsEmptyImage())
        return;
    AdjustContrast(Bitmap(), increase ? 2 : -2);
    DoPaint(nullptr);
}
