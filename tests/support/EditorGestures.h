#pragma once

#include "imaging/editor/TEditImageForm.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QDialog>
#include <QTest>

// The first point of the editor's surface that shows the given picture point or one beyond it
// (a picture shown smaller than its size skips some of its points).
inline QPoint EditorPoint(const TEditImageForm &editor, QPoint picturePoint)
{
    const TMyImageScrollBox *v = editor.image;
    QPoint found(-1, -1);
    for (int x = 0; x < v->image->width() && found.x() < 0; ++x)
        if (v->ImagePoint(x, 0).x() >= picturePoint.x())
            found.setX(x);
    for (int y = 0; y < v->image->height() && found.y() < 0; ++y)
        if (v->ImagePoint(0, y).y() >= picturePoint.y())
            found.setY(y);
    return found;
}

// The editor a command opened as a modal dialog, shown and on screen; null for another dialog.
inline TEditImageForm *ShownEditor(QDialog &dialog)
{
    auto *editor = qobject_cast<TEditImageForm *>(&dialog);
    if (!editor)
        return nullptr;
    editor->show();
    return QTest::qWaitForWindowExposed(editor) ? editor : nullptr;
}

// One pen stroke by mouse events on the editor's surface: pressed at one picture point, moved
// in steps along the line and released at the other.
inline void DrawStroke(TEditImageForm &editor, QPoint from, QPoint to, int steps)
{
    QWidget *surface = editor.image->image;
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, EditorPoint(editor, from));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(surface, EditorPoint(editor, QPoint(from.x() + (to.x() - from.x()) * i / steps,
                                                             from.y() + (to.y() - from.y()) * i / steps)));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, EditorPoint(editor, to));
}
