#pragma once

#include "imaging/editor/tools/EditorTool.h"

// The view draws the selection band; the area is highlighted when the button comes up.
class THighlightTool : public TEditorTool
{
public:
    using TEditorTool::TEditorTool;
    void Release(int x, int y) override;
};
