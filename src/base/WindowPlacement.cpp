#include "base/WindowPlacement.h"

QRect CentredOnScreen(const QRect &window, const QRect &screen)
{
    QRect r = window;
    r.moveTo(screen.left() + screen.width() / 2 - window.width() / 2,
             screen.top() + screen.height() / 2 - window.height() / 2);
    return r;
}

QRect KeptOnScreen(const QRect &window, const QRect &screen, bool lenient)
{
    // Coordinates relative to the screen's corner, as the rules are stated.
    int left = window.left() - screen.left();
    int top = window.top() - screen.top();
    const int w = window.width();
    const int h = window.height();
    const int sw = screen.width();
    const int sh = screen.height();
    if (!lenient) {
        if (left < 0)
            left = 0;
        if (top < 0)
            top = 0;
        if (left + w > sw)
            left = sw - w;
        if (top + h > sh)
            top = sh - h;
    } else {
        if (left < 0 && left + w < 80)
            left = 0;
        if (top < 0 && top + h < 80)
            top = 0;
        if (left + w > sw && left > sw - 80)
            left = sw - 300;
        if (top + h > sh && top > sh - 80)
            top = sh - 300;
    }
    return QRect(screen.left() + left, screen.top() + top, w, h);
}

QRect PlacedBeside(const QRect &window, const QRect &other, const QRect &screen)
{
    QRect r = window;
    r.moveLeft(other.left() + other.width());
    return KeptOnScreen(r, screen, false);
}

QRect KeptReachable(const QRect &window, const QRect &screen)
{
    int left = window.left() - screen.left();
    int top = window.top() - screen.top();
    const int w = window.width();
    const int h = window.height();
    if (left + w < 60)
        left = 0;
    if (top + h < 60)
        top = 0;
    if (left > screen.width() - 60)
        left = screen.width() - w;
    if (top > screen.height() - 60)
        top = screen.height() - h;
    return QRect(screen.left() + left, screen.top() + top, w, h);
}
