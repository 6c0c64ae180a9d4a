#pragma once

#include "imaging/document/TPictureDocument.h"
#include "imaging/pixels/PictureBufferPool.h"
#include "imaging/view/ImageViewStretch.h"
#include "imaging/view/TMyScrollBar.h"
#include "imaging/view/TUndoRedoLists.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

class ImageViewSurface;
class Platform;
class Prompter;
class QThreadPool;

// The image view: the picture of one document shown zoomed and scrolled on a drawing surface
// with two scroll bars, wheel zoom about the mouse, panning, a rubber-band selection read back
// in image coordinates, clipboard and an undo history of compressed snapshots. The document
// holds the pixels, the file and its metadata, and reads and writes the file.
class TMyImageScrollBox : public QWidget
{
    Q_OBJECT
public:
    // The sentinel for "the centre of the view" in zoomin / zoomout.
    static constexpr int CentreOfView = -1000000;

    TMyImageScrollBox(Prompter *prompter, Platform *platform, QWidget *parent = nullptr);
    ~TMyImageScrollBox() override;

    ImageViewSurface *image = nullptr; // the drawing surface
    TMyScrollBar *HorzScrollBar() const { return hscroll; }
    TMyScrollBar *VertScrollBar() const { return vscroll; }

    // Painting, layout and zoom
    void DoPaint(QObject *sender);
    void ArrangeScrollBars();
    void FitImageToPaintbox();
    // The zoom at which the whole picture fits the surface.
    double FittedZoom() const;
    void zoomin(int x, int y, bool fastZoom);
    void zoomout(int x, int y, bool fastZoom);
    // What the surface shows, including the band and the annotation, in device pixels: at a
    // screen scale above 1 a picture shown reduced keeps the detail the screen can show.
    const QImage &SurfaceImage() const;
    // The pixels of SurfaceImage that show a rectangle of the surface.
    QRect CanvasRectOf(const QRect &surfaceRect) const;
    // Hosts draw over the picture here from their OnPaint handler, then call UpdateSurface.
    QImage &Canvas();
    void UpdateSurface();
    void UpdateSurface(const QRect &surfaceRect);
    // The picture was changed in place inside rect (image coordinates): brings the reduced
    // copies up to date there and repaints only the part of the surface that shows it. A host
    // that writes into the picture reports every change here or repaints the view (DoPaint)
    // before it reports the next one.
    void PictureChanged(const QRect &rect);
    // Paints the picture afresh on a part of the surface (taking off what a host drew there),
    // the same pixels a whole paint gives.
    void RepaintSurfaceRect(const QRect &surfaceRect);
    // The part of the surface that shows the given part of the picture.
    QRect SurfaceRectOf(const QRect &imageRect) const;
    // Where the last paint put the picture on the surface, and which part of the picture it
    // shows there (empty when no picture was painted).
    QRect PaintedSurfaceRect() const { return m_painted.valid ? m_painted.target : QRect(); }
    QRect PaintedPictureRect() const { return m_painted.valid ? m_painted.source : QRect(); }

    double ZoomPercent() const;
    void SetZoomPercent(double p);
    double ZoomAmount() const { return zoomamt; }
    int XScrollPos() const { return xscrollpos; }
    int YScrollPos() const { return yscrollpos; }

    // Scrolling
    void ScrollLeft();
    void ScrollRight();
    void ScrollUp();
    void ScrollDown();
    void ScrollPgUp();
    void ScrollPgDn();

    // Selection. Clearing also takes the band off the surface where it is drawn.
    void ClearSelection();
    bool SelectionActive() const { return savband.left() != NoSelection; }
    void SelectAll();
    QRect GetSelection() const;
    void SetSelection(const QRect &r);
    // The selection as a half-open rectangle on the picture; empty when nothing of it lies there.
    QRect SelectionImageRect() const;

    bool IsEmptyImage() const { return bmp.width() == 0 || bmp.height() == 0; }
    bool Empty() const { return m_document->Empty(); }
    TPictureDocument &Document() { return *m_document; }
    const TPictureDocument &Document() const { return *m_document; }

    // Published properties
    int SaveQuality() const { return m_document->SaveQuality(); }
    void SetSaveQuality(int q) { m_document->SetSaveQuality(q); }
    bool AllowSelection() const { return FAllowSelection; }
    void SetAllowSelection(bool allow);
    bool AllowDragging() const { return FAllowDragging; }
    void SetAllowDragging(bool allow) { FAllowDragging = allow; }
    bool FitImage() const { return FFitImage; }
    void SetFitImage(bool fit);
    bool ScrollbarsProportional() const { return FScrollbarsProportional; }
    void SetScrollbarsProportional(bool p) { FScrollbarsProportional = p; }
    QString Annotation() const { return FAnnotation; }
    void SetAnnotation(const QString &text) { FAnnotation = text; }
    int AnnotationFontSize() const { return FAnnotationFontSize; }
    void SetAnnotationFontSize(int size) { FAnnotationFontSize = size; }
    int AnnotationX() const { return FAnnotationX; }
    int AnnotationY() const { return FAnnotationY; }
    void SetAnnotationX(int x) { FAnnotationX = x; }
    void SetAnnotationY(int y) { FAnnotationY = y; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor &c) { FColor = c; }
    bool Modified() const { return m_document->Modified(); }
    void SetModified(bool m) { m_document->SetModified(m); }
    bool MultiUndo() const { return true; }

