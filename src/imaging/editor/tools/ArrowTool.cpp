/*
 * Draws an arrow in three stages: the press records the start point, each move replaces a preview
 * on the view's canvas, and the release draws the arrow into the bitmap. The start is kept twice,
 * in surface coordinates for the zoomed preview and in picture coordinates for the final arrow.
 * The view's own dragging stays off in between.
 */
#include "imaging/editor/tools/ArrowTool.h"

#include "imaging/pixels/DrawArrow.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QPainter>

#include <algorithm>

void TArrowTool::Press(int x, int y)
{
    TMyImageScrollBox &view = m_host.View();
    // Taken before any pixel changes, because Release draws straight into the bitmap.
    if (view.MultiUndo())
        view.backupimage();
    m_startSurface = m_host.SurfacePos();
    m_startPicture = QPoint(x, y);
    m_started = true;
    m_preview = QRect();
    view.SetAllowDragging(false);
}

QRect TArrowTool::DrawPreview(QPainter &surface)
{
    const QPoint end = m_host.SurfacePos();
    // A pen 3 wide at 50 percent gives 1.5, rounded to 2, and a head of 5; a width that rounds to
    // 0 is still drawn 1 wide.
    const int a = RoundHalfEven(m_host.PenWidth() * m_host.View().ZoomPercent() / 100.0);
    const int head = RoundHalfEven(a * 2.5);
    surface.setPen(QPen(m_host.PenColor(), std::max(1, a), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    DrawArrow(surface, m_host.PenColor(), m_startSurface, end, a, head);
    return ArrowBounds(m_startSurface, end, a, head, std::max(1, a));
}

void TArrowTool::Move(int, int)
{
    TMyImageScrollBox &view = m_host.View();
    // The preview lives on the screen only; painting the picture afresh where the last one
    // was wipes it.
    if (!m_preview.isEmpty())
        view.RepaintSurfaceRect(m_preview);
    QPainter p(&view.Canvas());
    m_preview = DrawPreview(p);
    p.end();
    view.UpdateSurface(m_preview);
}

void TArrowTool::Release(int x, int y)
{
    TMyImageScrollBox &view = m_host.View();
    m_started = false;
    if (!m_preview.isEmpty())
        view.RepaintSurfaceRect(m_preview);
    m_preview = QRect();
    const int w = m_host.PenWidth();
    const int head = RoundHalfEven(w * 2.5);
    {
        // The block ends the painter before the view is told to use the changed bitmap.
        QPainter p(&view.Bitmap());
        p.setPen(QPen(m_host.PenColor(), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        DrawArrow(p, m_host.PenColor(), m_startPicture, QPoint(x, y), w, head);
    }
    view.PictureChanged(ArrowBounds(m_startPicture, QPoint(x, y), w, head, w));
    view.SetModified(true);
    view.DoPaint(nullptr);
    view.SetAllowDragging(true);
}

void TArrowTool::MousePress(Qt::MouseButton, int x, int y)
{
    if (!m_host.View().AllowSelection())
        Press(x, y);
}

void TArrowTool::MouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if ((buttons & Qt::LeftButton) && Dragging())
        Move(x, y);
}

void TArrowTool::MouseRelease(Qt::MouseButton button, int x, int y)
{
    // Without a started press there is no current start point, so the release is ignored.
    if (button == Qt::LeftButton && Dragging())
        Release(x, y);
}
