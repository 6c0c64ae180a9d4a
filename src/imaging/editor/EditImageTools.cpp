// The tool group and the mouse handling of the pen, arrow, highlight, select and text tools.
#include "imaging/editor/TEditImageForm.h"

#include "imaging/pixels/DrawArrow.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QPainter>
#include <QToolButton>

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
    for (QToolButton *b : {drawbtn, arrowbtn, selectbtn, textbutton, highlightbtn})
        if (b != except)
            b->setChecked(false);
}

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
    image->image->setCursor(Qt::ArrowCursor);
}

void TEditImageForm::drawbtnClick()
{
    if (drawbtn->isChecked()) {
        allowdrawing = true;
        DrawingArrow = false;
        startDrawingTool();
    } else {
        allowdrawing = false;
        image->SetAllowDragging(true);
    }
}

void TEditImageForm::arrowbtnClick()
{
    if (arrowbtn->isChecked()) {
        DrawingArrow = true;
        allowdrawing = false;
        drawbtn->setChecked(false);
        startDrawingTool();
    } else {
        DrawingArrow = false;
        image->SetAllowDragging(true);
    }
}

void TEditImageForm::startDrawingTool()
{
    // The drawing tools (pen, arrow) take the mouse from the selecting ones.
    highlightbtn->setChecked(false);
    ClearSelectionInfo();
    image->SetAllowSelection(false);
    // A view without a step per stroke keeps one step for everything drawn with this tool.
    if (!image->MultiUndo())
        image->backupimage();
}

void TEditImageForm::startSelectingTool()
{
    // The selecting tools (select, text, highlight) take the mouse from the pen and the arrow.
    image->SetAllowSelection(true);
    drawbtn->setChecked(false);
    allowdrawing = false;
    DrawingArrow = false;
}

void TEditImageForm::selectbtnClick()
{
    if (selectbtn->isChecked()) {
        startSelectingTool();
    } else {
        image->SetAllowSelection(false);
    }
}

void TEditImageForm::textbuttonClick()
{
    if (textbutton->isChecked()) {
        startSelectingTool();
    } else {
        image->SetAllowSelection(false);
        image->SetAllowDragging(true);
    }
}

void TEditImageForm::highlightbtnClick()
{
    if (highlightbtn->isChecked()) {
        startSelectingTool();
        if (!image->MultiUndo())
            image->backupimage();
    } else {
        image->SetAllowSelection(false);
    }
}

// ---- Mouse handling (image coordinates) ----

void TEditImageForm::imageMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton && image->SelectionActive())
        ClearSelectionInfo();
    if (!image->AllowSelection() && allowdrawing) {
        image->SetAllowDragging(false);
        if (image->MultiUndo())
            image->backupimage();
        m_stroke.StartStroke(x, y, image->Bitmap(), penwidth(), pencolor());
        image->PictureChanged(m_stroke.LastRect());
    } else if (image->AllowSelection()) {
        // The view draws its selection band.
    } else if (DrawingArrow) {
        if (image->MultiUndo())
            image->backupimage();
        startarrowpt = m_surfacePos;
        startarrowbmp = QPoint(x, y);
        m_arrowStarted = true;
        m_arrowPreview = QRect();
        image->SetAllowDragging(false);
    }
}

void TEditImageForm::imageMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (!image->IsEmptyImage() && !image->SelectionActive())
        setPanel(2, QStringLiteral("(x: %1, y: %2)     ").arg(x).arg(y));
    if (!(buttons & Qt::LeftButton))
        return;
    if (allowdrawing && m_stroke.Active()) {
        m_stroke.ContinueStroke(x, y, image->Bitmap(), penwidth());
        // Only what the stamps touched is averaged and painted again.
        image->PictureChanged(m_stroke.LastRect());
        image->SetModified(true);
    } else if (DrawingArrow && m_arrowStarted) {
        // The preview lives on the screen only; painting the picture afresh where the last one
        // was wipes it.
        if (!m_arrowPreview.isEmpty())
            image->RepaintSurfaceRect(m_arrowPreview);
        const int a = RoundHalfEven(penwidth() * image->ZoomPercent() / 100.0);
        const int head = RoundHalfEven(a * 2.5);
        QPainter p(&image->Canvas());
        p.setPen(QPen(pencolor(), std::max(1, a), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        DrawArrow(p, pencolor(), startarrowpt, m_surfacePos, a, head);
        p.end();
        m_arrowPreview = ArrowBounds(startarrowpt, m_surfacePos, a, head, std::max(1, a));
        image->UpdateSurface(m_arrowPreview);
    }
}

void TEditImageForm::imageMouseUp(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    if (allowdrawing) {
        image->SetAllowDragging(true);
        m_stroke.EndStroke();
        repaintView();
        image->SetModified(true);
    } else if (image->AllowSelection() && image->SelectionActive()) {
        if (highlightbtn->isChecked()) {
            highlightitemClick();
        } else if (selectbtn->isChecked()) {
            selectpopupPopup(image->image->mapToGlobal(m_surfacePos));
        } else if (textbutton->isChecked()) {
            InsertText();
            ClearSelectionInfo();
        }
    } else if (DrawingArrow && m_arrowStarted) {
        m_arrowStarted = false;
        if (!m_arrowPreview.isEmpty())
            image->RepaintSurfaceRect(m_arrowPreview);
        m_arrowPreview = QRect();
        const int w = penwidth();
        const int head = RoundHalfEven(w * 2.5);
        {
            QPainter p(&image->Bitmap());
            p.setPen(QPen(pencolor(), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            DrawArrow(p, pencolor(), startarrowbmp, QPoint(x, y), w, head);
        }
        image->PictureChanged(ArrowBounds(startarrowbmp, QPoint(x, y), w, head, w));
        image->SetModified(true);
        repaintView();
        image->SetAllowDragging(true);
    }
}
