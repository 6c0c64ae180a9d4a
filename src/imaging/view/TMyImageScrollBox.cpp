/*
 * Shows a picture on a drawing surface at a given zoom and scroll position. zoomamt counts picture
 * pixels per surface pixel, so a smaller value enlarges. Scrolling, zooming and resizing change
 * zoomamt, xscrollpos or yscrollpos and call DoPaint, which derives the visible extent bwid by
 * bht, clamps the positions, sets the bars and has PaintPicture fill the canvas. m_painted records
 * what was painted, and PictureChanged and RepaintSurfaceRect repaint just a part while that
 * record still matches the view. The repainting flag keeps the bars' handlers from painting again
 * meanwhile.
 */
#include "imaging/view/TMyImageScrollBox.h"

#include "imaging/pixels/PixelMath.h"
#include "imaging/view/ImageViewStretch.h"
#include "imaging/view/ImageViewSurface.h"

#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
inline int Round(double v)
{
    return RoundHalfEven(v);
}

// One step back or forward on a scroll bar, stopping at its ends.
void stepBack(TMyScrollBar *bar, int step)
{
    const int pos = bar->Position();
    bar->SetPosition(pos < step ? 0 : pos - step);
}

// Moves the bar alone; the view follows through the bar's OnChange handler. With Max 100 and step
// 5, position 97 is above 95 and goes to 100. Comparing with Max - step avoids forming a sum
// beyond the range.
void stepForward(TMyScrollBar *bar, int step)
{
    const int pos = bar->Position();
    bar->SetPosition(pos > bar->Max() - step ? bar->Max() : pos + step);
}
} // namespace

// bmp is a reference to the document's picture, so m_document must stay declared before it in the
// class.
TMyImageScrollBox::TMyImageScrollBox(Prompter *prompter, Platform *platform, QWidget *parent)
    : QWidget(parent), m_prompter(prompter), m_platform(platform),
      FundoRedo(std::make_unique<TUndoRedoLists>(prompter)),
      m_document(std::make_unique<TPictureDocument>(prompter)), bmp(m_document->Picture()),
      m_encoder(std::make_unique<QThreadPool>())
{
    m_document->SetSaveHooks([this] { Q_EMIT OnBeforeSave(this); }, [this] { Q_EMIT OnImageSaved(this); });
    // States are filed at once and their streams follow by id, so the order of jobs is free.
    m_encoder->setMaxThreadCount(2);
    m_spareWorker = std::make_unique<QThreadPool>();
    m_spareWorker->setMaxThreadCount(1);
    m_spareTimer = new QTimer(this);
    m_spareTimer->setSingleShot(true);
    m_spareTimer->setInterval(150);
    connect(m_spareTimer, &QTimer::timeout, this, &TMyImageScrollBox::PrepareSpareCopy);
    FundoRedo->SetMaxUndo(FMaxUndoImages);

    image = new ImageViewSurface(this);
    image->setObjectName(QStringLiteral("image"));
    hscroll = new TMyScrollBar(this);
    hscroll->setObjectName(QStringLiteral("hscroll"));
    vscroll = new TMyScrollBar(this);
    vscroll->setObjectName(QStringLiteral("vscroll"));
    vscroll->SetKind(Qt::Vertical);
    for (TMyScrollBar *bar : {hscroll, vscroll}) {
        bar->FProportional = true;
        bar->setCursor(Qt::ArrowCursor);
        // The position is passed on by reference, so a host's OnScroll handler can change it.
        connect(bar, &TMyScrollBar::OnScroll, this,
                [this](QObject *, TScrollCode code, int &pos) { Q_EMIT OnScroll(this, code, pos); });
    }
    connect(hscroll, &TMyScrollBar::OnChange, this, &TMyImageScrollBox::hscrollChange);
    connect(vscroll, &TMyScrollBar::OnChange, this, &TMyImageScrollBox::vscrollChange);
    // Needs the surface and both bars to exist, as it sets the geometry of all three.
    ArrangeScrollBars();
}

TMyImageScrollBox::~TMyImageScrollBox()
{
    // Encoding jobs hold no pointer to the view, but their results are posted to it.
    m_encoder->waitForDone();
    m_spareWorker->waitForDone();
}

