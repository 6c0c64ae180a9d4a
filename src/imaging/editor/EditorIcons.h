#pragma once

#include <QIcon>
#include <QString>

class QAbstractButton;

// Tool icons are SVG documents among the program's resources (":/editor/<name>"). They are
// drawn from the vector source at whatever size and scale factor the screen asks for.
QIcon LoadEditorIcon(const QString &resourceName);

// The glyph side for a square button: the button less a margin of 0.11 × its width on
// every side (a 33-pixel button gets a 25-pixel glyph).
int EditorGlyphSize(int buttonWidth);

// Gives the button its icon; false (and no icon) when the resource is missing or broken.
bool SetEditorIcon(QAbstractButton *button, const QString &resourceName);