    // The picture itself; hosts that change it in place repaint afterwards. It may be shared
    // with the undo history (backupimage takes no copy): the non-const access gives the view a
    // copy of its own first, in reused memory, so draw through a reference or painter taken
    // after backupimage, never through pixel memory obtained before it.
    QImage &Bitmap();
    const QImage &Bitmap() const { return bmp; }
    // Shows another picture of the same layout in place of this one, sharing it rather than
    // copying either (the host repaints).
    void ReplaceBitmap(const QImage &picture) { bmp = picture; }
    // Reduced copies of pictures about to be shown, built elsewhere (on a worker thread).
    void AdoptReducedPictures(const ReducedPictureCache &prepared) { m_reduced.Adopt(prepared); }
    const ReducedPictureCache &ReducedPictures() const { return m_reduced; }

    // Files and clipboard
    QString FileName() const { return m_document->FileName(); }
    // What the file the picture came from carries besides its pixels; every save writes it
    // into the new file. Empty after a paste, a clear or a picture handed in by a host.
    const PictureMetadata &Metadata() const { return m_document->Metadata(); }
    void SetMetadata(const PictureMetadata &metadata) { m_document->SetMetadata(metadata); }
    void SetFileName(const QString &name);
    void SetFileNameOnly(const QString &name) { m_document->SetFileName(name); }
    void ReloadImage();
    void LoadFile(const QString &name);
    void LoadBitmap(const QImage *b);
    void clearimage();
    bool SaveImage(const QString &name, bool verify) { return m_document->Save(name, verify); }
    bool SaveJPG() { return m_document->SaveJpegCopy(); }
    bool savepng() { return m_document->SavePngCopy(); }
    void CopyToClipboard();
    void CopySelectionToClipboard();
    // The clipboard's picture, read like a picture file (the same limits and the same message
    // when it is refused); false when there is none or it was refused.
    bool ReadClipboardPicture(QImage &picture);
    // True when the clipboard offers a picture, without decoding it.
    bool ClipboardHasPicture() const;
    // Replaces the picture with the clipboard's, unless that is refused.
    void PasteImageFromClipboard();
    void PastePicture(const QImage &picture);
    void CropToSelection();
    void RotateLeft();
    void RotateRight();

    // Undo history
    void backupimage(const QImage *b = nullptr);
    // An undo step for a change of one part of the picture whose extent is known only at its
    // end (a pen stroke): begun like backupimage before the change, it keeps, once ended, only
    // the pixels of the changed rectangle (image coordinates).
    void BeginPartialStep();
    void EndPartialStep(const QRect &changed);
    void Undo();
    void Redo();
    bool CanUndo() const { return FundoRedo->CanUndo(); }
    bool CanRedo() const { return FundoRedo->CanRedo(); }
    bool CompressUndoImages() const { return FCompressUndo; }
    void SetCompressUndoImages(bool c) { FCompressUndo = c; }
    int MaxUndoImages() const { return FMaxUndoImages; }
    void SetMaxUndoImages(int n);
    // Waits for the worker's encoding and decoding and files what it finished.
    void FlushBackups();
    // The system calls used to rewrite a picture file in place (tests play a full disk).
    void SetRewriteSystemCalls(const RewriteSystemCalls &calls) { m_document->SetRewriteSystemCalls(calls); }
    const TUndoRedoLists &UndoRedoLists() const { return *FundoRedo; }

    // Adjustments
    void Sharpen(double alpha);
    void Blur(int radius);
    void Smooth(int amount);
    void Brightness(bool increase);
    void Contrast(bool increase);

