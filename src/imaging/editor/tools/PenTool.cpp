/*
 * Passes the gesture to m_stroke, which writes straight into the view's picture and reports the
 * touched rectangle for the view to refresh. Press has to come first, as it makes the tip that
 * Move stamps.
 */
#include "imaging/editor/tools/PenTool.h"

#include "imaging/view/TMyImageScrollBox.h"

void TPenTool::Press(int x, int y)
{
    TMyImageScrollBox &view = m_host.View();
    view.SetAllowDragging(false);
    // The undo copy precedes StartStroke, which already puts down the first stamp.
    if (view.MultiUndo())
        view.backupimage();
    m_stroke.StartStroke(x, y, view.Bitmap(), m_host.PenWidth(), m_host.PenColor());
    view.PictureChanged(m_stroke.LastRect());
}

void TPenTool::Move(int x, int y)
{
    TMyImageScrollBox &view = m_host.View();
    m_stroke.ContinueStroke(x, y, view.Bitmap(), m_host.PenWidth());
    // Only what the stamps touched is averaged and painted again.
    view.PictureChanged(m_stroke.LastRect());
    view.SetModified(true);
}

void TPenTool::Release(int, int)
{
    TMyImageScrollBox &view = m_host.View();
    view.SetAllowDragging(true);
    m_stroke.EndStroke();
    view.DoPaint(nullptr);
    view.SetModified(true);
}
