// Mouse handling and the selection band of the image view.
#include "imaging/view/TMyImageScrollBox.h"

#include "base/MessagePump.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/ImageViewSurface.h"

#include <QCoreApplication>
#include <QPainter>

#include <cstdlib>

namespace
{
// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The conversions between surface
// and picture in both directions use it.
inline int Round(double v)
{
    return RoundHalfEven(v);
}
} // namespace

// Turns a point on the surface into a picture pixel. zoomamt is the number of picture pixels per
// surface pixel: with zoomamt 2, leftedge 10 and no scrolling, x = 60 gives (60 - 10) × 2 = 100.
// It reads leftedge and topedge, so the mouse handlers call UpdateMargins first.
QPoint TMyImageScrollBox::ImagePoint(int x, int y) const
{
    const int bx = Round((x - leftedge) * zoomamt) + xscrollpos;
    const int by = Round((y - topedge) * zoomamt) + yscrollpos;
    // Points beside the picture give the nearest edge pixel; the inner max keeps the range valid
    // for an empty picture, which gives 0.
    return QPoint(std::clamp(bx, 0, std::max(0, bmp.width() - 1)),
                  std::clamp(by, 0, std::max(0, bmp.height() - 1)));
}

QPoint TMyImageScrollBox::CentringMargins() const
{
    const int SW = image->width();
    const int SH = image->height();
    // Half the space left over on the surface. A picture 1000 wide at zoomamt 2 takes up 500; on a
    // surface of 800 the margin is 150.
    const int le = bmp.width() < bwid ? Round((SW - bmp.width() / zoomamt) / 2) : 0;
    const int te = bmp.height() < bht ? Round((SH - bmp.height() / zoomamt) / 2) : 0;
    return QPoint(le, te);
}

void TMyImageScrollBox::DrawBandRect(const QRect &band)
{
    QImage &canvas = image->Canvas();
    QPainter p(&canvas);
    QPen pen(Qt::black, 3, Qt::CustomDashLine, Qt::FlatCap, Qt::BevelJoin);
    // Dash lengths are in units of the pen width, so 5/3 at width 3 makes dashes and gaps of 5
    // pixels.
    pen.setDashPattern({5.0 / 3, 5.0 / 3, 5.0 / 3, 5.0 / 3});
    p.setPen(pen);
    p.setBrush(Qt::black);
    // Inverting twice restores the picture, so the band can be taken off without a repaint.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    const int l = band.left(), t = band.top(), r = band.right(), b = band.bottom();
    // Both paths start at the corner where the drag began. Erasing must pass the same corners in
    // the same order, or the dashes would fall elsewhere and leave marks.
    const QPoint first[] = {QPoint(l, t), QPoint(r, t), QPoint(r, b)};
    const QPoint second[] = {QPoint(l, t), QPoint(l, b), QPoint(r, b)};
    p.drawPolyline(first, 3);
    p.drawPolyline(second, 3);
    image->update();
}

void TMyImageScrollBox::DrawBand()
{
    // A second call would invert the band away again; m_bandShown prevents that.
    if (SelectionActive() && !m_bandShown) {
        DrawBandRect(savband);
        m_bandShown = true;
    }
}

void TMyImageScrollBox::ClearSelection()
{
    // A cleared selection must not leave its band behind where no paint follows (the zoom limit).
    if (SelectionActive() && m_bandShown)
        DrawBandRect(savband);
    m_bandShown = false;
    // Only the left edge is overwritten, as the mark for no selection, and only after the band has
    // been erased with the old value. cl, ct, cr and cb keep the last area, so ask SelectionActive
    // before relying on SelectionImageRect.
    savband.setLeft(NoSelection);
}

void TMyImageScrollBox::EraseBand()
{
    ClearSelection();
}

void TMyImageScrollBox::UpdateMargins()
{
    // From the geometry as it is now: a zoom, load or resize may have moved the picture
    // since the mouse last moved.
    const QPoint m = CentringMargins();
    leftedge = m.x();
    topedge = m.y();
}

