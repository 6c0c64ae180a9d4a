#pragma once

#include "RecordingPlatform.h"
#include "EditorGestures.h"
#include "ScriptedPrompter.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>

inline QImage WhitePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(Qt::white);
    return img;
}

// Equal size and colours, whatever the memory layout.
inline bool SamePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// An editor on the offscreen platform showing a picture, with the prompter answering and no
// modal dialog expected unless a test installs its own ExecModal.
struct EditorFixture {
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TEditImageForm> editor;

    explicit EditorFixture(const QImage &picture = WhitePicture(400, 300), bool fit = true)
    {
        editor = std::make_unique<TEditImageForm>(prompter, platform);
        editor->ExecModal = [](QDialog &) -> int {
            QTest::qFail("unexpected dialog", __FILE__, __LINE__);
            return QDialog::Rejected;
        };
        editor->setAllowSelecting(true);
        editor->image->SetFitImage(fit);
        editor->LoadPicture(picture);
        editor->show();
        (void)QTest::qWaitForWindowExposed(editor.get());
        editor->image->DoPaint(nullptr);
        // The view learns where the picture sits on its surface from a mouse move.
        settle();
    }

    QWidget *surface() const { return editor->image->image; }

    QPoint at(QPoint picturePoint) const { return EditorPoint(*editor, picturePoint); }

    // Mouse events arrive through the window, as the window system delivers them (so a
    // right press also brings the context menu).
    QPoint inWindow(QPoint picturePoint) const { return surface()->mapTo(editor.get(), at(picturePoint)); }
    // Moves the pointer over the surface, so the view places the picture as it is now (a move
    // to where the pointer already is would be dropped, so two).
    void settle()
    {
        const QPoint centre = surface()->mapTo(editor.get(), surface()->rect().center());
        QTest::mouseMove(editor->windowHandle(), centre);
        QTest::mouseMove(editor->windowHandle(), centre + QPoint(1, 1));
    }
    void press(QPoint picturePoint, Qt::MouseButton b = Qt::LeftButton)
    {
        settle();
        QTest::mousePress(editor->windowHandle(), b, Qt::NoModifier, inWindow(picturePoint));
    }
    void move(QPoint picturePoint) { QTest::mouseMove(editor->windowHandle(), inWindow(picturePoint)); }
    void release(QPoint picturePoint, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(editor->windowHandle(), b, Qt::NoModifier, inWindow(picturePoint));
    }
    // A drag in small steps, as a hand moves the mouse.
    void drag(QPoint from, QPoint to, int steps = 8)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        release(to);
    }

    void clickTool(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
};

// The popup menu that is open now, waiting for it to appear.
inline QMenu *OpenMenu()
{
    QMenu *menu = nullptr;
    [&] { QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr); }();
    return menu;
}

// Runs the given steps on the next menu that opens (menus that run their own event loop
// block the call that opened them until they close).
inline void WhenMenuOpens(const std::function<void(QMenu *)> &steps)
{
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [steps, poll](int tries) {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            steps(menu);
            *poll = nullptr;
        } else if (tries > 0) {
            QTimer::singleShot(10, [poll, tries] { (*poll)(tries - 1); });
        } else {
            *poll = nullptr;
        }
    };
    QTimer::singleShot(0, [poll] { (*poll)(500); });
}

// Clicks an item of an open menu, opening the submenus on the way: path is a list of
// object names, the last one the item to run.
inline bool ClickMenuPath(QMenu *menu, const QStringList &path)
{
    for (int i = 0; i < path.size(); ++i) {
        QAction *action = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == path[i])
                action = a;
        if (!action || !action->isVisible() || !action->isEnabled())
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        if (i + 1 < path.size()) {
            QMenu *sub = action->menu();
            if (!sub)
                return false;
            if (!QTest::qWaitFor([&] { return sub->isVisible(); }))
                return false;
            menu = sub;
        }
    }
    return true;
}
