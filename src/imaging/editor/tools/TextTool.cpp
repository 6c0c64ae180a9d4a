/*
 * Has the host put text into the selection.
 */
#include "imaging/editor/tools/TextTool.h"

void TTextTool::Release(int, int)
{
    m_host.InsertTextIntoSelection();
    // Comes last, because the text needs the selection.
    m_host.ClearSelectionInfo();
}