const QImage &TMyImageScrollBox::SurfaceImage() const
{
    return image->CanvasImage();
}

QRect TMyImageScrollBox::CanvasRectOf(const QRect &surfaceRect) const
{
    return image->CanvasRectOf(surfaceRect);
}

QImage &TMyImageScrollBox::Canvas()
{
    return image->Canvas();
}

void TMyImageScrollBox::UpdateSurface()
{
    image->update();
}

void TMyImageScrollBox::UpdateSurface(const QRect &surfaceRect)
{
    image->update(surfaceRect);
}

// Tells whether the last paint still describes the view. A change of surface size, picture size,
// zoom, scroll position or screen scale makes it false. The zoom can be compared exactly because
// m_painted holds a plain copy of it.
bool TMyImageScrollBox::PaintedGeometryCurrent() const
{
    return m_painted.valid && m_painted.surface == image->size() && m_painted.picture == bmp.size() &&
           m_painted.zoom == zoomamt && m_painted.x == xscrollpos && m_painted.y == yscrollpos &&
           image->CanvasImage().size() == image->CanvasSize() &&
           image->CanvasImage().devicePixelRatio() == image->devicePixelRatioF();
}

QRect TMyImageScrollBox::SurfaceRectOf(const QRect &imageRect) const
{
    if (!m_painted.valid)
        return {};
    return StretchFootprint(m_painted.target, m_painted.source, imageRect);
}

void TMyImageScrollBox::PictureChanged(const QRect &rect)
{
    const QRect r = rect & bmp.rect();
    if (r.isEmpty() || IsEmptyImage())
        return;
    // The reduced copies are patched before any painting, since PaintPicture hands them to
    // StretchDraw.
    const bool patched = m_reduced.Patch(bmp, r);
    // Without the copies of the earlier picture a paint that shrinks has to build them anew.
    if (!PaintedGeometryCurrent() ||
        (!patched && StretchReduction(m_painted.target, m_painted.source) >= 2)) {
        DoPaint(nullptr);
        return;
    }
    RepaintSurfaceRect(SurfaceRectOf(r));
}

// Relies on bwid, bht and the scroll positions left by the last DoPaint, which the geometry check
// guarantees are still valid. The bars stay untouched, and OnPaint is still emitted so that hosts
// can draw again over the part painted afresh.
void TMyImageScrollBox::RepaintSurfaceRect(const QRect &surfaceRect)
{
    if (IsEmptyImage())
        return;
    // The inverting band and the annotation are drawn over whole paints only.
    if (!PaintedGeometryCurrent() || m_bandShown || !FAnnotation.isEmpty()) {
        DoPaint(nullptr);
        return;
    }
    QImage &canvas = image->Canvas();
    const QRect r = surfaceRect & image->rect();
    if (r.isEmpty())
        return;
    repainting = true;
    PaintPicture(canvas, image->width(), image->height(), r);
    repainting = false;
    image->update(r);
    Q_EMIT OnPaint(nullptr);
}

// The strips for the bars are set aside even while the bars are hidden, so the surface keeps its
// size when DoPaint shows or hides them. The zoom is fitted last because it depends on the
// surface's new size.
void TMyImageScrollBox::ArrangeScrollBars()
{
    const int vw = vscroll->width();
    const int hh = hscroll->height();
    hscroll->setGeometry(0, height() - hh, std::max(0, width() - vw), hh);
    vscroll->setGeometry(width() - vw, 0, vw, std::max(0, height() - hh));
    image->setGeometry(0, 0, std::max(0, width() - vw), std::max(0, height() - hh));
    if (FFitImage)
        FitImageToPaintbox();
}

void TMyImageScrollBox::resizeEvent(QResizeEvent *)
{
    ArrangeScrollBars();
    DoPaint(image);
}

double TMyImageScrollBox::FittedZoom() const
{
    if (IsEmptyImage())
        return zoomamt;
    const int sw = image->width();
    const int sh = image->height();
    // Fits the width first, then switches to the height if the result is too tall. A 1000 by 500
    // picture on a 501 by 401 surface gives 1000 / 500 = 2 and a shown height of 250, which fits.
    // On a surface 201 high it does not, and the zoom becomes 500 / 200 = 2.5.
    double z = double(bmp.width()) / (sw < 2 ? 1 : sw - 1);
    if (sh < bmp.height() * (1 / z))
        z = double(bmp.height()) / (sh < 2 ? 1 : sh - 1);
    return z;
}