void TMyImageScrollBox::imageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (IsEmptyImage())
        return;
    UpdateMargins();
    // The left button pans if no selecting is allowed; otherwise the left button draws the band
    // and the right one pans. savedpt is the point from which the next pan step is measured.
    if ((FAllowDragging && !FAllowSelection && button == Qt::LeftButton) ||
        (FAllowSelection && button == Qt::RightButton)) {
        x1 = x2 = X;
        y1 = y2 = Y;
        savedpt = QPoint(X, Y);
    } else if (FAllowSelection && button == Qt::LeftButton) {
        EraseBand();
        x1 = x2 = X;
        y1 = y2 = Y;
    }
    const QPoint ip = ImagePoint(X, Y);
    Q_EMIT OnMouseDown(image, button, shift, ip.x(), ip.y());
}

void TMyImageScrollBox::imageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (IsEmptyImage())
        return;
    UpdateMargins();
    const bool left = buttons & Qt::LeftButton;
    const bool right = buttons & Qt::RightButton;
    if (banding && !left)
        banding = false;
    if (FAllowSelection)
        image->setCursor(Qt::CrossCursor);

    const int SW = image->width();
    const int SH = image->height();
    const int W = bmp.width();
    const int H = bmp.height();
    // A band needs more than 4 pixels in both directions: 30 across and 4 down does not start or
    // change one.
    if (FAllowSelection && left && std::abs(X - x1) > 4 && std::abs(Y - y1) > 4) {
        // The old band must go before x2 and y2 change, since it can only be inverted away with
        // the coordinates it was drawn with.
        if (banding && m_bandShown)
            DrawBandRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
        x2 = X;
        y2 = Y;
        DrawBandRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
        m_bandShown = true;
        banding = true;
        // Stored as dragged, so right may be less than left; GetSelection puts the edges in order
        // on a copy.
        savband.setCoords(x1, y1, x2, y2);
        // The band's edges in picture pixels. A narrow picture is centred, so its margin is
        // subtracted; a wide one may be scrolled, so the scroll position is added: 50 at zoomamt 2
        // and scroll 100 gives 200. Clipping is left to SelectionImageRect.
        if (W < bwid) {
            leftedge = Round((SW - W / zoomamt) / 2);
            cl = Round((savband.left() - leftedge) * zoomamt);
            cr = Round((X - leftedge) * zoomamt);
        } else {
            cl = Round(savband.left() * zoomamt) + xscrollpos;
            cr = Round(X * zoomamt) + xscrollpos;
        }
        if (H < bht) {
            topedge = Round((SH - H / zoomamt) / 2);
            ct = Round((savband.top() - topedge) * zoomamt);
            cb = Round((Y - topedge) * zoomamt);
        } else {
            ct = Round(savband.top() * zoomamt) + yscrollpos;
            cb = Round(Y * zoomamt) + yscrollpos;
        }
        Q_EMIT OnSelectionChange(this);
        return;
    }

    const bool panButton = (!FAllowSelection && left) || (FAllowSelection && right);
    // A pan starts after more than 2 pixels in either direction, so a slightly shaky click does
    // not move the picture. Once dragm is set, every move counts.
    if (FAllowDragging && panButton &&
        ((x1 != -1 && (std::abs(X - x1) > 2 || std::abs(Y - y1) > 2)) || dragm)) {
        dragm = true;
        image->setCursor(Qt::ClosedHandCursor);
        // The picture follows the mouse: 10 pixels to the right at zoomamt 2 lowers the scroll
        // position by 20. savedpt moves along below, so each step adds only its own distance.
        xscrollpos -= Round((X - savedpt.x()) * zoomamt);
        yscrollpos -= Round((Y - savedpt.y()) * zoomamt);
        xscrollpos = std::max(0, xscrollpos);
        yscrollpos = std::max(0, yscrollpos);
        savedpt = QPoint(X, Y);
        DoPaint(nullptr);
    }
    const QPoint ip = ImagePoint(X, Y);
    Q_EMIT OnMouseMove(image, buttons, shift, ip.x(), ip.y());
}

