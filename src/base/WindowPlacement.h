#pragma once

#include <QRect>

// Placement rules on plain rectangles; the widget layer applies them to windows.
// screen is the area the window should stay on.

QRect CentredOnScreen(const QRect &window, const QRect &screen);
QRect KeptOnScreen(const QRect &window, const QRect &screen, bool lenient);
QRect PlacedBeside(const QRect &window, const QRect &other, const QRect &screen);
// Pulls a restored window back so that at least 60 pixels of it stay reachable.
QRect KeptReachable(const QRect &window, const QRect &screen);