void TMyImageScrollBox::FitImageToPaintbox()
{
    if (IsEmptyImage())
        return;
    zoomamt = FittedZoom();
}

void TMyImageScrollBox::DoPaint(QObject *sender)
{
    // Restarting the single-shot timer puts PrepareSpareCopy off until 150 ms have passed without
    // another paint.
    m_spareTimer->start(); // every change ends with a paint
    const int SW = image->width();
    const int SH = image->height();
    const int W = bmp.width();
    const int H = bmp.height();
    QImage &canvas = image->Canvas();

    vscroll->setVisible(SH < Round(H / zoomamt));
    hscroll->setVisible(SW < Round(W / zoomamt));
    // With nothing to show, the divisions by H and SH below must not be reached. The surface gets
    // the plain background and OnPaint is not emitted.
    if (IsEmptyImage() || SW <= 0 || SH <= 0) {
        m_reduced.Clear();
        m_painted.valid = false;
        canvas.fill(FColor);
        m_bandShown = false;
        image->update();
        return;
    }

    // Set before the ranges change, so that a position moved by SetMax is not taken over by the
    // change handlers.
    repainting = true;
    htratio = double(W) / H;
    // The picture's own height and ratio cancel out: bht is SH * zoomamt and bwid is bht * SW /
    // SH. A 400 by 300 surface at zoom 2 shows 800 by 600 picture pixels. Both can exceed the
    // picture, which then gets margins.
    bht = Round(H * (SH / (H / zoomamt)));
    const double r = SW / (SH * htratio);
    bwid = Round(bht * htratio * r);

    // The furthest scroll position is the one that puts the picture's right edge at the view's. A
    // picture narrower than the view leaves the range as it was; its bar is hidden. For W 2000,
    // bwid 500 and SW 400, Max is 1500 and the thumb 100 pixels.
    if (W - bwid != hscroll->Max() && W >= bwid) {
        hscroll->SetMax(W - bwid);
        hscroll->SetLargeChange(Round(double(bwid) / W * SW));
        hscroll->SetSmallChange(bwid / 50);
    }
    if (H - bht != vscroll->Max() && H >= bht) {
        vscroll->SetMax(H - bht);
        vscroll->SetLargeChange(Round(double(bht) / H * SH));
        vscroll->SetSmallChange(bht / 50);
    }
    // LargeChange is the thumb's length in pixels; a page is what the surface shows, in image units.
    hscroll->SetPageStep(bwid);
    vscroll->SetPageStep(bht);
    // The far end is limited first and zero last, because H - bht is negative for a picture
    // shorter than the view: 300 - 600 gives -300, which the later step turns into 0.
    if (H < yscrollpos + bht)
        yscrollpos = H - bht;
    if (W < xscrollpos + bwid)
        xscrollpos = W - bwid;
    xscrollpos = std::max(0, xscrollpos);
    yscrollpos = std::max(0, yscrollpos);

    PaintPicture(canvas, SW, SH, QRect(0, 0, SW, SH));
    m_painted.surface = QSize(SW, SH);
    m_painted.picture = QSize(W, H);
    m_painted.zoom = zoomamt;
    m_painted.x = xscrollpos;
    m_painted.y = yscrollpos;
    m_bandShown = false; // painted over
    repainting = false;

    vscroll->SetPosition(yscrollpos);
    hscroll->SetPosition(xscrollpos);
    // Comes after PaintPicture, which would cover the text.
    if (!FAnnotation.isEmpty())
        DrawAnnotation(image->Canvas());
    image->update();
    Q_EMIT OnPaint(sender);
}

