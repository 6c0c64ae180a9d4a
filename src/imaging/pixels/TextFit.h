#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringList>

// Text placed into a selection so that its lines together fill the selection's height.

// Style bits of the text dialog.
enum TTextStyleBit { tsBold = 1, tsItalic = 2, tsUnderline = 4, tsStrikeOut = 8 };

struct TTextSettings {
    QString fontName = QStringLiteral("Arial");
    int style = 0; // TTextStyleBit combination
    QColor colour = Qt::black;
    bool antialiased = true;
    bool darkenedBackground = false;
};

// The lines without the trailing ones that are empty after trimming blanks.
QStringList DropTrailingBlankLines(QStringList lines);

// Points become pixels at the screen's resolution, whatever resolution a picture stores, so
// that text looks as large on the picture as the same size does in the program's windows.
// 96 when there is no screen.
int ScreenPixelsPerInch();

// The font of the settings at the given point size, sized in pixels: pointSize × ppi / 72.
QFont TextFont(const TTextSettings &settings, int pointSize, int pixelsPerInch = ScreenPixelsPerInch());

struct TTextFit {
    int pointSize = 7;
    int lineHeight = 0; // height of "Ag" at that size, in pixels
};
// The smallest size from 7 points up at which lineCount lines of "Ag" height reach
// selectionHeight (7 points when even that overflows).
TTextFit FitTextSize(const TTextSettings &settings, int lineCount, int selectionHeight,
                     int pixelsPerInch = ScreenPixelsPerInch());

// Darkens the text's box by 60 of 255, draws the text in grey inside it, then in font's colour.
void DrawTextDarkened(QImage &bitmap, const QFont &font, const QColor &colour, const QString &text, int x,
                      int y);

// Draws the lines into the selection (half-open). Returns the fit used, or a zero line height
// when nothing was drawn (empty picture or no non-blank line).
TTextFit InsertTextLines(QImage &bitmap, const QRect &selection, const QStringList &lines,
                         const TTextSettings &settings, int pixelsPerInch = ScreenPixelsPerInch());
