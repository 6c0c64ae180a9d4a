#pragma once

#include <QRect>

// Placement rules on plain rectangles; the widget layer applies them to windows.
// screen is the area the window should stay on. A window larger than that area
// comes back with its size cut to the area, so that all of it can be seen.

QRect CentredOnScreen(const QRect &window, const QRect &screen);
QRect KeptOnScreen(const QRect &window, const QRect &screen, bool lenient);
QRect PlacedBeside(const QRect &window, const QRect &other, const QRect &screen);
// Pulls a restored window back so that at least 60 pixels of it stay reachable.
QRect KeptReachable(const QRect &window, const QRect &screen);
// A remembered placement on today's screen: one that still fits keeps the
// reachability rule; one larger than the screen (a smaller screen, a larger
// scale) is cut to it and lies wholly on it.
QRect RestoredOnScreen(const QRect &window, const QRect &screen);
// The window's size cut to the screen's, and the window moved by as little as
// possible so that it lies wholly on the screen.
QRect FittedToScreen(const QRect &window, const QRect &screen);
