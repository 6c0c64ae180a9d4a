/*
 * Keeps a widget's picture in an off-screen canvas and hands mouse input to the owning view.
 * Painting copies the canvas to the screen, first asking the view to paint when size or pixel
 * ratio no longer match. Mouse handlers pass on positions in surface coordinates, and a press flag
 * shared between them decides which releases count as clicks.
 */
#include "imaging/view/ImageViewSurface.h"

#include "imaging/view/TMyImageScrollBox.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ImageViewSurface::ImageViewSurface(TMyImageScrollBox *view) : QWidget(view), m_view(view)
{
    // The canvas covers every pixel, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

QSize ImageViewSurface::CanvasSize() const
{
    const QRect r = CanvasRectOf(QRect(0, 0, std::max(1, width()), std::max(1, height())));
    // At a ratio of 0.4 a one-pixel side rounds to 0, hence the floor of 1.
    return r.size().expandedTo(QSize(1, 1));
}

QRect ImageViewSurface::CanvasRectOf(const QRect &surfaceRect) const
{
    const double ratio = devicePixelRatioF();
    if (ratio == 1.0 || surfaceRect.isEmpty())
        return surfaceRect;
    // Edges are mapped, not sizes, so neighbouring rectangles share their border pixels.
    const auto edge = [ratio](int v) { return int(std::lround(v * ratio)); };
    // QRect corners are inclusive, hence the -1. At ratio 1.5, column 1 maps to 2..2 and column 2
    // to 3..4, without gap or overlap.
    return QRect(QPoint(edge(surfaceRect.left()), edge(surfaceRect.top())),
                 QPoint(edge(surfaceRect.left() + surfaceRect.width()) - 1,
                        edge(surfaceRect.top() + surfaceRect.height()) - 1));
}

QImage &ImageViewSurface::Canvas()
{
    const QSize want = CanvasSize();
    const double ratio = devicePixelRatioF();
    // Reallocating discards everything drawn so far, so the caller must redraw.
    if (m_canvas.size() != want || m_canvas.devicePixelRatio() != ratio) {
        m_canvas = QImage(want, QImage::Format_RGB32);
        m_canvas.setDevicePixelRatio(ratio);
        m_canvas.fill(Qt::yellow);
    }
    return m_canvas;
}

void ImageViewSurface::paintEvent(QPaintEvent *event)
{
    if (m_canvas.size() != CanvasSize() || m_canvas.devicePixelRatio() != devicePixelRatioF())
        m_view->DoPaint(this);
    QPainter p(this);
    if (m_canvas.devicePixelRatio() == 1.0) {
        // At ratio 1 surface and canvas coordinates coincide, so one rectangle serves as both
        // target and source.
        p.drawImage(event->rect(), m_canvas, event->rect());
        return;
    }
    // One canvas pixel to each device pixel.
    p.setClipRegion(event->region());
    p.drawImage(QPointF(0, 0), m_canvas);
}

void ImageViewSurface::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    const QPoint pt = event->position().toPoint();
    m_view->imageMouseDown(event->button(), event->modifiers(), pt.x(), pt.y());
}

void ImageViewSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    m_view->imageDblClick();
    // Qt sends this event in place of the second press. m_pressed stays false, so the release that
    // follows reports no further click.
    m_view->imageMouseDown(event->button(), event->modifiers(), pt.x(), pt.y());
}

void ImageViewSurface::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    m_view->imageMouseMove(event->buttons(), event->modifiers(), pt.x(), pt.y());
}

void ImageViewSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    const bool click = m_pressed && rect().contains(pt);
    m_pressed = false;
    m_view->imageMouseUp(event->button(), event->modifiers(), pt.x(), pt.y());
    if (click)
        m_view->imageClick();
}
