/*
 * Leaves the highlighting to the host and keeps no state.
 */
#include "imaging/editor/tools/HighlightTool.h"

void THighlightTool::Release(int, int)
{
    m_host.HighlightSelection();
}