// Paints the part of the surface inside clip, from the positions and extents DoPaint has settled.
// The full surface size is passed even for a partial repaint, so that target and source, and with
// them the scaling, are the same as in a whole paint.
void TMyImageScrollBox::PaintPicture(QImage &canvas, int SW, int SH, const QRect &clip)
{
    const int W = bmp.width();
    const int H = bmp.height();
    xp = yp = 0;
    // Stays false if the extents are empty, so that no later partial repaint relies on a paint
    // that placed no picture.
    m_painted.valid = false;
    if (bwid <= 0 || bht <= 0) {
        canvas.fill(FColor);
        return;
    }
    QRect target(0, 0, SW, SH);
    QRect source(xscrollpos, yscrollpos, bwid, bht);
    if (W < bwid || H < bht) {
        // The picture is smaller than the surface in at least one direction: centred, with margins.
        if (W < bwid)
            xp = Round(SW / 2.0 - W / zoomamt / 2);
        // For a surface 300 high and a picture of 100 rows at zoom 0.5, the picture takes 200
        // pixels and yp is 150 - 100 = 50.
        if (H < bht)
            yp = Round(SH / 2.0 - H / zoomamt / 2);
        w = W < xscrollpos + bwid ? W - xscrollpos : bwid;
        h = H - yscrollpos;
        target = QRect(xp, yp, Round(w / zoomamt), Round(h / zoomamt));
        source = QRect(xscrollpos, yscrollpos, w, h);
    }
    // Geometry is in surface pixels; the canvas holds device pixels, so a picture shown reduced
    // is averaged down to what the screen can show rather than to surface pixels.
    const QRect deviceClip = image->CanvasRectOf(clip);
    const QRect deviceTarget = image->CanvasRectOf(target);
    StretchDraw(canvas, deviceTarget, bmp, source, FColor, &m_reduced, deviceClip);
    m_painted.valid = true;
    m_painted.target = target;
    m_painted.source = source;
    if (target == QRect(0, 0, SW, SH))
        return;

    // The margins around the picture, filled in device pixels so that they meet it exactly.
    const QRect all = image->CanvasRectOf(QRect(0, 0, SW, SH)) & canvas.rect();
    // r and b lie one past the target's last column and row, because QRect's right() and bottom()
    // are inclusive. The left and right margins take the full height, the top and bottom ones just
    // the columns between them, so corners are not filled twice.
    const int l = deviceTarget.left(), t = deviceTarget.top();
    const int r = deviceTarget.right() + 1, b = deviceTarget.bottom() + 1;
    const QRect margins[] = {
        QRect(QPoint(all.left(), all.top()), QPoint(l - 1, all.bottom())),
        QRect(QPoint(l, all.top()), QPoint(r - 1, t - 1)),
        QRect(QPoint(r, all.top()), QPoint(all.right(), all.bottom())),
        QRect(QPoint(l, b), QPoint(r - 1, all.bottom())),
    };
    const QRgb fill = FColor.rgb();
    for (const QRect &m : margins) {
        // Limited to the clip, so a partial repaint leaves margin pixels outside it alone. A
        // target touching an edge leaves an empty margin there.
        const QRect part = m & all & deviceClip;
        if (part.isEmpty())
            continue;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(canvas.scanLine(y)) + part.left();
            std::fill(row, row + part.width(), fill);
        }
    }
}

// Writes on the canvas, not into the picture, so the text is not part of what gets saved.
void TMyImageScrollBox::DrawAnnotation(QImage &canvas)
{
    QPainter p(&canvas);
    QFont font = p.font();
    font.setPointSize(std::max(1, FAnnotationFontSize));
    p.setFont(font);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(Qt::gray));
    p.setPen(QColor(0, 255, 0));
    // drawText takes the baseline, so the ascent is added to make FAnnotationY the top of the
    // text.
    p.drawText(QPoint(FAnnotationX, FAnnotationY + p.fontMetrics().ascent()), FAnnotation);
}

double TMyImageScrollBox::ZoomPercent() const
{
    return Round(100 / zoomamt);
}

// Turns a percentage into picture pixels per surface pixel: 200 gives 0.5 and 50 gives 2.
// FFitImage is left alone, so while it is on the next resize fits the zoom again.
void TMyImageScrollBox::SetZoomPercent(double p)
{
    // A zero, negative or non-finite percentage has no meaningful zoom factor.
    if (!(p > 0) || !std::isfinite(p))
        return;
    const double z = 1 / (p / 100);
    if (z == zoomamt)
        return;
    zoomamt = z;
    DoPaint(nullptr);
}

