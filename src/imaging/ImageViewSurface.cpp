/*
 * Shows an off-screen canvas on screen and passes mouse input, in widget coordinates, to the view
 * that owns it. The view draws into Canvas(), and painting only copies the exposed part of it.
 * Clicks are worked out here, because a release counts only together with an earlier press.
 */
#include "imaging/ImageViewSurface.h"

#include "imaging/TMyImageScrollBox.h"

#include <QMouseEvent>
#include <QPainter>

ImageViewSurface::ImageViewSurface(TMyImageScrollBox *view) : QWidget(view), m_view(view)
{
    // The canvas covers every pixel, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

QImage &ImageViewSurface::Canvas()
{
    // At least 1 × 1, because a QImage with a zero side is null and cannot be painted on.
    const QSize want(std::max(1, width()), std::max(1, height()));
    if (m_canvas.size() != want) {
        m_canvas = QImage(want, QImage::Format_RGB32);
        m_canvas.fill(Qt::yellow);
    }
    return m_canvas;
}

void ImageViewSurface::paintEvent(QPaintEvent *event)
{
    if (m_canvas.size() != size())
        m_view->DoPaint(this);
    QPainter p(this);
    p.drawImage(event->rect(), m_canvas, event->rect());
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
    // m_pressed is not set here, so the release ending a double click brings imageMouseUp but no
    // second imageClick.
    m_view->imageDblClick();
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
