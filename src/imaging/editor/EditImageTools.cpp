// The tool group, and the mouse handed to the tool whose button is down (tools/).
#include "imaging/editor/TEditImageForm.h"

#include "imaging/editor/tools/ArrowTool.h"
#include "imaging/editor/tools/HighlightTool.h"
#include "imaging/editor/tools/PenTool.h"
#include "imaging/editor/tools/SelectTool.h"
#include "imaging/editor/tools/TextTool.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QToolButton>

// Joins the image view to the editor and hands the view's mouse to one current tool. A click on a
// button of the group goes through toolClicked, which raises the other buttons, runs that button's
// own handler and ends in chooseTool, where m_activeTool and the matching view settings change
// together. From then on press, move and release travel from the view's signals to that tool,
// which works on the editor through ToolHost. The view has to exist before it is connected, and
// makeTools has to run before the first mouse event, because it gives m_activeTool its first
// value.
void TEditImageForm::connectView()
{
    connect(image, &TMyImageScrollBox::OnMouseDown, this,
            [this](QObject *, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                imageMouseDown(b, x, y);
            });
    connect(image, &TMyImageScrollBox::OnMouseMove, this,
            [this](QObject *, Qt::MouseButtons b, Qt::KeyboardModifiers, int x, int y) {
                imageMouseMove(b, x, y);
            });
    connect(
        image, &TMyImageScrollBox::OnMouseUp, this,
        [this](QObject *, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { imageMouseUp(b, x, y); });
    connect(image, &TMyImageScrollBox::OnSelectionChange, this, [this] { SelectionChanged(); });
    connect(image, &TMyImageScrollBox::OnZoom, this, [this] { ShowImageSize(); });
    connect(image, &TMyImageScrollBox::OnBeforeSave, this, [this] { ShowImageSize(); });
    connect(image, &TMyImageScrollBox::OnImageLoaded, this, [this] { imageImageLoaded(); });
    connect(image, &TMyImageScrollBox::OnImageSaved, this, [this] { imageImageSaved(); });
    connect(image, &TMyImageScrollBox::customContextMenuRequested, this,
            [this](const QPoint &pos) { imagepopupPopup(image->mapToGlobal(pos)); });
}

// ---- The tool group: at most one button down, and a down button can be raised again ----

void TEditImageForm::raiseToolButtons(QToolButton *except)
{
    // setChecked emits toggled but not clicked, so raising a button here does not lead back into
    // toolClicked.
    for (QToolButton *b : {drawbtn, arrowbtn, selectbtn, textbutton, highlightbtn})
        if (b != except)
            b->setChecked(false);
}

// Runs after the button's state has changed, so isChecked tells the new state: down chooses the
// button's tool, up falls back to m_noTool. The button's handler runs before chooseTool, so the
// old tool is still the active one while a selection is cleared or an undo copy is taken.
void TEditImageForm::toolClicked(QToolButton *button)
{
    if (button->isChecked())
        raiseToolButtons(button);
    if (button == drawbtn)
        drawbtnClick();
    else if (button == arrowbtn)
        arrowbtnClick();
    else if (button == selectbtn)
        selectbtnClick();
    else if (button == textbutton)
        textbuttonClick();
    else if (button == highlightbtn)
        highlightbtnClick();
    chooseTool(button->isChecked() ? &toolFor(button) : m_noTool.get());
    image->image->setCursor(toolFor(button).Cursor());
}

void TEditImageForm::chooseTool(TEditorTool *tool)
{
    m_activeTool = tool;
    allowdrawing = tool->Kind() == TEditorTool::Gesture::Stroke;
    DrawingArrow = tool->Kind() == TEditorTool::Gesture::Arrow;
    // Set only when it changes: setting it off takes a selection away.
    const bool band = tool->Kind() == TEditorTool::Gesture::Area;
    // Moving between two tools of the Area kind calls nothing here, so the current selection
    // outlives the switch.
    if (image->AllowSelection() != band)
        image->SetAllowSelection(band);
}

void TEditImageForm::drawbtnClick()
{
    if (drawbtn->isChecked())
        startDrawingTool();
    else
        image->SetAllowDragging(true);
}

void TEditImageForm::arrowbtnClick()
{
    if (arrowbtn->isChecked()) {
        // Through toolClicked the pen button is already up; this line counts only when the
        // handler, which is public, is called directly.
        drawbtn->setChecked(false);
        startDrawingTool();
    } else {
        image->SetAllowDragging(true);
    }
}

void TEditImageForm::startDrawingTool()
{
    // The drawing tools (pen, arrow) take the mouse from the selecting ones.
    highlightbtn->setChecked(false);
    // A selection left over from a selecting tool goes before the undo copy is taken.
    ClearSelectionInfo();
    // A view without a step per stroke keeps one step for everything drawn with this tool.
    if (!image->MultiUndo())
        image->backupimage();
}

void TEditImageForm::startSelectingTool()
{
    // The selecting tools (select, text, highlight) take the mouse from the pen and the arrow.
    drawbtn->setChecked(false);
}

void TEditImageForm::selectbtnClick()
{
    // Whether the view lets a selection be drawn is not decided here but in chooseTool, which
    // toolClicked calls next.
    if (selectbtn->isChecked())
        startSelectingTool();
}

void TEditImageForm::textbuttonClick()
{
    if (textbutton->isChecked())
        startSelectingTool();
    else
        image->SetAllowDragging(true);
}

void TEditImageForm::highlightbtnClick()
{
    if (highlightbtn->isChecked()) {
        startSelectingTool();
        // As with the drawing tools, one undo copy then stands for all highlights made until the
        // button is pressed again.
        if (!image->MultiUndo())
            image->backupimage();
    }
}

// ---- The tools and what they see of the editor ----

TMyImageScrollBox &TEditImageForm::ToolHost::View()
{
    return *m_editor.image;
}
QColor TEditImageForm::ToolHost::PenColor() const
{
    return m_editor.pencolor();
}
int TEditImageForm::ToolHost::PenWidth() const
{
    return m_editor.penwidth();
}
// In the surface widget's own coordinates, as eventFilter last stored them, whereas the tools'
// mouse methods are given image coordinates.
QPoint TEditImageForm::ToolHost::SurfacePos() const
{
    return m_editor.m_surfacePos;
}
void TEditImageForm::ToolHost::HighlightSelection()
{
    m_editor.highlightitemClick();
}
void TEditImageForm::ToolHost::ShowSelectionMenu(const QPoint &globalPos)
{
    m_editor.selectpopupPopup(globalPos);
}
void TEditImageForm::ToolHost::InsertTextIntoSelection()
{
    m_editor.InsertText();
}
void TEditImageForm::ToolHost::ClearSelectionInfo()
{
    m_editor.ClearSelectionInfo();
}

// The form owns the tools through unique pointers and m_activeTool only borrows one of them.
// m_noTool stands in while no button is down, so mouse events can be forwarded without asking
// whether a tool is chosen.
void TEditImageForm::makeTools()
{
    m_pen = std::make_unique<TPenTool>(m_toolHost);
    m_arrow = std::make_unique<TArrowTool>(m_toolHost);
    m_highlight = std::make_unique<THighlightTool>(m_toolHost);
    m_select = std::make_unique<TSelectTool>(m_toolHost);
    m_text = std::make_unique<TTextTool>(m_toolHost);
    m_noTool = std::make_unique<TEditorTool>(m_toolHost);
    m_activeTool = m_noTool.get();
}

TEditorTool &TEditImageForm::toolFor(const QToolButton *button) const
{
    if (button == drawbtn)
        return *m_pen;
    if (button == arrowbtn)
        return *m_arrow;
    if (button == selectbtn)
        return *m_select;
    if (button == textbutton)
        return *m_text;
    // Any other pointer, null included, also ends here, so callers pass only the five buttons of
    // the group.
    return *m_highlight;
}

// ---- Mouse handling (image coordinates) ----

void TEditImageForm::imageMouseDown(Qt::MouseButton button, int x, int y)
{
    // The selection goes first, so the tool receives a right or middle press with the old
    // selection already cleared.
    if (button != Qt::LeftButton && image->SelectionActive())
        ClearSelectionInfo();
    m_activeTool->MousePress(button, x, y);
}

void TEditImageForm::imageMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    // With a selection active the third panel belongs to SelectionChanged, and pointer coordinates
    // would overwrite its measurements.
    if (!image->IsEmptyImage() && !image->SelectionActive())
        setPanel(2, QStringLiteral("(x: %1, y: %2)     ").arg(x).arg(y));
    m_activeTool->MouseMove(buttons, x, y);
}

void TEditImageForm::imageMouseUp(Qt::MouseButton button, int x, int y)
{
    m_activeTool->MouseRelease(button, x, y);
}
