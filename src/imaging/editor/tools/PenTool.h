#pragma once

#include "imaging/editor/tools/EditorTool.h"
#include "imaging/pixels/BrushStroke.h"

// Free-hand drawing with the pen colour and width; each stamp is painted again at once.
class TPenTool : public TEditorTool
{
public:
    using TEditorTool::TEditorTool;
    void Press(int x, int y) override;
    void Move(int x, int y) override;
    void Release(int x, int y) override;
    bool Dragging() const override { return m_stroke.Active(); }

private:
    TPenStroke m_stroke;
};
