#include "imaging/editor/tools/PenTool.h"

#include "imaging/view/TMyImageScrollBox.h"

void TPenTool::Press(int x, int y)
{
    TMyImageScrollBox &view = m_host.View();
    view.SetAllowDragging(false);
    // One step per stroke, holding only what the stroke covered.
    m_strokeStep = view.MultiUndo();
    if (m_strokeStep)
        view.BeginPartialStep();
    m_stroke.StartStroke(x, y, view.Bitmap(), m_host.PenWidth(), m_host.PenColor());
    m_changed = m_stroke.LastRect();
    view.PictureChanged(m_stroke.LastRect());
}

void TPenTool::Move(int x, int y)
{
    TMyImageScrollBox &view = m_host.View();
    m_stroke.ContinueStroke(x, y, view.Bitmap(), m_host.PenWidth());
    m_changed |= m_stroke.LastRect();
    // Only what the stamps touched is averaged and painted again.
    view.PictureChanged(m_stroke.LastRect());
    view.SetModified(true);
}

void TPenTool::Release(int, int)
{
    TMyImageScrollBox &view = m_host.View();
    view.SetAllowDragging(true);
    m_stroke.EndStroke();
    if (m_strokeStep)
        view.EndPartialStep(m_changed);
    m_strokeStep = false;
    view.DoPaint(nullptr);
    view.SetModified(true);
}

void TPenTool::MousePress(Qt::MouseButton, int x, int y)
{
    // Any button starts a stroke; a band only while the view draws none.
    if (!m_host.View().AllowSelection())
        Press(x, y);
}

void TPenTool::MouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if ((buttons & Qt::LeftButton) && Dragging())
        Move(x, y);
}

void TPenTool::MouseRelease(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::LeftButton)
        Release(x, y);
}
