/*
 * Passes a left-button release on to Release only while the view has an active selection.
 */
#include "imaging/editor/tools/AreaTool.h"

#include "imaging/view/TMyImageScrollBox.h"

void TAreaTool::MouseRelease(Qt::MouseButton button, int x, int y)
{
    const TMyImageScrollBox &view = m_host.View();
    if (button == Qt::LeftButton && view.AllowSelection() && view.SelectionActive())
        Release(x, y);
}
