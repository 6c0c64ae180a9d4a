/*
 * Sizes text so that its lines fill the height of a selection, then draws them into a picture,
 * plainly or over a darkened box. InsertTextLines drops trailing blank lines, asks FitTextSize for
 * a size and places each line one fitted line height below the last. Measuring and drawing both
 * build their font through TextFont with the same resolution, so the size measured is the size
 * drawn.
 */
#include "imaging/pixels/TextFit.h"

#include "imaging/pixels/PixelMath.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

QStringList DropTrailingBlankLines(QStringList lines)
{
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

int ScreenPixelsPerInch()
{
    // Falls back to 96 when there is no screen or it reports no usable value.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int ppi = screen ? int(std::lround(screen->logicalDotsPerInchY())) : 0;
    return ppi > 0 ? ppi : 96;
}

QFont TextFont(const TTextSettings &settings, int pointSize, int pixelsPerInch)
{
    QFont font(settings.fontName);
    // A pixel size does not depend on the resolution of the device drawn on; a point size
    // would follow the picture's stored resolution.
    const int ppi = ClampInt(pixelsPerInch, 1, 10000);
    // Pixels are points * ppi / 72: 12 points at 96 per inch give 16.
    font.setPixelSize(std::max(1, MulDiv(ClampInt(pointSize, 1, 100000), ppi, 72)));
    font.setBold(settings.style & tsBold);
    font.setItalic(settings.style & tsItalic);
    font.setUnderline(settings.style & tsUnderline);
    font.setStrikeOut(settings.style & tsStrikeOut);
    font.setStyleStrategy(settings.antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

// The text extent of "Ag": the font's line cell height, as text output measures it.
static int AgHeight(const QFont &font)
{
    return QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("Ag")).height();
}

TTextFit FitTextSize(const TTextSettings &settings, int lineCount, int selectionHeight, int pixelsPerInch)
{
    // Far beyond any picture; stops the search for a font that does not grow.
    constexpr int MaxPointSize = 5000;
    TTextFit fit;
    fit.pointSize = 7;
    fit.lineHeight = AgHeight(TextFont(settings, fit.pointSize, pixelsPerInch));
    // Stops at the first size whose lines reach the selection height, so the text can end a little
    // below it: 2 lines in 50 pixels grow until a line is at least 25 high. A lineCount of 0 would
    // run on to MaxPointSize; InsertTextLines returns before that can happen.
    while ((long long)lineCount * fit.lineHeight < selectionHeight && fit.pointSize < MaxPointSize) {
        ++fit.pointSize;
        fit.lineHeight = AgHeight(TextFont(settings, fit.pointSize, pixelsPerInch));
    }
    return fit;
}

void DrawTextDarkened(QImage &bitmap, const QFont &font, const QColor &colour, const QString &text, int x,
                      int y)
{
    if (bitmap.isNull())
        return;
    QFontMetrics fm(font, &bitmap);
    const int w = fm.horizontalAdvance(text), h = fm.height();
    const QRect box = QRect(x, y, w, h).intersected(bitmap.rect());
    if (!box.isEmpty()) {
        // The loop below changes three colour bytes per pixel, so other formats are converted
        // first.
        if (!Is24Bit(bitmap) && !Is32Bit(bitmap))
            bitmap = bitmap.hasAlphaChannel() ? To32Bit(bitmap) : To24Bit(bitmap);
        const int bpp = bitmap.depth() / 8;
        for (int yy = box.top(); yy <= box.bottom(); ++yy) {
            uchar *p = bitmap.scanLine(yy) + box.left() * bpp;
            // Keeps 195/255 of each colour byte, so 200 becomes 152; a fourth byte is left alone.
            for (int xx = 0; xx < box.width(); ++xx, p += bpp)
                for (int c = 0; c < 3; ++c)
                    p[c] = uchar(p[c] * (255 - 60) / 255);
        }
    }
    QPainter painter(&bitmap);
    painter.setFont(font);
    painter.setClipRect(QRect(x, y, w, h));
    // Grey goes first, clipped to the box, then the real colour at the same position without the
    // clip, so strokes reaching past the box are still drawn.
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(QPoint(x, y + fm.ascent()), text);
    painter.setClipping(false);
    painter.setPen(colour);
    painter.drawText(QPoint(x, y + fm.ascent()), text);
}

TTextFit InsertTextLines(QImage &bitmap, const QRect &selection, const QStringList &lines,
                         const TTextSettings &settings, int pixelsPerInch)
{
    TTextFit none;
    none.lineHeight = 0;
    if (bitmap.isNull())
        return none;
    const QStringList kept = DropTrailingBlankLines(lines);
    if (kept.isEmpty())
        return none;
    const TTextFit fit = FitTextSize(settings, int(kept.size()), selection.height(), pixelsPerInch);
    const QFont font = TextFont(settings, fit.pointSize, pixelsPerInch);
    const QFontMetrics fm(font, &bitmap);
    for (int i = 0; i < kept.size(); ++i) {
        const int x = selection.left() + 1, y = selection.top() + i * fit.lineHeight;
        QString line = kept[i];
        if (!settings.darkenedBackground) {
            QPainter painter(&bitmap);
            painter.setFont(font);
            painter.setPen(settings.colour);
            painter.drawText(QPoint(x, y + fm.ascent()), line);
            continue;
        }
        // An empty line gets no box but still keeps its slot, since y is computed from i.
        if (line.isEmpty())
            continue;
        // The box is as wide as the text, so a space at each end gives it a margin.
        if (!line.startsWith(QLatin1Char(' ')))
            line.prepend(QLatin1Char(' '));
        if (!line.endsWith(QLatin1Char(' ')))
            line.append(QLatin1Char(' '));
        DrawTextDarkened(bitmap, font, settings.colour, line, x, y);
    }
    return fit;
}
