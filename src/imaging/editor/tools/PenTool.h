#pragma once

#include "imaging/editor/tools/EditorTool.h"
#include "imaging/pixels/BrushStroke.h"

// Free-hand drawing with the pen colour and width; each stamp is painted again at once.
class TPenTool : public TEditorTool
{
public:
    using TEditorTool::TEditorTool;
    Gesture Kind() const override { return Gesture::Stroke; }
    void MousePress(Qt::MouseButton button, int x, int y) override;
    void MouseMove(Qt::MouseButtons buttons, int x, int y) override;
    void MouseRelease(Qt::MouseButton button, int x, int y) override;
    void Press(int x, int y) override;
    void Move(int x, int y) override;
    void Release(int x, int y) override;
    bool Dragging() const override { return m_stroke.Active(); }

private:
    TPenStroke m_stroke;
    QRect m_changed;           // what the stroke has covered so far (image coordinates)
    bool m_strokeStep = false; // the stroke's undo step was begun
};