void TMyImageScrollBox::SetFitImage(bool fit)
{
    FFitImage = fit;
    if (fit)
        FitImageToPaintbox();
    else
        zoomamt = 1.0;
    DoPaint(nullptr);
}

void TMyImageScrollBox::SetAllowSelection(bool allow)
{
    FAllowSelection = allow;
    if (!allow && SelectionActive()) {
        ClearSelection();
        DoPaint(nullptr);
    }
}

// Finds the picture point shown at a surface point. bwid, bht and the scroll positions still
// belong to the last paint, so callers pass the zoom of that paint as old and call this before
// DoPaint. The result is not clamped to the picture.
void TMyImageScrollBox::ImagePointUnder(int X, int Y, double old, int &ix, int &iy) const
{
    const int SW = std::max(1, image->width());
    const int SH = std::max(1, image->height());
    const int W = bmp.width();
    const int H = bmp.height();
    // One axis: a picture narrower than the view is centred in it (a point left of it means the
    // centre); a wider one is scrolled.
    const auto axis = [old](int at, int shown, int picture, int visible, int scroll) -> std::optional<int> {
        // A picture 100 wide at zoom 0.5 spans 200 of 400 pixels and starts at 100, so a point at
        // 150 gives 100 * 50 / 200 = 25.
        if (picture < visible) {
            const double span = picture / old;
            const int c = Round((shown - span) / 2);
            if (at < c)
                return std::nullopt;
            return Round(picture * ((at - c) / span));
        }
        // With 800 picture pixels visible on 400 surface pixels and scroll 50, a point at 100
        // gives 200 + 50 = 250.
        return Round(double(at) / shown * visible) + scroll;
    };
    const std::optional<int> x = axis(X, SW, W, bwid, xscrollpos);
    const std::optional<int> y = axis(Y, SH, H, bht, yscrollpos);
    const bool centre = !x || !y;
    if (x)
        ix = *x;
    if (y)
        iy = *y;
    // A miss on one axis sends both to the centre, replacing a coordinate already found on the
    // other.
    if (centre) {
        ix = Round(SW / 2.0 / SW * bwid) + xscrollpos;
        iy = Round(SH / 2.0 / SH * bht) + yscrollpos;
    }
}

// Enlarges by lowering zoomamt and brings the picture point under X, Y to the middle of the view.
// From 1.0 a normal step gives 0.7, about 143 percent, and a fast one about 0.467, or 214 percent.
// At 0.01 or below it stops, with the selection already cleared.
void TMyImageScrollBox::zoomin(int X, int Y, bool fastZoom)
{
    if (IsEmptyImage())
        return;
    if (X == CentreOfView)
        X = width() / 2;
    if (Y == CentreOfView)
        Y = height() / 2;
    const float ratio = fastZoom ? FZoomrat / 1.5f : FZoomrat;
    ClearSelection();
    if (zoomamt <= 0.01)
        return;
    x2 = X;
    y2 = Y;
    banding = false;
    const double old = zoomamt;
    zoomamt = old * ratio;
    int ix = 0, iy = 0;
    ImagePointUnder(X, Y, old, ix, iy);
    const int SW = std::max(1, image->width());
    const int SH = std::max(1, image->height());
    const int H = bmp.height();
    // The extent the new zoom will show, worked out as DoPaint does it. Half of it is taken off
    // the point to centre it; the positions may fall outside the picture here and are clamped in
    // DoPaint.
    const int nbht = Round(double(SH) / H * zoomamt * H);
    const int nbwid = Round(nbht * htratio * (SW / (htratio * SH)));
    xscrollpos = ix - Round(nbwid / 2.0);
    yscrollpos = iy - Round(nbht / 2.0);
    DoPaint(nullptr);
    Q_EMIT OnZoom(this);
}

