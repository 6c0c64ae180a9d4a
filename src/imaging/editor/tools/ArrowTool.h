#pragma once

#include "imaging/editor/tools/EditorTool.h"

// An arrow from where the button went down to where it comes up. While the mouse moves the
// arrow is shown on the screen only, at the view's zoom; the picture gets it on release.
class TArrowTool : public TEditorTool
{
public:
    using TEditorTool::TEditorTool;
    Gesture Kind() const override { return Gesture::Arrow; }
    void MousePress(Qt::MouseButton button, int x, int y) override;
    void MouseMove(Qt::MouseButtons buttons, int x, int y) override;
    void MouseRelease(Qt::MouseButton button, int x, int y) override;
    void Press(int x, int y) override;
    void Move(int x, int y) override;
    void Release(int x, int y) override;
    bool Dragging() const override { return m_started; }
    QRect DrawPreview(QPainter &surface) override;

private:
    bool m_started = false;
    QPoint m_startSurface; // where the arrow starts on the view's surface
    QPoint m_startPicture; // and on the picture
    QRect m_preview;       // where the preview was drawn on the surface
};
