/*
 * Computes window rectangles from plain numbers and returns new ones, touching no widget.
 * Functions that cut the size do so before working out the position, since the far-edge limits
 * depend on the final size. RestoredOnScreen chooses between FittedToScreen and KeptReachable, and
 * PlacedBeside leaves the screen check to KeptOnScreen.
 */
#include "base/WindowPlacement.h"

namespace
{
QRect cappedTo(const QRect &window, const QRect &screen)
{
    return QRect(window.topLeft(), window.size().boundedTo(screen.size()));
}
} // namespace

QRect FittedToScreen(const QRect &window, const QRect &screen)
{
    QRect r = cappedTo(window, screen);
    // The size is already capped, so the upper bound is never below the lower. A window 300 wide
    // at 1700 on a 1920 screen moves to 1620.
    r.moveLeft(qBound(screen.left(), r.left(), screen.left() + screen.width() - r.width()));
    r.moveTop(qBound(screen.top(), r.top(), screen.top() + screen.height() - r.height()));
    return r;
}

QRect RestoredOnScreen(const QRect &window, const QRect &screen)
{
    if (window.width() > screen.width() || window.height() > screen.height())
        return FittedToScreen(window, screen);
    return KeptReachable(window, screen);
}

QRect CentredOnScreen(const QRect &window, const QRect &screen)
{
    const QRect r = cappedTo(window, screen);
    return QRect(screen.left() + screen.width() / 2 - r.width() / 2,
                 screen.top() + screen.height() / 2 - r.height() / 2, r.width(), r.height());
}

QRect KeptOnScreen(const QRect &window, const QRect &screen, bool lenient)
{
    // Coordinates relative to the screen's corner, as the rules are stated.
    int left = window.left() - screen.left();
    int top = window.top() - screen.top();
    const QSize size = window.size().boundedTo(screen.size());
    const int w = size.width();
    const int h = size.height();
    const int sw = screen.width();
    const int sh = screen.height();
    // As w is at most sw, pulling the right edge in cannot push left below 0 again; the same holds
    // for the height.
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
        // A window may hang over an edge while 80 pixels remain. On a 1920 screen, 300 wide at
        // -200 stays, at -250 it goes to 0; 400 wide at 1860 goes to 1620.
        if (left < 0 && left + w < 80)
            left = 0;
        if (top < 0 && top + h < 80)
            top = 0;
        // On a screen less than 300 pixels across the window's corner stays on it.
        if (left + w > sw && left > sw - 80)
            left = qMax(0, sw - 300);
        if (top + h > sh && top > sh - 80)
            top = qMax(0, sh - 300);
    }
    return QRect(screen.left() + left, screen.top() + top, w, h);
}

QRect PlacedBeside(const QRect &window, const QRect &other, const QRect &screen)
{
    QRect r = window;
    // Without room on the right, the check below moves the window back, even over the other one.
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
    // On a 1920 screen a 400-wide window at 1870 goes to 1520, wholly visible. RestoredOnScreen
    // sends only windows that fit, so for them the result is not negative.
    if (left > screen.width() - 60)
        left = screen.width() - w;
    if (top > screen.height() - 60)
        top = screen.height() - h;
    return QRect(screen.left() + left, screen.top() + top, w, h);
}