// The reverse of zoomin, dividing by the same ratio: 0.7 returns to 1.0. OnZoom is emitted before
// the paint here, so a handler sees the new zoom with scroll positions not yet clamped.
void TMyImageScrollBox::zoomout(int X, int Y, bool fastZoom)
{
    ClearSelection();
    if (IsEmptyImage())
        return;
    if (X == CentreOfView)
        X = width() / 2;
    if (Y == CentreOfView)
        Y = height() / 2;
    const float ratio = fastZoom ? FZoomrat / 1.5f : FZoomrat;
    if (zoomamt / FZoomrat > 100)
        return;
    x2 = X;
    y2 = Y;
    banding = false;
    const double old = zoomamt;
    zoomamt = old / ratio;
    int ix = 0, iy = 0;
    ImagePointUnder(X, Y, old, ix, iy);
    const int SW = std::max(1, image->width());
    const int SH = std::max(1, image->height());
    const int H = bmp.height();
    const int nbht = Round(double(SH) / H * zoomamt * H);
    xscrollpos = ix - Round(nbht * htratio * (SW / (SH * htratio)) / 2);
    yscrollpos = iy - Round(nbht / 2.0);
    Q_EMIT OnZoom(this);
    DoPaint(nullptr);
}

void TMyImageScrollBox::wheelEvent(QWheelEvent *event)
{
    // Mapped to the surface, whose coordinates ImagePointUnder works in.
    const QPoint pt = image->mapFrom(this, event->position().toPoint());
    const bool fast = event->modifiers() & Qt::ControlModifier;
    const int delta = event->angleDelta().y();
    // Touchpads and fine wheels send many small deltas: one zoom step per notch of 120 units.
    if ((delta > 0 && m_wheelDelta < 0) || (delta < 0 && m_wheelDelta > 0))
        m_wheelDelta = 0; // a turn the other way starts afresh
    // Three deltas of 50 add up to 150: one zoom step is taken and 30 is kept for the next event.
    m_wheelDelta += delta;
    for (; m_wheelDelta >= QWheelEvent::DefaultDeltasPerStep;
         m_wheelDelta -= QWheelEvent::DefaultDeltasPerStep)
        zoomin(pt.x(), pt.y(), fast);
    for (; m_wheelDelta <= -QWheelEvent::DefaultDeltasPerStep;
         m_wheelDelta += QWheelEvent::DefaultDeltasPerStep)
        zoomout(pt.x(), pt.y(), fast);
    event->accept();
}

// Takes the position from the bar and paints. While repainting is set the bar is being adjusted by
// DoPaint, whose own xscrollpos must win, so only the selection is cleared.
void TMyImageScrollBox::hscrollChange(QObject *)
{
    ClearSelection();
    if (repainting)
        return;
    xscrollpos = hscroll->Position();
    DoPaint(image);
}

void TMyImageScrollBox::vscrollChange(QObject *)
{
    ClearSelection();
    if (repainting)
        return;
    yscrollpos = vscroll->Position();
    DoPaint(image);
}

void TMyImageScrollBox::ScrollLeft()
{
    if (xscrollpos == 0)
        return;
    stepBack(hscroll, hscroll->SmallChange());
}

void TMyImageScrollBox::ScrollRight()
{
    // Nothing is left to the right once the view's edge reaches the picture's, which also covers a
    // picture narrower than the view, whose bar may hold an older range.
    if (xscrollpos + bwid >= bmp.width())
        return;
    stepForward(hscroll, hscroll->SmallChange());
}

void TMyImageScrollBox::ScrollUp()
{
    stepBack(vscroll, vscroll->SmallChange());
}

void TMyImageScrollBox::ScrollDown()
{
    stepForward(vscroll, vscroll->SmallChange());
}

// A page is the picture height on view, bht, as set by DoPaint; LargeChange would not do, being a
// thumb length in surface pixels.
void TMyImageScrollBox::ScrollPgUp()
{
    stepBack(vscroll, vscroll->PageStep());
}

void TMyImageScrollBox::ScrollPgDn()
{
    stepForward(vscroll, vscroll->PageStep());
}

// MaxUndoImages returns the number as given, while the history works with it limited to 0 to 100:
// 250 is reported as 250 but applied as 100.
void TMyImageScrollBox::SetMaxUndoImages(int n)
{
    FMaxUndoImages = n;
    FundoRedo->SetMaxUndo(std::clamp(n, 0, 100));
}