void TMyImageScrollBox::imageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y)
{
    // -1 means that no press is pending, which the pan test in imageMouseMove checks.
    x1 = -1;
    if (FAllowSelection && banding) {
        // Cleared before messages are pumped, so handlers that run meanwhile find the drag
        // finished.
        banding = false;
        PumpMessagesFor(100);
        image->setCursor(Qt::ArrowCursor);
    } else if (dragm || banding) {
        dragm = false;
        image->setCursor(Qt::ArrowCursor);
    }
    banding = false;
    // Tested only after the drag state is reset and the messages have run, as either matters even
    // if the picture has gone by then.
    if (IsEmptyImage())
        return;
    UpdateMargins();
    const QPoint ip = ImagePoint(X, Y);
    Q_EMIT OnMouseUp(image, button, shift, ip.x(), ip.y());
}

void TMyImageScrollBox::imageClick()
{
    Q_EMIT OnClick(this);
}

void TMyImageScrollBox::imageDblClick()
{
    Q_EMIT OnDblClick(this);
}

// Gives the band in picture pixels with inclusive edges. Without a selection savband is returned
// as it stands, so callers must check SelectionActive. A band entirely to the right of the picture
// yields right < left, an invalid rectangle.
QRect TMyImageScrollBox::GetSelection() const
{
    if (!SelectionActive())
        return savband;
    // Normalised on a copy: the band on the surface is erased along the path it was drawn.
    const int l = std::min(savband.left(), savband.right());
    const int r = std::max(savband.left(), savband.right());
    const int t = std::min(savband.top(), savband.bottom());
    const int b = std::max(savband.top(), savband.bottom());
    const QPoint m = CentringMargins();
    int L = Round((l - m.x()) * zoomamt) + xscrollpos;
    int T = Round((t - m.y()) * zoomamt) + yscrollpos;
    int R = Round((r - m.x()) * zoomamt) + xscrollpos;
    int B = Round((b - m.y()) * zoomamt) + yscrollpos;
    L = std::max(0, L);
    T = std::max(0, T);
    if (R >= bmp.width())
        R = bmp.width() - 1;
    if (B >= bmp.height())
        B = bmp.height() - 1;
    return QRect(QPoint(L, T), QPoint(R, B));
}

// Takes inclusive picture coordinates and reverses the calculation of GetSelection to place the
// band on the surface.
void TMyImageScrollBox::SetSelection(const QRect &r)
{
    if (SelectionActive())
        ClearSelection();
    const QPoint m = CentringMargins();
    savband.setCoords(Round((r.left() - xscrollpos) / zoomamt) + m.x(),
                      Round((r.top() - yscrollpos) / zoomamt) + m.y(),
                      Round((r.right() - xscrollpos) / zoomamt) + m.x(),
                      Round((r.bottom() - yscrollpos) / zoomamt) + m.y());
    // r is inclusive; the edges kept for crop and copy are half-open.
    cl = r.left();
    ct = r.top();
    cr = r.right() + 1;
    cb = r.bottom() + 1;
    DrawBand();
}

void TMyImageScrollBox::SelectAll()
{
    if (IsEmptyImage())
        return;
    // Fitting, painting and pending events come first, because SetSelection places the band by the
    // zoom, scroll position and margins of that moment.
    FitImageToPaintbox();
    DoPaint(nullptr);
    QCoreApplication::processEvents();
    SetSelection(QRect(QPoint(0, 0), QPoint(bmp.width() - 1, bmp.height() - 1)));
}

QRect TMyImageScrollBox::SelectionImageRect() const
{
    // cr and cb are exclusive: columns 100 to 199 are held as 100 and 200, a width of 100.
    return ClipSelection(bmp, cl, ct, cr, cb);
}
