#pragma once

#include "imaging/editor/tools/EditorTool.h"

// The view draws the selection band; when the button comes up the selection's menu opens
// where the mouse is.
class TSelectTool : public TEditorTool
{
public:
    using TEditorTool::TEditorTool;
    void Release(int x, int y) override;
};
