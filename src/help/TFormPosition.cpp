/*
 * Moves a window to given coordinates, to the centre of the screen or over the window its parent
 * belongs to, with the screen as fallback when it has no parent.
 */
#include "help/TFormPosition.h"

#include "base/WindowPosition.h"

#include <QWidget>

void ApplyFormPosition(QWidget *window, TFormPosition position, int left, int top)
{
    switch (position) {
    case TFormPosition::Designed:
        window->move(left, top);
        break;
    case TFormPosition::ScreenCenter:
        CentreOnScreen(window);
        break;
    case TFormPosition::OwnerCenter:
        if (QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr)
            window->move(owner->geometry().center() - window->rect().center());
        else
            CentreOnScreen(window);
        break;
    }
}
