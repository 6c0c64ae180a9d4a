#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <Qt>

class QPainter;
class TMyImageScrollBox;

// What a tool may use of the editor it works in.
class TEditorToolHost
{
public:
    virtual TMyImageScrollBox &View() = 0;
    virtual QColor PenColor() const = 0;
    virtual int PenWidth() const = 0;
    // The last mouse position on the view's surface (widget pixels, not picture ones).
    virtual QPoint SurfacePos() const = 0;
    virtual void HighlightSelection() = 0;
    virtual void ShowSelectionMenu(const QPoint &globalPos) = 0;
    virtual void InsertTextIntoSelection() = 0;
    virtual void ClearSelectionInfo() = 0;

protected:
    ~TEditorToolHost() = default;
};

// One tool of the editor's tool group, or none. The tool whose button is down receives every
// mouse event of the view, in picture coordinates, and decides which of them make its gesture
// (Press, Move, Release); it changes the picture through the view, taking the undo step itself.
// The base class is the editor's tool while no button is down: it ignores the mouse.
class TEditorTool
{
public:
    // What the tool makes of the mouse; the editor's drawing flags and whether the view draws
    // a selection band follow it.
    enum class Gesture { None, Stroke, Arrow, Area };

    explicit TEditorTool(TEditorToolHost &host) : m_host(host) {}
    virtual ~TEditorTool() = default;
    TEditorTool(const TEditorTool &) = delete;
    TEditorTool &operator=(const TEditorTool &) = delete;

    virtual Gesture Kind() const { return Gesture::None; }
    virtual void MousePress(Qt::MouseButton button, int x, int y)
    {
        Q_UNUSED(button)
        Q_UNUSED(x)
        Q_UNUSED(y)
    }
    virtual void MouseMove(Qt::MouseButtons buttons, int x, int y)
    {
        Q_UNUSED(buttons)
        Q_UNUSED(x)
        Q_UNUSED(y)
    }
    virtual void MouseRelease(Qt::MouseButton button, int x, int y)
    {
        Q_UNUSED(button)
        Q_UNUSED(x)
        Q_UNUSED(y)
    }

    virtual void Press(int x, int y)
    {
        Q_UNUSED(x)
        Q_UNUSED(y)
    }
    virtual void Move(int x, int y)
    {
        Q_UNUSED(x)
        Q_UNUSED(y)
    }
    virtual void Release(int x, int y)
    {
        Q_UNUSED(x)
        Q_UNUSED(y)
    }
    // True between a press that started something and its release.
    virtual bool Dragging() const { return false; }
    // The view's cursor while the tool is chosen.
    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }
    // Paints what the tool shows on the surface before the picture changes (surface
    // coordinates) and returns the area it painted; empty when it shows nothing.
    virtual QRect DrawPreview(QPainter &surface)
    {
        Q_UNUSED(surface)
        return {};
    }

protected:
    TEditorToolHost &m_host;
};
