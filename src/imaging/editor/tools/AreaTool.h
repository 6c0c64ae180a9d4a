#pragma once

#include "imaging/editor/tools/EditorTool.h"

// A tool that works on an area: the view draws the selection band while the left button is
// held, and the tool acts on the selection when that button comes up over one.
class TAreaTool : public TEditorTool
{
public:
    using TEditorTool::TEditorTool;
    Gesture Kind() const override { return Gesture::Area; }
    void MouseRelease(Qt::MouseButton button, int x, int y) override;
};
