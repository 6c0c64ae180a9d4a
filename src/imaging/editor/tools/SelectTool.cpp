/*
 * Opens the host's menu at the last surface position, mapped to global coordinates.
 */
#include "imaging/editor/tools/SelectTool.h"

#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

void TSelectTool::Release(int, int)
{
    m_host.ShowSelectionMenu(m_host.View().image->mapToGlobal(m_host.SurfacePos()));
}