    // Mouse handlers of the surface, in surface coordinates.
    void imageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void imageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void imageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void imageClick();
    void imageDblClick();
    // Image coordinates of a surface point, clamped to the picture.
    QPoint ImagePoint(int x, int y) const;

Q_SIGNALS:
    void OnPaint(QObject *sender);
    void OnMouseDown(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(QObject *sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void OnClick(QObject *sender);
    void OnDblClick(QObject *sender);
    void OnScroll(QObject *sender, TScrollCode code, int &scrollPos);
    void OnZoom(QObject *sender);
    void OnSelectionChange(QObject *sender);
    void OnBeforeSave(QObject *sender);
    void OnImageLoaded(QObject *sender);
    void OnImageClosed(QObject *sender);
    void OnImageSaved(QObject *sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    static constexpr int NoSelection = -10000;

    void hscrollChange(QObject *sender);
    void vscrollChange(QObject *sender);
    void DrawBandRect(const QRect &band);
    void DrawBand();
    void EraseBand();
    QPoint CentringMargins() const;
    void UpdateMargins();
    void ImagePointUnder(int x, int y, double old, int &ix, int &iy) const;
    void PaintPicture(QImage &canvas, int sw, int sh, const QRect &clip);
    bool PaintedGeometryCurrent() const;
    void DrawAnnotation(QImage &canvas);
    // False with cancelled set when the user stopped the decoding (Escape): nothing changed.
    bool DecodeImageFile(const QString &name, QString &error, bool &cancelled);
    TUndoEntry CurrentEntry(const QImage &picture);
    void StartEncoding(const TUndoEntry &e);
    void DeliverEncoded(quint64 generation, quint64 id, const QByteArray &stream);
    void StartDecoding(const TUndoEntry &e);
    void KeepNewestDecoded();
    bool TakePicture(TUndoEntry &e, QImage &picture);
    static QByteArray WithHeader(const QByteArray &stream, const TSaveImageRec &rec);
    void StepHistory(bool undo);
    void StepPartial(bool undo);
    // Starts a copy of the picture on a worker once it has rested, so that the next change
    // after an undo snapshot finds a copy of its own ready instead of making one here.
    void PrepareSpareCopy();
    void RestoreView(const TUndoEntry &e);
    void ResetHistory();
    void Info(const QString &text, const QString &detail = QString());
    void Plain(const QString &text);

    Prompter *m_prompter;
    Platform *m_platform;
    TMyScrollBar *hscroll = nullptr;
    TMyScrollBar *vscroll = nullptr;
    std::unique_ptr<TUndoRedoLists> FundoRedo;
    std::unique_ptr<TPictureDocument> m_document;
    QImage &bmp; // the document's picture

    double zoomamt = 1.0;
    float FZoomrat = 0.7f;
    double htratio = 1.0;
    int bwid = 0, bht = 0;
    int xscrollpos = 0, yscrollpos = 0;
    int xp = 0, yp = 0;
    int w = 0, h = 0;
    int leftedge = 0, topedge = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QPoint savedpt;
    QRect savband{QPoint(NoSelection, 0), QPoint(NoSelection, 0)};
    int cl = 0, cr = 0, ct = 0, cb = 0;
    bool banding = false;
    bool m_bandShown = false; // savband is drawn on the surface (painting covers it)
    int m_wheelDelta = 0;     // wheel movement not yet turned into zoom steps
    bool dragm = false;
    bool repainting = false;

    bool FAllowSelection = false;
    bool FAllowDragging = true;
    bool FFitImage = true;
    bool FScrollbarsProportional = false;
    QString FAnnotation;
    int FAnnotationFontSize = 12;
    int FAnnotationX = 10, FAnnotationY = 10;
    QColor FColor = QColor(0xF0, 0xF0, 0xF0);

    bool FCompressUndo = true;
    int FMaxUndoImages = 10;
    TSaveImageRec saveimagerec;
    ReducedPictureCache m_reduced;
    // Where the last paint drew which part of the picture, and the state it was drawn for.
    struct PaintedGeometry {
        bool valid = false;
        QSize surface, picture;
        double zoom = 0;
        int x = 0, y = 0;
        QRect target, source;
    } m_painted;
    std::unique_ptr<QThreadPool> m_encoder;
    quint64 m_generation = 0; // bumped by every reset, so late snapshots of an old picture are dropped
    quint64 m_nextEntryId = 0;
    // A state decoded on the worker, with the reduced copies its first paint needs.
    struct DecodedState {
        QImage picture;
        ReducedPictureCache levels;
    };
    std::map<quint64, QFuture<DecodedState>> m_decoding; // entries being decoded in advance, by id
    // The stream of the picture on view when it came from the history, while it is unchanged.
    QByteArray m_shownStream;
    qint64 m_shownKey = 0;
    quint64 m_partialId = 0; // the entry begun by BeginPartialStep and not yet ended
    std::shared_ptr<PictureBufferPool> m_buffers = PictureBufferPool::Create();
    std::unique_ptr<QThreadPool> m_spareWorker;
    class QTimer *m_spareTimer = nullptr;
    // A copy of the picture with key m_spareOf and of its reduced copies, made on m_spareWorker.
    struct SpareCopy {
        QImage picture;
        ReducedPictureCache levels;
    };
    QFuture<SpareCopy> m_spare;
    qint64 m_spareOf = 0;
};
