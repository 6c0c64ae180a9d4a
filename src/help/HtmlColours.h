#pragma once

#include <QColor>
#include <QString>

// Colour values of help pages: one of the sixteen basic colour names or
// "#RRGGBB" (the first six hex digits after "#"). Returns an invalid colour
// for anything else.
QColor ParseHtmlColour(const QString &value);
